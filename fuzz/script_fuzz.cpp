// The VYR_SCRIPT format: any text parses or names a bad line, and every parsed line written
// back in the format reads as the same line.
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/headless/script.h"

namespace {

// Builds the text from the parsed fields alone: time 5, kind key, a 30 and b 1 give "5 key 30
// down".
std::string written(const platform::script_line& l) {
    std::string t = std::to_string(l.time) + " ";
    // Any nonzero b becomes the same word, so the parser must give one fixed value per word for
    // the comparison of b to hold.
    auto state = [&](const char* on, const char* off) { return std::string(l.b ? on : off); };
    switch (l.kind) {
        case platform::script_kind::key:
            return t + "key " + std::to_string(l.a) + " " + state("down", "up");
        case platform::script_kind::mouse:
            return t + "mouse " + std::to_string(l.a) + " " + std::to_string(l.b);
        case platform::script_kind::button:
            return t + "button " + (l.a ? "right " : "left ") + state("down", "up");
        case platform::script_kind::joy:
            return t + "joy " + std::to_string(l.a) + " " + std::to_string(l.b);
        case platform::script_kind::joybutton:
            return t + "joybutton " + std::to_string(l.a) + " " + state("down", "up");
        case platform::script_kind::hat:
            // Only a is written here, so b has to come back equal without appearing in the text.
            return t + "hat " + std::to_string(l.a);
        case platform::script_kind::focus:
            return t + "focus " + state("gained", "lost");
    }
    return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_pool_check pools;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::script_line> lines;
    int bad = 0;
    if (!platform::script_parse(text, lines, &bad)) {
        // bad starts at 0, so a parse that fails without setting a line number is caught here too.
        FUZZ_CHECK(bad >= 1);
        return 0;
    }
    std::string again;
    for (const platform::script_line& l : lines) again += written(l) + "\n";
    std::vector<platform::script_line> reread;
    FUZZ_CHECK(platform::script_parse(again, reread, nullptr));
    // The sizes are compared before the loop, which indexes both lists with the same i.
    FUZZ_CHECK(reread.size() == lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
        // Fields are compared rather than text, so spacing or number style in the input may differ
        // from the written form.
        FUZZ_CHECK(reread[i].time == lines[i].time && reread[i].kind == lines[i].kind);
        FUZZ_CHECK(reread[i].a == lines[i].a && reread[i].b == lines[i].b);
    }
    return 0;
}
