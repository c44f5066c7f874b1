// Files by DOS path on a case-sensitive file system, with the CD-ROM fallback for reading.
#include "library/os/file.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/memory.h"
#include "library/system/thread.h"

namespace fs = std::filesystem;

char* global_cd_path = nullptr;

struct file_handle {
    char* name;
    int32_t access;
    int32_t last_direction;  // 0 none, 1 read, 2 write
    FILE* stream;
    int32_t position;
    bool strict;
    file_handle* next_open;  // the open records, for the idle flush
};

struct dir_entry {
    char* name;
    dir_entry* next;
};

namespace {

constexpr int32_t READ_PIECE = 8192;
enum { DIR_NONE = 0, DIR_READ = 1, DIR_WRITE = 2 };

void (*default_piece_hook)() = nullptr;  // the pointer's update, which the mouse registers
void (*piece_hook)() = nullptr;
file_handle* open_files = nullptr;
// Set by every write; "Idle" flushes only then.
std::atomic<bool> unflushed{false};

struct idle_registered {
    idle_registered() {
        thread_set_idle_work([] {
            if (unflushed.exchange(false)) fflush(nullptr);  // the buffered output of every open file
        });
    }
} idle_registered_entry;

// ---- DOS names to host paths ----

bool same_text_nocase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Directory listings, kept until the directory changes.
struct dir_listing {
    fs::file_time_type stamp;
    std::vector<std::string> names;  // sorted, so that names differing only in case resolve alike
};
std::unordered_map<std::string, dir_listing> listing_cache;

// Folder times are coarse on many file systems: a name added in the same tick as the cached
// listing leaves the time unchanged. A kept listing is therefore read again (reread) when the
// name sought is not in it or is gone, and whenever a whole list is wanted.
const dir_listing* listing_of(const std::string& dir, bool reread = false,
                              bool* from_cache = nullptr) {
    if (from_cache) *from_cache = false;
    std::error_code ec;
    fs::path where = dir.empty() ? fs::path(".") : fs::path(dir);
    std::string key = fs::absolute(where, ec).lexically_normal().string();
    if (ec) return nullptr;
    fs::file_time_type stamp = fs::last_write_time(where, ec);
    if (ec) return nullptr;
    auto it = listing_cache.find(key);
    if (!reread && it != listing_cache.end() && it->second.stamp == stamp) {
        if (from_cache) *from_cache = true;
        return &it->second;
    }
    dir_listing fresh;
    fresh.stamp = stamp;
    for (fs::directory_iterator d(where, ec), end; !ec && d != end; d.increment(ec))
        fresh.names.push_back(d->path().filename().string());
    std::sort(fresh.names.begin(), fresh.names.end());
    return &(listing_cache[key] = std::move(fresh));
}

const std::string* find_nocase(const dir_listing* l, const std::string& name) {
    if (l)
        for (const std::string& n : l->names)
            if (same_text_nocase(n, name)) return &n;
    return nullptr;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// The host path of a DOS name; found is false when some component does not exist (the path is
// then the one a new file would get: the components found, the rest as given).
std::string resolve(const char* name, bool* found) {
    *found = false;
    std::string s = name ? name : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    std::string path;
    size_t start = 0;
    if (s.size() >= 2 && s[1] == ':' && isalpha(static_cast<unsigned char>(s[0]))) {
        char var[] = "VYR_DRIVE_X";
        var[10] = static_cast<char>(toupper(static_cast<unsigned char>(s[0])));
        const char* root = getenv(var);
        if (!root || !*root) return "";  // no such drive
        path = root;
        start = 2;
    } else if (!s.empty() && s[0] == '/') {
        path = "/";
    }
    if (s.empty()) return "";
    bool all_found = true;
    while (start < s.size()) {
        size_t slash = s.find('/', start);
        std::string part =
            s.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        start = slash == std::string::npos ? s.size() : slash + 1;
        if (part.empty()) continue;
        if (all_found && part != "." && part != "..") {
            std::error_code ec;
            std::string exact = join(path, part);
            if (!fs::exists(exact, ec)) {
                bool cached;
                const std::string* match = find_nocase(listing_of(path, false, &cached), part);
                if (cached && (!match || !fs::exists(join(path, *match), ec)))
                    match = find_nocase(listing_of(path, true), part);
                if (match)
                    part = *match;
                else
                    all_found = false;
            }
        }
        path = join(path, part);
    }
    *found = all_found;
    return path;
}

FILE* open_host(const char* name, const char* mode) {
    bool found;
    std::string p = resolve(name, &found);
    if (p.empty()) return nullptr;
    // A folder opens for reading here, but it is no file.
    std::error_code ec;
    if (found && fs::is_directory(p, ec)) return nullptr;
    return fopen(p.c_str(), mode);
}

// Removes the file and creates it empty, as the creating dispositions do.
void recreate(const char* name) {
    bool found;
    std::string p = resolve(name, &found);
    if (p.empty()) return;
    std::remove(p.c_str());
    if (FILE* f = fopen(p.c_str(), "wb")) fclose(f);
}

// The CD-ROM name of a name as given: path, then the name.
std::string cd_name(const char* name) {
    return std::string(global_cd_path) + (name ? name : "");
}

// Opens for reading here, else under the CD-ROM path; full_name gets the name that opened.
FILE* open_with_fallback(const char* name, const char* mode, std::string* full_name) {
    FILE* f = open_host(name, mode);
    if (f) {
        if (full_name) *full_name = name;
        return f;
    }
    if (!global_cd_path) return nullptr;
    std::string cd = cd_name(name);
    f = open_host(cd.c_str(), "rb");
    if (f && full_name) *full_name = cd;
    return f;
}

char* copy_text(const std::string& s) {
    auto* c = static_cast<char*>(mem_alloc_quick(s.size() + 1, __FILE__, __LINE__));
    memcpy(c, s.c_str(), s.size() + 1);
    return c;
}

// Reads in pieces with a pointer update after each, stopping at the first short piece.
int32_t read_pieces(FILE* f, void* buffer, int32_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        int32_t piece = std::min(READ_PIECE, count - done);
        size_t got = fread(out + done, 1, static_cast<size_t>(piece), f);
        done += static_cast<int32_t>(got);
        if (void (*hook)() = piece_hook ? piece_hook : default_piece_hook) hook();
        if (got < static_cast<size_t>(piece)) break;
    }
    return done;
}

// Length of an open stream, or -1 when it cannot be told or does not fit 31 bits.
long stream_length(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long n = ftell(f);
    if (n < 0 || n > INT32_MAX - 1) return -1;
    return n;
}

}  // namespace

