// Memory pools: every allocation names its caller's source file and line.
//
// Requests up to 64 KB come from 20 static pools of fixed-size blocks, the rest and the overflow
// from the heap; when both fail the low-memory handlers may free something and the request is
// tried again, else "memory.log" is written and the program ends. Blocks come back zeroed.
#pragma once
#include <cstddef>
#include <cstdint>

// Never returns null while the program runs: running out of memory is fatal.
void* mem_alloc(size_t size, const char* file, int line);
// The same without the memory dump before the fatal error.
void* mem_alloc_quick(size_t size, const char* file, int line);
// Null is ignored; a pointer inside a pool that is not a live block start is fatal.
void mem_free(void* p, const char* file, int line);

// Called with the size that could not be served; returns non-zero when it freed something.
using mem_low_memory_fn = int (*)(size_t size);
void mem_add_low_memory_handler(mem_low_memory_fn handler);

// The heap cannot be walked here: the check finds nothing and the dump holds its frame only.
void mem_check_heap();
void mem_dump();
// Pinning a region has no meaning on this platform.
void mem_lock_region(const void* address, size_t length);

constexpr int MEM_POOL_COUNT = 20;
struct mem_pool {
    uint8_t* base;
    uint8_t* bitmap;  // one bit per block, most significant bit first; 1 = in use
    int32_t block_size;
    int32_t block_count;
};
// The pool table in search order, ended by a record whose base is null.
extern const mem_pool mem_pools[MEM_POOL_COUNT + 1];
// Index of the pool that holds p, or -1 for heap memory.
int mem_pool_of(const void* p);

// Tests: a replacement heap (null restores the real one) and dropping the handlers.
void mem_set_heap_for_tests(void* (*alloc)(size_t size), void (*release)(void* p));
void mem_reset_handlers_for_tests();

#define MEM_ALLOC(n) mem_alloc((n), __FILE__, __LINE__)
#define MEM_FREE(p) mem_free((p), __FILE__, __LINE__)
