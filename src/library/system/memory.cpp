// Memory pools: bitmap-managed static blocks first, then the heap, then the low-memory handlers.
#include "library/system/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"

// Under AddressSanitizer the pools tell it which bytes are handed out, so a read or write past a
// block's requested size or into a freed block is caught as it would be on the heap.
#if defined(__SANITIZE_ADDRESS__)
#define MEM_POISON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEM_POISON 1
#endif
#endif
#ifdef MEM_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

// Block sizes and counts, in search order: 3,439,616 bytes in all.
constexpr int32_t POOL_SIZES[MEM_POOL_COUNT] = {4,     8,     16,    32,    64,    128,  256,
                                                512,   1024,  2048,  3072,  4096,  6144, 8192,
                                                12288, 16384, 24576, 32768, 49152, 65536};
constexpr int32_t POOL_COUNTS[MEM_POOL_COUNT] = {256, 256, 256, 256, 256, 1024, 512, 256, 128, 64,
                                                 32,  32,  16,  16,  16,  16,   16,  16,  8,   8};

constexpr size_t pool_bytes() {
    size_t n = 0;
    for (int i = 0; i < MEM_POOL_COUNT; i++)
        n += static_cast<size_t>(POOL_SIZES[i]) * POOL_COUNTS[i];
    return n;
}
constexpr size_t bitmap_bytes() {
    size_t n = 0;
    for (int i = 0; i < MEM_POOL_COUNT; i++) n += static_cast<size_t>(POOL_COUNTS[i]) / 8;
    return n;
}
static_assert(pool_bytes() == 3439616);

// One array for all pools; every block size is a multiple of 4 and from 16 bytes on of 16, so
// each block is aligned for anything of its size.
alignas(16) uint8_t pool_storage[pool_bytes()];
uint8_t pool_bitmaps[bitmap_bytes()];

struct low_memory_node {
    mem_low_memory_fn fn;
    low_memory_node* next;
};
low_memory_node* handlers = nullptr;

void* (*heap_alloc)(size_t) = malloc;
void (*heap_release)(void*) = free;

}  // namespace

namespace {
constexpr mem_pool pool_record(int i) {
    size_t offset = 0, bits = 0;
    for (int j = 0; j < i; j++) {
        offset += static_cast<size_t>(POOL_SIZES[j]) * POOL_COUNTS[j];
        bits += static_cast<size_t>(POOL_COUNTS[j]) / 8;
    }
    return {pool_storage + offset, pool_bitmaps + bits, POOL_SIZES[i], POOL_COUNTS[i]};
}
}  // namespace

const mem_pool mem_pools[MEM_POOL_COUNT + 1] = {
    pool_record(0),           pool_record(1),  pool_record(2),  pool_record(3),  pool_record(4),
    pool_record(5),           pool_record(6),  pool_record(7),  pool_record(8),  pool_record(9),
    pool_record(10),          pool_record(11), pool_record(12), pool_record(13), pool_record(14),
    pool_record(15),          pool_record(16), pool_record(17), pool_record(18), pool_record(19),
    {nullptr, nullptr, 0, 0},
};

