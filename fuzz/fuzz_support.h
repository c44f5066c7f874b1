// What every fuzz target shares: fatal errors return to the reader, which must then stop
// cleanly, and the files a reader opens live in a folder of their own.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/debug/debug.h"
#include "library/system/memory.h"

inline void fuzz_keep_going(int, const char*) {}

inline std::string fuzz_folder;

// Once per process: the hook, and a fresh working folder, removed at exit. It lies in memory
// (/dev/shm) where there is such a place: the readers write and read files at every input.
inline void fuzz_start() {
    static bool started = false;
    if (started) return;
    started = true;
    debug_set_exit_hook(fuzz_keep_going);
    const char* tmp = getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    fuzz_folder = base + "/vyrfuzz.XXXXXX";
    if (!mkdtemp(fuzz_folder.data()) || chdir(fuzz_folder.c_str()) != 0) {
        perror("fuzz working folder");
        abort();
    }
    atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(fuzz_folder, ec);
    });
}

inline void fuzz_write(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) {
        perror(name);
        abort();
    }
}

// A property that must hold for every input: a clear report and a crash libFuzzer keeps.
#define FUZZ_CHECK(cond)                                                               \
    do {                                                                               \
        if (!(cond)) {                                                                 \
            fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #cond);   \
            abort();                                                                   \
        }                                                                              \
    } while (0)

// Pool blocks are static memory that the leak checker cannot see: an input must give back every
// block it took.
inline int fuzz_pool_blocks_in_use() {
    int n = 0;
    for (const mem_pool* p = mem_pools; p->base; p++)
        for (int32_t b = 0; b < p->block_count / 8; b++) n += __builtin_popcount(p->bitmap[b]);
    return n;
}
struct fuzz_pool_check {
    int before = fuzz_pool_blocks_in_use();
    ~fuzz_pool_check() { FUZZ_CHECK(fuzz_pool_blocks_in_use() == before); }
};
