// Memory pools: every allocation names its caller's source file and line.
#pragma once
#include <cstddef>

void* mem_alloc(size_t size, const char* file, int line);
void* mem_alloc_quick(size_t size, const char* file, int line);
void mem_free(void* p, const char* file, int line);
void mem_add_low_memory_handler(void (*handler)(size_t size));
void mem_check_heap();
void mem_dump();

#define MEM_ALLOC(n) mem_alloc((n), __FILE__, __LINE__)
#define MEM_FREE(p) mem_free((p), __FILE__, __LINE__)
