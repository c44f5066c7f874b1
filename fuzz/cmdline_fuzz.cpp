// The command line and TALQGS: any words, as NUL-separated arguments and as the variable's
// text, set the options or the CD-ROM path, or end in a fatal error for a bad path.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/cmdline.h"
#include "game/flight/control.h"
#include "library/os/file.h"
#include "library/system/joystick.h"
#include "library/system/memory.h"

namespace {

void forget_cd_path() {
    mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
}

// A path that was taken is upper case, with backslashes, and ends in one.
void check_cd_path() {
    if (!global_cd_path) return;
    size_t n = strlen(global_cd_path);
    FUZZ_CHECK(n >= 3 && global_cd_path[1] == ':' && global_cd_path[n - 1] == '\\');
    FUZZ_CHECK(strchr(global_cd_path, '/') == nullptr);
}

void check_options() {
    FUZZ_CHECK(throttle_reversal >= -1 && throttle_reversal <= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fuzz_pool_check pools;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = {"vyr"};
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    cmdline_parse(static_cast<int>(argv.size()), argv.data());
    check_cd_path();
    check_options();
    forget_cd_path();

    // The variable holds no NUL: those become spaces.
    for (char& c : text)
        if (c == 0) c = ' ';
    setenv("TALQGS", text.c_str(), 1);
    cmdline_parse_environment("TALQGS");
    check_cd_path();
    check_options();
    forget_cd_path();
    return 0;
}
