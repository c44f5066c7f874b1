// Files by DOS path, with the CD-ROM fallback.
#pragma once
#include <cstdint>

// Null, or "X:\DIR\" in upper case with a trailing backslash.
extern char* global_cd_path;

enum file_access : int { FILE_READ = 1, FILE_WRITE = 2, FILE_READ_WRITE = 3 };
enum file_disposition : int { FILE_OPEN_EXISTING = 0, FILE_CREATE = 1 };

struct file_handle;

file_handle* file_open(const char* name, int access, int disposition, const char* file, int line);
void file_close(file_handle* h);
int32_t file_read(file_handle* h, void* buffer, int32_t count, const char* file, int line);
int32_t file_write(file_handle* h, const void* buffer, int32_t count, const char* file, int line);
int file_exists(const char* name);
int32_t file_size_by_name(const char* name);
void file_delete(const char* name);
bool file_rename(const char* from, const char* to);
int load_file(const char* name, void* buffer, int32_t size, const char* file, int line);
int save_file(const char* name, const void* buffer, int32_t size, const char* file, int line);
void* load_variable_file(const char* name, int32_t* size, const char* file, int line);
void cd_set_path(const char* path);
void file_system_init(const char* marker);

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
