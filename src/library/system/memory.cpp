// Stand-in: the heap only, until the block pools are built.
#include "library/system/memory.h"

#include <cstdlib>

#include "library/debug/debug.h"

void* mem_alloc(size_t size, const char* file, int line) {
    void* p = calloc(1, size ? size : 1);
    if (!p) fatal_error("Out of Memory : Malloc %d (%s:%d)", __FILE__, __LINE__, (int)size, file, line);
    return p;
}

void* mem_alloc_quick(size_t size, const char* file, int line) { return mem_alloc(size, file, line); }

void mem_free(void* p, const char*, int) { free(p); }

void mem_add_low_memory_handler(void (*)(size_t)) {}
void mem_check_heap() {}
void mem_dump() {}