std::string file_host_path(const char* name) {
    bool found;
    return resolve(name, &found);
}

void file_set_piece_hook_for_tests(void (*hook)()) {
    piece_hook = hook;
}

void file_set_piece_hook(void (*hook)()) {
    default_piece_hook = hook;
}

// ---- File records ----

file_handle* file_open(const char* name, int access, int disposition, const char* file, int line) {
    if (access < FILE_READ || access > FILE_READ_WRITE || disposition < FILE_CREATE ||
        disposition > FILE_CREATE_TEXT) {
        fatal_error("Cannot Open file %s (%s:%d)", __FILE__, __LINE__, name ? name : "", file,
                    line);
        return nullptr;
    }
    std::string opened = name ? name : "";
    bool create = disposition == FILE_CREATE || disposition == FILE_CREATE_TEXT;
    if (create) recreate(name);
    FILE* f = nullptr;
    if (access == FILE_READ)
        f = open_with_fallback(name, "rb", &opened);
    else if (access == FILE_WRITE && create)
        f = open_host(name, "wb");
    else
        f = open_host(name, "rb+");
    if (!f) {
        fatal_error("Cannot Open file %s (%s:%d)", __FILE__, __LINE__, name ? name : "", file,
                    line);
        return nullptr;
    }
    auto* h = static_cast<file_handle*>(mem_alloc_quick(sizeof(file_handle), __FILE__, __LINE__));
    h->name = copy_text(opened);
    h->access = access;
    h->last_direction = DIR_NONE;
    h->stream = f;
    h->strict = false;
    fseek(f, 0, disposition == FILE_APPEND ? SEEK_END : SEEK_SET);
    long pos = ftell(f);
    h->position = pos < 0 || pos > INT32_MAX ? 0 : static_cast<int32_t>(pos);
    h->next_open = open_files;
    open_files = h;
    return h;
}

