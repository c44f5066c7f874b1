// The preferences file: any bytes load, and a save and a reload keep every value in force, also
// after every key is set anew from the input.
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/config/prefs.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The keys of the file and the value in force for each (a later line wins), by the reading
// rules: key up to the first '=' (across line ends), value up to the next CR or LF.
std::vector<std::pair<std::string, std::string>> keys_in(const std::string& all) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    while (pos < all.size()) {
        size_t eq = all.find('=', pos);
        if (eq == std::string::npos || eq + 1 >= all.size()) break;
        size_t end = all.find_first_of("\r\n", eq + 1);
        if (end == std::string::npos) end = all.size();
        std::string key = all.substr(pos, eq - pos), value = all.substr(eq + 1, end - eq - 1);
        bool found = false;
        for (auto& [k, v] : out)
            if (lower(k) == lower(key)) v = value, found = true;
        if (!found) out.emplace_back(key, value);
        pos = end;
        while (pos < all.size() && (all[pos] == '\r' || all[pos] == '\n')) pos++;
    }
    return out;
}

bool askable(const std::string& k) {
    return k.find('\0') == std::string::npos;
}
bool starts_with_line_end(const std::string& k) {
    return !k.empty() && (k[0] == '\r' || k[0] == '\n');
}

// Only keys without a NUL can be asked for; a value is seen up to its first NUL. A save leaves
// out a first key that starts with a line end, and the key without it must not come into force.
void check_values(const std::vector<std::pair<std::string, std::string>>& keys, bool saved) {
    for (const auto& [k, v] : keys) {
        if (!askable(k)) continue;
        const char* got = prefs_lookup(k.c_str());
        if (saved && starts_with_line_end(k)) {
            FUZZ_CHECK(got == nullptr);
            std::string bare = k.substr(k.find_first_not_of("\r\n") == std::string::npos
                                            ? k.size()
                                            : k.find_first_not_of("\r\n"));
            bool listed = false;
            for (const auto& other : keys) listed |= lower(other.first) == lower(bare);
            if (!listed) FUZZ_CHECK(prefs_lookup(bare.c_str()) == nullptr);
            continue;
        }
        FUZZ_CHECK(got != nullptr);
        FUZZ_CHECK(strcmp(got, v.c_str()) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    prefs_load(nullptr);  // the save at exit is registered once, for the whole run
    fuzz_pool_check pools;
    fuzz_write("prefs.cfg", data, size);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::pair<std::string, std::string>> keys = keys_in(text);
    prefs_load("prefs.cfg");
    check_values(keys, false);
    for (int round = 0; round < 2; round++) {
        prefs_save();
        prefs_load("prefs.cfg");
        check_values(keys, true);
    }
    // New values, from the input read backwards; a set cuts them at CR, LF or '='.
    for (size_t i = 0; i < keys.size(); i++) {
        auto& [k, v] = keys[i];
        if (!askable(k) || starts_with_line_end(k)) continue;
        std::string fresh(text.rbegin(), text.rend());
        fresh = fresh.substr(i % (fresh.size() + 1), 12);
        fresh = fresh.substr(0, fresh.find_first_of(std::string("\r\n=\0", 4)));
        prefs_set_string(k.c_str(), fresh.c_str());
        v = fresh;
    }
    check_values(keys, true);
    prefs_save();
    prefs_load("prefs.cfg");
    check_values(keys, true);
    prefs_load(nullptr);  // an empty list, saved nowhere
    return 0;
}