namespace {

#ifdef MEM_POISON
// The 4-byte blocks share the sanitizer's 8-byte granules two by two: they stay open.
bool pool_poisonable(const mem_pool& p) {
    return p.block_size % 8 == 0;
}
void pool_poison_free_blocks() {
    static bool done = false;
    if (done) return;
    done = true;
    for (const mem_pool* p = mem_pools; p->base; p++) {
        if (!pool_poisonable(*p)) continue;
        for (int32_t b = 0; b < p->block_count; b++)
            if (!(p->bitmap[b / 8] & (0x80 >> (b % 8))))
                ASAN_POISON_MEMORY_REGION(p->base + static_cast<size_t>(b) * p->block_size,
                                          static_cast<size_t>(p->block_size));
    }
}
#endif

// Zeroes a block just taken and opens its first size bytes, or closes a block given back.
void pool_open(const mem_pool& p, uint8_t* block, size_t size) {
#ifdef MEM_POISON
    if (pool_poisonable(p)) ASAN_UNPOISON_MEMORY_REGION(block, static_cast<size_t>(p.block_size));
#endif
    memset(block, 0, static_cast<size_t>(p.block_size));
#ifdef MEM_POISON
    if (pool_poisonable(p))
        ASAN_POISON_MEMORY_REGION(block + size, static_cast<size_t>(p.block_size) - size);
#else
    (void)size;
#endif
}
void pool_close(const mem_pool& p, uint8_t* block) {
#ifdef MEM_POISON
    if (pool_poisonable(p)) ASAN_POISON_MEMORY_REGION(block, static_cast<size_t>(p.block_size));
#else
    (void)p, (void)block;
#endif
}

// Lowest free block of the first pool with blocks large enough; a full pool passes the request on.
void* pool_alloc(size_t size) {
#ifdef MEM_POISON
    pool_poison_free_blocks();
#endif
    for (const mem_pool* p = mem_pools; p->base; p++) {
        if (static_cast<size_t>(p->block_size) < size) continue;
        int bytes = p->block_count / 8;
        for (int b = 0; b < bytes; b++) {
            uint8_t bits = p->bitmap[b];
            if (bits == 0xFF) continue;
            int bit = 0;
            while (bits & (0x80 >> bit)) bit++;
            p->bitmap[b] = static_cast<uint8_t>(bits | (0x80 >> bit));
            uint8_t* block =
                p->base + static_cast<size_t>(b * 8 + bit) * static_cast<size_t>(p->block_size);
            pool_open(*p, block, size);
            return block;
        }
    }
    return nullptr;
}

void* heap_take(size_t size) {
    void* p = heap_alloc(size ? size : 1);
    if (p) memset(p, 0, size);
    return p;
}

// One walk of the handlers, newest first; true when one of them freed something.
bool run_low_memory_handlers(size_t size) {
    for (low_memory_node* n = handlers; n; n = n->next) {
        mem_check_heap();
        if (n->fn(size)) {
            mem_check_heap();
            return true;
        }
    }
    return false;
}

void* alloc_or_fail(size_t size, const char* file, int line, bool quick) {
    for (;;) {
        void* p = pool_alloc(size);
        if (!p) p = heap_take(size);
        if (p) return p;
        if (!run_low_memory_handlers(size)) break;
    }
    if (quick) {
        fatal_error("Out of Quick Memory : Malloc %d (%s:%d)", __FILE__, __LINE__,
                    static_cast<int>(size), file, line);
    } else {
        mem_dump();
        fatal_error("Out of Memory : Malloc %d (%s:%d)", __FILE__, __LINE__, static_cast<int>(size),
                    file, line);
    }
    // The fatal error returns only while the program exits; a null block would crash the
    // handler that asked for it, so end here with the fatal error's code.
    if (global_exiting) _Exit(10);
    return nullptr;
}

}  // namespace

void* mem_alloc(size_t size, const char* file, int line) {
    return alloc_or_fail(size, file, line, false);
}

void* mem_alloc_quick(size_t size, const char* file, int line) {
    return alloc_or_fail(size, file, line, true);
}

int mem_pool_of(const void* p) {
    auto* u = static_cast<const uint8_t*>(p);
    for (int i = 0; mem_pools[i].base; i++) {
        const mem_pool& pool = mem_pools[i];
        size_t span = static_cast<size_t>(pool.block_size) * static_cast<size_t>(pool.block_count);
        if (u >= pool.base && u < pool.base + span) return i;
    }
    return -1;
}

void mem_free(void* p, const char* file, int line) {
    if (!p) return;
    int i = mem_pool_of(p);
    if (i < 0) {
        heap_release(p);
        return;
    }
    const mem_pool& pool = mem_pools[i];
    size_t offset = static_cast<size_t>(static_cast<uint8_t*>(p) - pool.base);
    if (offset % static_cast<size_t>(pool.block_size) != 0) {
        fatal_error("Freeing Buddy Memory", file, line);
        return;
    }
    size_t block = offset / static_cast<size_t>(pool.block_size);
    uint8_t mask = static_cast<uint8_t>(0x80 >> (block % 8));
    if (!(pool.bitmap[block / 8] & mask)) {
        fatal_error("Freeing Buddy Memory twice", file, line);
        return;
    }
    pool.bitmap[block / 8] = static_cast<uint8_t>(pool.bitmap[block / 8] & ~mask);
    pool_close(pool, static_cast<uint8_t*>(p));
}

void mem_add_low_memory_handler(mem_low_memory_fn handler) {
    // The nodes come from the heap itself: the pools may be what ran out.
    auto* n = static_cast<low_memory_node*>(malloc(sizeof(low_memory_node)));
    if (!n) {
        fatal_error("Out of Memory : Malloc %d (%s:%d)", __FILE__, __LINE__,
                    static_cast<int>(sizeof(low_memory_node)), __FILE__, __LINE__);
        return;
    }
    n->fn = handler;
    n->next = handlers;
    handlers = n;
}

void mem_check_heap() {}

void mem_dump() {
    FILE* f = fopen("memory.log", "wb");
    if (!f) return;
    fputs("Memory Dump\n", f);
    fputs("End Memory Dump", f);
    fclose(f);
}

void mem_lock_region(const void*, size_t) {}

void mem_set_heap_for_tests(void* (*alloc)(size_t), void (*release)(void*)) {
    heap_alloc = alloc ? alloc : malloc;
    heap_release = release ? release : free;
}

void mem_reset_handlers_for_tests() {
    while (handlers) {
        low_memory_node* n = handlers;
        handlers = n->next;
        free(n);
    }
}
