#include "library/config/prefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/memory.h"

namespace {

struct prefs_entry {
    prefs_entry* next;
    std::string key;
    std::string value;
};

prefs_entry* prefs_list = nullptr;
std::string prefs_name;

void prefs_free_list() {
    while (prefs_list) {
        prefs_entry* e = prefs_list;
        prefs_list = e->next;
        delete e;
    }
}

bool same_key(const std::string& a, const char* b) {
    size_t n = strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string lower_key(const std::string& key) {
    std::string k = key;
    for (char& c : k) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return k;
}

prefs_entry* prefs_find(const char* key) {
    for (prefs_entry* e = prefs_list; e; e = e->next)
        if (same_key(e->key, key)) return e;
    return nullptr;
}

void prefs_add_front(const std::string& key, const std::string& value) {
    prefs_list = new prefs_entry{prefs_list, key, value};
}

// A value never carries a line end into the file: that would inject lines. An '=' in a value is
// kept (modem commands hold them): a line's key ends at its first '='.
std::string prefs_clean_value(const char* text) {
    std::string v = text ? text : "";
    size_t cut = v.find_first_of("\r\n");
    if (cut != std::string::npos) v.resize(cut);
    return v;
}

void prefs_exit() {
    prefs_save();
    prefs_free_list();
    prefs_name.clear();
}

}  // namespace

void prefs_load(const char* name) {
    prefs_free_list();
    prefs_name = name ? name : "";
    int32_t size = 0;
    char* text = nullptr;
    if (name && file_exists(name))
        text = static_cast<char*>(load_variable_file(name, &size, __FILE__, __LINE__));
    if (text && size > 0) {
        std::string all(text, static_cast<size_t>(size));
        size_t pos = 0;
        while (pos < all.size()) {
            // The scan for '=' crosses line ends: a line without one joins the next key.
            size_t eq = all.find('=', pos);
            if (eq == std::string::npos) break;
            std::string key = all.substr(pos, eq - pos);
            size_t vstart = eq + 1;
            if (vstart >= all.size()) break;
            size_t vend = all.find_first_of("\r\n", vstart);
            if (vend == std::string::npos) vend = all.size();
            prefs_add_front(key, all.substr(vstart, vend - vstart));
            pos = vend;
            while (pos < all.size() && (all[pos] == '\r' || all[pos] == '\n')) pos++;
        }
    }
    if (text) mem_free(text, __FILE__, __LINE__);
    // Registered also without a file; once, however often the file is loaded.
    exit_remove_handler(prefs_exit);
    exit_add_handler(prefs_exit);
}

int prefs_get_int(const char* key, int32_t* value) {
    prefs_entry* e = prefs_find(key);
    if (!e) return 0;
    // atoi semantics: an optional sign, then leading digits; the program writes -1 itself.
    const char* p = e->value.c_str();
    while (isspace(static_cast<unsigned char>(*p))) p++;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 0x80000000ll) v = 0x80000000ll;
    }
    if (negative) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    *value = static_cast<int32_t>(v);
    return 1;
}

int prefs_get_int_in(const char* key, int32_t* value, int32_t lo, int32_t hi) {
    if (!prefs_get_int(key, value)) return 0;
    *value = std::clamp(*value, lo, hi);
    return 1;
}

int prefs_get_string(const char* key, char* buffer, int size) {
    prefs_entry* e = prefs_find(key);
    if (!e) return 0;
    if (size <= 0) return 1;
    snprintf(buffer, static_cast<size_t>(size), "%s", e->value.c_str());
    return 1;
}

int prefs_get_real(const char* key, double* value) {
    prefs_entry* e = prefs_find(key);
    if (!e) return 0;
    *value = atof(e->value.c_str());
    return 1;
}

void prefs_set_string(const char* key, const char* text) {
    std::string v = prefs_clean_value(text);
    prefs_entry* e = prefs_find(key);
    if (e) {
        if (e->value != v) e->value = v;
        return;
    }
    prefs_add_front(key, v);
}

void prefs_set_int(const char* key, int32_t value) {
    prefs_set_string(key, std::to_string(value).c_str());
}

void prefs_set_real(const char* key, double value) {
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    prefs_set_string(key, text);
}

const char* prefs_lookup(const char* key) {
    prefs_entry* e = prefs_find(key);
    return e ? e->value.c_str() : nullptr;
}

void prefs_save() {
    prefs_save_except(nullptr);
}

void prefs_save_except(const char* left_out) {
    if (prefs_name.empty()) return;
    if (!prefs_list) {
        file_delete(prefs_name.c_str());
        return;
    }
    // Each key once, as the entry in force: a shadowed one written after it would come back
    // in force at the next load, so a key that appears twice would swap its value every run.
    std::string text;
    std::unordered_set<std::string> written;
    for (prefs_entry* e = prefs_list; e; e = e->next) {
        if (left_out && same_key(e->key, left_out)) continue;
        // Only a file's first key can start with a line end (it matches nothing); after another
        // line the reading would drop that line end and the key would come into force.
        if (!e->key.empty() && (e->key[0] == '\r' || e->key[0] == '\n')) continue;
        if (!written.insert(lower_key(e->key)).second) continue;
        text += e->key + "=" + e->value + "\r\n";
    }
    // Through a temporary file and a rename, so a crash never leaves half a file.
    std::string temp = prefs_name + ".tmp";
    if (!save_file(temp.c_str(), text.data(), static_cast<int32_t>(text.size()), __FILE__,
                   __LINE__) ||
        !file_rename(temp.c_str(), prefs_name.c_str()))
        fatal_error("Cannot Open file %s (%s:%d)", __FILE__, __LINE__, prefs_name.c_str(), __FILE__,
                    __LINE__);
}
