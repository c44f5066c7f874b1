// Blocks of the memory pools in use: what 3D objects' parts and other small allocations take.
#pragma once
#include "library/system/memory.h"

inline int memory_blocks_in_use() {
    int n = 0;
    for (const mem_pool* p = mem_pools; p->base; p++)
        for (int i = 0; i < p->block_count; i++) n += (p->bitmap[i / 8] >> (7 - i % 8)) & 1;
    return n;
}
