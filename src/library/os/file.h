// Files by DOS path, with the CD-ROM fallback.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Null, or "X:\DIR\" in upper case with a trailing backslash. Files that do not open here are
// looked for under it.
extern char* global_cd_path;

// Names are DOS paths ("3DDATA\3DOBJS.BIN"): backslashes become '/', each component is matched
// without regard to case, and a drive letter "X:" stands for the folder in VYR_DRIVE_X.

enum file_access : int { FILE_READ = 1, FILE_WRITE = 2, FILE_READ_WRITE = 3 };
enum file_disposition : int {
    FILE_CREATE = 0,       // removed, created empty, then opened
    FILE_APPEND = 1,       // existing, positioned at the end
    FILE_EXISTING = 2,     // existing, positioned at the start
    FILE_CREATE_TEXT = 3,  // as FILE_CREATE (text and binary are the same here)
};

struct file_handle;

// A file that opens neither here nor (reading) under the CD-ROM path is fatal.
file_handle* file_open(const char* name, int access, int disposition, const char* file, int line);
void file_close(file_handle* h);
// Reads in pieces of 8192 bytes, updating the mouse pointer after each. A short read leaves the
// position where it was (fatal in strict mode). Returns the bytes read.
int32_t file_read(file_handle* h, void* buffer, int32_t count, const char* file, int line);
int32_t file_write(file_handle* h, const void* buffer, int32_t count, const char* file, int line);
int32_t file_write_string(file_handle* h, const char* text, const char* file, int line);
void file_seek(file_handle* h, int32_t position);
void file_seek_relative(file_handle* h, int32_t offset);
int32_t file_tell(file_handle* h);
// The length in bytes; the position is kept.
int32_t file_length(file_handle* h);
// Short transfers become fatal errors.
void file_set_strict(file_handle* h);
// Writes out the buffered output of every open record (the idle thread does, whenever it runs).
void file_flush_all();
// The name as opened, or the full CD-ROM name when it was opened from there.
const char* file_name(const file_handle* h);

// Here or under the CD-ROM path.
int file_exists(const char* name);
int32_t file_size_by_name(const char* name);
// In the working folder only.
void file_delete(const char* name);
bool file_rename(const char* from, const char* to);
// 1, or 0 when fewer bytes came; a file that does not open is fatal.
int load_file(const char* name, void* buffer, int32_t size, const char* file, int line);
// The same for a file that must be exactly size bytes long: any other length is fatal, naming
// the file, and the buffer is left as it was.
int load_file_exact(const char* name, void* buffer, int32_t size, const char* file, int line);
// Writes in the working folder: 1, or 0 when the file cannot be created or fully written.
int save_file(const char* name, const void* buffer, int32_t size, const char* file, int line);
// The same through a temporary file renamed over the old one, so that a program stopped during
// the save leaves the old file whole.
int save_file_replacing(const char* name, const void* buffer, int32_t size, const char* file,
                        int line);
// Creates the folder (and the folders above it) in the working folder: false when it cannot.
bool dir_create(const char* name);
// A new buffer (free with mem_free) of the file's length, with a zero byte after the end, and
// the length; null and 0 when fewer bytes came. A file that does not open is fatal.
void* load_variable_file(const char* name, int32_t* size, const char* file, int line);
// destination = first + second, cut to fit size bytes with its terminator.
void string_concat(char* destination, size_t size, const char* first, const char* second);

// False for names that would leave the data folder: absolute paths, drive letters, "..".
// Names read from data files or sent by peers are checked with this before use.
bool file_name_is_local(const char* name);

// Directory listing: the working folder first, then names found only under the CD-ROM path.
// A pattern uses '*' and '?' and matches without regard to case.
struct dir_entry;
dir_entry* dir_list(const char* directory, const char* pattern);
void dir_list_free(dir_entry* list);
dir_entry* dir_entry_next(const dir_entry* e);
const char* dir_entry_name(const dir_entry* e);

// Validates and stores global_cd_path ("d:/games" becomes "D:\GAMES\"); malformed paths are fatal.
void cd_set_path(const char* path);
// Keeps a CD-ROM path that holds the marker, else takes the first root C: to Z: that has it.
void file_system_init(const char* marker);

// The host path a DOS name stands for (the path it would be created at when it does not exist).
std::string file_host_path(const char* name);

// Tests: what runs after each piece of a read (the mouse pointer update by default).
void file_set_piece_hook_for_tests(void (*hook)());
// Called after every piece of a long read (the mouse pointer keeps moving during loads).
void file_set_piece_hook(void (*hook)());

// Field-by-field access to file and network bytes (little-endian; big-endian for IFF).
inline uint16_t get_le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t get_le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline uint16_t get_be16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t get_be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}
inline void put_le16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void put_le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put_be16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void put_be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