void file_close(file_handle* h) {
    if (!h) return;
    for (file_handle** p = &open_files; *p; p = &(*p)->next_open)
        if (*p == h) {
            *p = h->next_open;
            break;
        }
    fclose(h->stream);
    mem_free(h->name, __FILE__, __LINE__);
    mem_free(h, __FILE__, __LINE__);
}

void file_flush_all() {
    // Only streams whose last transfer was a write: flushing input is not defined.
    for (file_handle* h = open_files; h; h = h->next_open)
        if (h->last_direction == DIR_WRITE) fflush(h->stream);
}

const char* file_name(const file_handle* h) {
    return h->name;
}

namespace {

// The stream is repositioned at the record's position whenever the direction changes.
void turn_to(file_handle* h, int32_t direction) {
    if (h->last_direction == direction) return;
    fseek(h->stream, h->position, SEEK_SET);
    h->last_direction = direction;
}

// Record positions are 31-bit and never negative: a transfer is cut where the position would
// leave that range, and so comes short.
int32_t transfer_room(const file_handle* h, int32_t count) {
    if (h->position < 0) return 0;
    return static_cast<int32_t>(std::min<int64_t>(count, int64_t{INT32_MAX} - h->position));
}

// A complete transfer advances the record; after a short one the record keeps its position and
// the stream is put back there too, so the two agree.
int32_t finish_transfer(file_handle* h, int32_t count, int32_t done, const char* failed,
                        const char* file, int line) {
    if (done == count) {
        h->position += count;
        return done;
    }
    clearerr(h->stream);
    fseek(h->stream, h->position, SEEK_SET);
    if (h->strict) fatal_error(failed, __FILE__, __LINE__, h->name, file, line);
    return done;
}

}  // namespace

// Read-and-write records both read and write.
int32_t file_read(file_handle* h, void* buffer, int32_t count, const char* file, int line) {
    if (!(h->access & FILE_READ)) {
        fatal_error("Read file on Write Only file %s (%s:%d)", __FILE__, __LINE__, h->name, file,
                    line);
        return 0;
    }
    if (count <= 0) return 0;
    turn_to(h, DIR_READ);
    int32_t got = read_pieces(h->stream, buffer, transfer_room(h, count));
    return finish_transfer(h, count, got, "Read failed on file %s (%s:%d)", file, line);
}

int32_t file_write(file_handle* h, const void* buffer, int32_t count, const char* file, int line) {
    if (!(h->access & FILE_WRITE)) {
        fatal_error("Write file on Read Only File %s (%s:%d)", __FILE__, __LINE__, h->name, file,
                    line);
        return 0;
    }
    if (count <= 0) return 0;
    turn_to(h, DIR_WRITE);
    auto put = static_cast<int32_t>(
        fwrite(buffer, 1, static_cast<size_t>(transfer_room(h, count)), h->stream));
    unflushed = true;
    return finish_transfer(h, count, put, "Write failed on file %s (%s:%d)", file, line);
}

int32_t file_write_string(file_handle* h, const char* text, const char* file, int line) {
    size_t n = text ? strlen(text) : 0;
    return file_write(h, text, static_cast<int32_t>(std::min<size_t>(n, INT32_MAX)), file, line);
}

void file_seek(file_handle* h, int32_t position) {
    fseek(h->stream, position, SEEK_SET);
    h->position = position;
    h->last_direction = DIR_NONE;
}

void file_seek_relative(file_handle* h, int32_t offset) {
    file_seek(h, static_cast<int32_t>(static_cast<uint32_t>(h->position) +
                                      static_cast<uint32_t>(offset)));
}

int32_t file_tell(file_handle* h) {
    return h->position;
}

