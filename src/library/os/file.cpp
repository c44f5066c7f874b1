// Stand-in: plain local files with backslashes turned into '/', and the CD-ROM path checks.
#include "library/os/file.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/debug/debug.h"
#include "library/system/memory.h"

char* global_cd_path = nullptr;

struct file_handle {
    FILE* f;
};

namespace {
std::string local_name(const char* name) {
    std::string s = name ? name : "";
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}
}  // namespace

file_handle* file_open(const char* name, int access, int disposition, const char* file, int line) {
    const char* mode = access == FILE_READ ? "rb" : disposition == FILE_CREATE ? "wb" : "r+b";
    FILE* f = fopen(local_name(name).c_str(), mode);
    if (!f) fatal_error("Cannot Open file %s (%s:%d)", __FILE__, __LINE__, name, file, line);
    auto* h = static_cast<file_handle*>(mem_alloc_quick(sizeof(file_handle), __FILE__, __LINE__));
    h->f = f;
    return h;
}

void file_close(file_handle* h) {
    if (!h) return;
    fclose(h->f);
    mem_free(h, __FILE__, __LINE__);
}

int32_t file_read(file_handle* h, void* buffer, int32_t count, const char*, int) {
    return count > 0 ? static_cast<int32_t>(fread(buffer, 1, static_cast<size_t>(count), h->f)) : 0;
}

int32_t file_write(file_handle* h, const void* buffer, int32_t count, const char*, int) {
    return count > 0 ? static_cast<int32_t>(fwrite(buffer, 1, static_cast<size_t>(count), h->f)) : 0;
}

int file_exists(const char* name) {
    std::error_code ec;
    return std::filesystem::is_regular_file(local_name(name), ec) ? 1 : 0;
}

int32_t file_size_by_name(const char* name) {
    std::error_code ec;
    auto n = std::filesystem::file_size(local_name(name), ec);
    return ec ? 0 : static_cast<int32_t>(n);
}

void file_delete(const char* name) {
    std::error_code ec;
    std::filesystem::remove(local_name(name), ec);
}

bool file_rename(const char* from, const char* to) {
    std::error_code ec;
    std::filesystem::rename(local_name(from), local_name(to), ec);
    return !ec;
}

int load_file(const char* name, void* buffer, int32_t size, const char* file, int line) {
    file_handle* h = file_open(name, FILE_READ, FILE_OPEN_EXISTING, file, line);
    int32_t got = file_read(h, buffer, size, file, line);
    file_close(h);
    return got == size ? 1 : 0;
}

int save_file(const char* name, const void* buffer, int32_t size, const char*, int) {
    FILE* f = fopen(local_name(name).c_str(), "wb");
    if (!f) return 0;
    bool ok = size <= 0 || fwrite(buffer, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    return (fclose(f) == 0 && ok) ? 1 : 0;
}

void* load_variable_file(const char* name, int32_t* size, const char* file, int line) {
    int32_t n = file_size_by_name(name);
    void* buffer = mem_alloc(static_cast<size_t>(n) + 1, file, line);
    if (!load_file(name, buffer, n, file, line)) {
        mem_free(buffer, file, line);
        if (size) *size = 0;
        return nullptr;
    }
    if (size) *size = n;
    return buffer;
}

void cd_set_path(const char* path) {
    if (global_cd_path) mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
    size_t n = path ? strlen(path) : 0;
    if (n < 2) fatal_error("CD Rom Path Too Short", __FILE__, __LINE__);
    if (path[1] != ':') fatal_error("CD Rom Path has no drive specified", __FILE__, __LINE__);
    if (path[2] != '\\' && path[2] != '/')
        fatal_error("CD Rom Path has no directory separator after drive component", __FILE__, __LINE__);
    auto* copy = static_cast<char*>(mem_alloc_quick(n + 2, __FILE__, __LINE__));
    for (size_t i = 0; i < n; i++)
        copy[i] = path[i] == '/' ? '\\' : static_cast<char>(toupper(static_cast<unsigned char>(path[i])));
    if (copy[n - 1] != '\\') copy[n++] = '\\';
    copy[n] = 0;
    global_cd_path = copy;
}

void file_system_init(const char*) {}
