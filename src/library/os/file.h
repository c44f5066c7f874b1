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