int32_t file_length(file_handle* h) {
    long n = stream_length(h->stream);
    fseek(h->stream, h->position, SEEK_SET);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

void file_set_strict(file_handle* h) {
    h->strict = true;
}

// ---- Whole files ----

int file_exists(const char* name) {
    FILE* f = open_with_fallback(name, "rb", nullptr);
    if (!f) return 0;
    fclose(f);
    return 1;
}

int32_t file_size_by_name(const char* name) {
    FILE* f = open_with_fallback(name, "rb", nullptr);
    if (!f) return 0;
    long n = stream_length(f);
    fclose(f);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

void file_delete(const char* name) {
    bool found;
    std::string p = resolve(name, &found);
    if (found) std::remove(p.c_str());
}

bool file_rename(const char* from, const char* to) {
    bool found_from, found_to;
    std::string a = resolve(from, &found_from), b = resolve(to, &found_to);
    if (!found_from || b.empty()) return false;
    std::error_code ec;
    fs::rename(a, b, ec);
    return !ec;
}

int load_file(const char* name, void* buffer, int32_t size, const char* file, int line) {
    FILE* f = open_with_fallback(name, "rb", nullptr);
    if (!f) {
        fatal_error("Cannot open : Load File %s", file, line, name ? name : "");
        return 0;
    }
    int32_t got = size > 0 ? read_pieces(f, buffer, size) : 0;
    fclose(f);
    return got == std::max<int32_t>(size, 0) ? 1 : 0;
}

int load_file_exact(const char* name, void* buffer, int32_t size, const char* file, int line) {
    FILE* f = open_with_fallback(name, "rb", nullptr);
    if (!f) {
        fatal_error("Cannot open : Load File %s", file, line, name ? name : "");
        return 0;
    }
    // Measured before reading, so a wrong-sized file leaves the buffer as it was.
    long length = -1;
    if (fseek(f, 0, SEEK_END) == 0) length = ftell(f);
    bool sized = length == size && fseek(f, 0, SEEK_SET) == 0;
    int32_t got = sized && size > 0 ? read_pieces(f, buffer, size) : 0;
    fclose(f);
    if (!sized || got != size) {
        fatal_error("File %s is %ld bytes long, not %d", file, line, name, length,
                    static_cast<int>(size));
        return 0;
    }
    return 1;
}

int save_file(const char* name, const void* buffer, int32_t size, const char*, int) {
    FILE* f = open_host(name, "wb");
    if (!f) return 0;
    bool ok =
        size <= 0 || fwrite(buffer, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
    return (fclose(f) == 0 && ok) ? 1 : 0;
}

int save_file_replacing(const char* name, const void* buffer, int32_t size, const char* file,
                        int line) {
    std::string temp = std::string(name) + ".tmp";
    return save_file(temp.c_str(), buffer, size, file, line) && file_rename(temp.c_str(), name)
               ? 1
               : 0;
}

bool dir_create(const char* name) {
    std::error_code ec;
    fs::create_directories(file_host_path(name), ec);
    return !ec;
}

void* load_variable_file(const char* name, int32_t* size, const char* file, int line) {
    if (size) *size = 0;
    FILE* f = open_with_fallback(name, "rb", nullptr);
    if (!f) {
        fatal_error("Cannot open : Load Variable Length File %s", file, line, name ? name : "");
        return nullptr;
    }
    long n = stream_length(f);
    if (n < 0 || fseek(f, 0, SEEK_SET) != 0) {
        fclose(f);
        return nullptr;
    }
    auto length = static_cast<int32_t>(n);
    // One byte more, left zero, so that text files can be scanned as strings.
    void* buffer = mem_alloc(static_cast<size_t>(length) + 1, file, line);
    int32_t got = read_pieces(f, buffer, length);
    fclose(f);
    if (got != length) {
        mem_free(buffer, file, line);
        return nullptr;
    }
    if (size) *size = length;
    return buffer;
}

void string_concat(char* destination, size_t size, const char* first, const char* second) {
    if (!destination || size == 0) return;
    snprintf(destination, size, "%s%s", first ? first : "", second ? second : "");
}

bool file_name_is_local(const char* name) {
    if (!name || !*name) return false;
    if (name[0] == '\\' || name[0] == '/') return false;
    if (strchr(name, ':')) return false;  // a drive letter, or a stream name
    const char* p = name;
    while (*p) {
        size_t n = strcspn(p, "\\/");
        if (n == 2 && p[0] == '.' && p[1] == '.') return false;
        p += n;
        if (*p) p++;
    }
    return true;
}

// ---- Directory lists ----

namespace {

bool wildcard_match(const char* pattern, const char* name) {
    // Iterative '*' backtracking: no recursion on hostile patterns.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '?' || (*pattern && *pattern != '*' &&
                                tolower(static_cast<unsigned char>(*pattern)) ==
                                    tolower(static_cast<unsigned char>(*name)))) {
            pattern++;
            name++;
        } else if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (star) {
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') pattern++;
    return *pattern == 0;
}

bool pattern_matches(const char* pattern, const std::string& name) {
    if (!pattern || !*pattern || strcmp(pattern, "*.*") == 0)
        return true;  // "*.*" also takes names without a dot
    return wildcard_match(pattern, name.c_str());
}

// Appends the regular files of a DOS directory that match, skipping names already listed.
void list_into(const std::string& dos_dir, const char* pattern, dir_entry*& head, dir_entry*& tail,
               bool skip_known) {
    bool found;
    std::string host = dos_dir.empty() ? std::string() : resolve(dos_dir.c_str(), &found);
    if (!dos_dir.empty() && (!found || host.empty())) return;
    const dir_listing* l = listing_of(host, true);
    if (!l) return;
    for (const std::string& n : l->names) {
        std::error_code ec;
        if (!fs::is_regular_file(join(host, n), ec) || !pattern_matches(pattern, n)) continue;
        if (skip_known) {
            bool known = false;
            for (dir_entry* e = head; e && !known; e = e->next) known = n == e->name;
            if (known) continue;
        }
        auto* e = static_cast<dir_entry*>(mem_alloc_quick(sizeof(dir_entry), __FILE__, __LINE__));
        e->name = copy_text(n);
        e->next = nullptr;
        (tail ? tail->next : head) = e;
        tail = e;
    }
}

}  // namespace

dir_entry* dir_list(const char* directory, const char* pattern) {
    dir_entry* head = nullptr;
    dir_entry* tail = nullptr;
    std::string dir = directory ? directory : "";
    list_into(dir, pattern, head, tail, false);
    if (global_cd_path) list_into(cd_name(dir.c_str()), pattern, head, tail, true);
    return head;
}

void dir_list_free(dir_entry* list) {
    while (list) {
        dir_entry* next = list->next;
        mem_free(list->name, __FILE__, __LINE__);
        mem_free(list, __FILE__, __LINE__);
        list = next;
    }
}

dir_entry* dir_entry_next(const dir_entry* e) {
    return e ? e->next : nullptr;
}
const char* dir_entry_name(const dir_entry* e) {
    return e ? e->name : nullptr;
}

// ---- The CD-ROM path ----

void cd_set_path(const char* path) {
    if (global_cd_path) mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
    size_t n = path ? strlen(path) : 0;
    if (n < 2) {
        fatal_error("CD Rom Path Too Short", __FILE__, __LINE__);
        return;
    }
    if (path[1] != ':') {
        fatal_error("CD Rom Path has no drive specified", __FILE__, __LINE__);
        return;
    }
    if (path[2] != '\\' && path[2] != '/') {
        fatal_error("CD Rom Path has no directory separator after drive component", __FILE__,
                    __LINE__);
        return;
    }
    auto* copy = static_cast<char*>(mem_alloc_quick(n + 2, __FILE__, __LINE__));
    for (size_t i = 0; i < n; i++)
        copy[i] =
            path[i] == '/' ? '\\' : static_cast<char>(toupper(static_cast<unsigned char>(path[i])));
    if (copy[n - 1] != '\\') copy[n++] = '\\';
    copy[n] = 0;
    global_cd_path = copy;
}

void file_system_init(const char* marker) {
    if (!marker) return;
    if (global_cd_path) {
        std::string under = cd_name(marker);
        bool found;
        std::string p = resolve(under.c_str(), &found);
        std::error_code ec;
        if (found && fs::is_regular_file(p, ec)) return;
    }
    for (char letter = 'C'; letter <= 'Z'; letter++) {
        std::string root = std::string(1, letter) + ":\\";
        std::string candidate = root + marker;
        bool found;
        std::string p = resolve(candidate.c_str(), &found);
        std::error_code ec;
        if (found && fs::is_regular_file(p, ec)) {
            cd_set_path(root.c_str());
            return;
        }
    }
    if (global_cd_path) mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
}
