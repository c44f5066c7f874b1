/*
 * Tests the block allocator against a heap that can be told to fail. Small requests are served
 * from fixed pools of growing block size and the rest go to the heap, for which the fixture
 * installs test_heap_alloc and test_heap_release. Fatal errors are captured, so a test can go on
 * and inspect the message. The failure count, the release log and the handler log are file-level
 * state that SetUp resets. The last test does without the fixture and checks the limits of pool
 * blocks under AddressSanitizer.
 */
#include "library/system/memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "support/fatal_capture.h"
#include "support/temp_dir.h"

namespace {

// A heap that fails while heap_failures is above zero, counting down, and logs releases.
int heap_failures = 0;
std::vector<void*> heap_released;
void* test_heap_alloc(size_t n) {
    if (heap_failures > 0) {
        heap_failures--;
        return nullptr;
    }
    return malloc(n);
}
void test_heap_release(void* p) {
    heap_released.push_back(p);
    free(p);
}

std::vector<size_t> handler_calls;
// Ends the shortage and returns 1 for success. handler_cannot returns 0 and logs size + 1, so the
// log shows which handler was called and in what order.
int handler_frees(size_t size) {
    handler_calls.push_back(size);
    heap_failures = 0;
    return 1;
}
int handler_cannot(size_t size) {
    handler_calls.push_back(size + 1);
    return 0;
}

struct MemoryTest : ::testing::Test {
    fatal_capture fatal;
    void SetUp() override {
        heap_failures = 0;
        heap_released.clear();
        handler_calls.clear();
        mem_set_heap_for_tests(test_heap_alloc, test_heap_release);
    }
    void TearDown() override {
        mem_set_heap_for_tests(nullptr, nullptr);
        mem_reset_handlers_for_tests();
    }
};

std::string read_text(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST_F(MemoryTest, PoolTableMatchesTheLayout) {
    size_t total = 0;
    int i = 0;
    // The table ends at an entry with a null base. Pools lie end to end: a base plus block_size
    // times block_count is the next pool's base.
    for (; mem_pools[i].base; i++) {
        total += static_cast<size_t>(mem_pools[i].block_size) * mem_pools[i].block_count;
        if (i > 0) {
            EXPECT_GT(mem_pools[i].block_size, mem_pools[i - 1].block_size);
            EXPECT_EQ(mem_pools[i].base,
                      mem_pools[i - 1].base + static_cast<size_t>(mem_pools[i - 1].block_size) *
                                                  mem_pools[i - 1].block_count);
        }
    }
    EXPECT_EQ(i, 20);
    EXPECT_EQ(total, 3439616u);
    EXPECT_EQ(mem_pools[5].block_count, 1024);
    EXPECT_EQ(mem_pools[19].block_size, 65536);
}

TEST_F(MemoryTest, RequestSizeChoosesThePool) {
    // The sizes sit on both sides of the limits: 4 still fits pool 0 and 5 moves on to pool 1;
    // 65536 fills a block of the last pool and 65537 goes to the heap. A request for 0 bytes still
    // gets a block.
    struct {
        size_t size;
        int pool;  // -1: the heap
    } cases[] = {{0, 0},     {1, 0},      {4, 0},      {5, 1},      {100, 5},     {3000, 10},
                 {3073, 11}, {65535, 19}, {65536, 19}, {65537, -1}, {1 << 20, -1}};
    for (const auto& c : cases) {
        void* p = MEM_ALLOC(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(mem_pool_of(p), c.pool) << c.size;
        MEM_FREE(p);
    }
    // Just 65537 and 1 << 20 came from the heap, so blocks returned to a pool must not appear in
    // this log.
    EXPECT_EQ(heap_released.size(), 2u);
}

TEST_F(MemoryTest, FullPoolsPassRequestsOnToLargerPoolsThenToTheHeap) {
    std::vector<void*> held;
    void* p;
    while (mem_pool_of(p = MEM_ALLOC(4)) == 0) held.push_back(p);
    EXPECT_EQ(mem_pool_of(p), 1);  // the first 4-byte request after pool 0 is full
    // One bit stands for one block and is set while it is taken: 256 blocks make 32 bytes of 0xFF
    // when the pool is full.
    for (int b = 0; b < 256 / 8; b++) EXPECT_EQ(mem_pools[0].bitmap[b], 0xFF);
    held.push_back(p);
    for (void* q : held) MEM_FREE(q);
    held.clear();

    int from_pool = 0;
    while (mem_pool_of(p = MEM_ALLOC(65536)) == 19) {
        held.push_back(p);
        from_pool++;
    }
    // An upper limit rather than an exact count, so a large block already in use when the loop
    // starts does not break the test.
    EXPECT_LE(from_pool, 8);
    EXPECT_EQ(mem_pool_of(p), -1);
    held.push_back(p);
    for (void* q : held) MEM_FREE(q);
    EXPECT_EQ(fatal_capture::count, 0);
}

TEST_F(MemoryTest, FreedBlockIsReusedAndComesBackZeroed) {
    auto* a = static_cast<uint8_t*>(MEM_ALLOC(200));
    auto* b = static_cast<uint8_t*>(MEM_ALLOC(200));
    // Dirties the block before it is given back, so the zeros found later must come from the
    // allocator.
    memset(a, 0xAB, 200);
    MEM_FREE(a);
    auto* c = static_cast<uint8_t*>(MEM_ALLOC(150));
    EXPECT_EQ(c, a);
    for (int i = 0; i < 150; i++) ASSERT_EQ(c[i], 0) << i;  // what was asked for, no more
    MEM_FREE(c);
    MEM_FREE(b);
    MEM_FREE(nullptr);
    EXPECT_EQ(fatal_capture::count, 0);
    EXPECT_TRUE(heap_released.empty());
}

TEST_F(MemoryTest, BadFreesAreFatal) {
    struct {
        const char* what;
        size_t offset;
        bool twice;
        const char* message;
    } cases[] = {
        {"inside a block", 2, false, "FATAL *** Freeing Buddy Memory ("},
        {"a block already free", 0, true, "FATAL *** Freeing Buddy Memory twice ("},
    };
    for (const auto& c : cases) {
        fatal_capture::count = 0;
        auto* p = static_cast<uint8_t*>(MEM_ALLOC(64));
        auto* keep = static_cast<uint8_t*>(MEM_ALLOC(64));
        if (c.twice) MEM_FREE(p);
        // Called directly to pass a known file and line, which the message has to repeat.
        mem_free(p + c.offset, "caller.cpp", 77);
        EXPECT_EQ(fatal_capture::count, 1) << c.what;
        // With start position 0, rfind can match just at the beginning, so this compares a prefix
        // and leaves the rest of the message open.
        EXPECT_EQ(fatal_capture::text.rfind(std::string(c.message) + "caller.cpp:77)", 0), 0u)
            << fatal_capture::text;
        // The bad free changed nothing: the block is still where it was.
        if (!c.twice) MEM_FREE(p);
        void* again = MEM_ALLOC(64);
        EXPECT_EQ(again, p) << c.what;
        MEM_FREE(again);
        MEM_FREE(keep);
    }
}

TEST_F(MemoryTest, LowMemoryHandlersRunNewestFirstAndTheRequestIsRetried) {
    mem_add_low_memory_handler(handler_frees);
    mem_add_low_memory_handler(handler_cannot);
    // One failure is enough. 100000 is above the largest pool block, so the request goes to the
    // heap, fails and starts the walk: handler_cannot, added last, logs 100001, then handler_frees
    // logs 100000 and the retry succeeds.
    heap_failures = 1;
    void* p = MEM_ALLOC(100000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(handler_calls, (std::vector<size_t>{100001, 100000}));
    EXPECT_EQ(fatal_capture::count, 0);
    MEM_FREE(p);

    // The first handler that frees something ends the walk.
    handler_calls.clear();
    // Both earlier handlers are still registered; a log with a single entry shows that they were
    // not asked.
    mem_add_low_memory_handler(handler_frees);
    heap_failures = 1;
    p = MEM_ALLOC(100000);
    EXPECT_EQ(handler_calls, (std::vector<size_t>{100000}));
    MEM_FREE(p);
}

TEST_F(MemoryTest, TotalFailureWritesTheDumpAndEndsTheProgram) {
    temp_dir dir(true);
    mem_add_low_memory_handler(handler_cannot);
    heap_failures = 1000;
    EXPECT_EQ(mem_alloc(100000, "caller.cpp", 5),
              nullptr);  // only because the test's exit hook returns
    EXPECT_EQ(fatal_capture::count, 1);
    EXPECT_EQ(
        fatal_capture::text.rfind("FATAL *** Out of Memory : Malloc 100000 (caller.cpp:5) (", 0),
        0u)
        << fatal_capture::text;
    EXPECT_EQ(read_text(dir.path / "memory.log"), "Memory Dump\nEnd Memory Dump");
    EXPECT_EQ(handler_calls, (std::vector<size_t>{100001}));

    // Removed so that the last check can find just a file written by mem_alloc_quick, which is
    // expected to fail without a dump.
    std::filesystem::remove(dir.path / "memory.log");
    fatal_capture::count = 0;
    EXPECT_EQ(mem_alloc_quick(70000, "caller.cpp", 6), nullptr);
    EXPECT_EQ(fatal_capture::text.rfind(
                  "FATAL *** Out of Quick Memory : Malloc 70000 (caller.cpp:6) (", 0),
              0u)
        << fatal_capture::text;
    EXPECT_FALSE(std::filesystem::exists(dir.path / "memory.log"));
}

TEST_F(MemoryTest, FailureDuringExitEndsWithTheFatalCodeInsteadOfReturningNull) {
    heap_failures = 1000;
    // The statement runs in a child process, so global_exiting stays unchanged in this one. Code
    // 10 has to come from the failed allocation: if the call returned, _Exit(0) would end the
    // child with 0 and the test would fail.
    EXPECT_EXIT(
        {
            temp_dir dir(true);
            global_exiting = 1;
            mem_alloc_quick(100000, "caller.cpp", 1);
            _Exit(0);
        },
        ::testing::ExitedWithCode(10), "");
}

#if defined(__SANITIZE_ADDRESS__)
#define TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The nested #if is needed because a preprocessor without __has_feature cannot parse the call,
// even behind a defined() check in the same condition.
#define TEST_ADDRESS_SANITIZER 1
#endif
#endif

// The pools are one static array: only their marks tell the sanitizer where a block ends.
TEST(MemorySanitized, PoolBlocksEndWhereTheRequestEndsAndCloseWhenFreed) {
#ifndef TEST_ADDRESS_SANITIZER
    GTEST_SKIP() << "needs AddressSanitizer";
#else
    for (size_t size : {size_t{5}, size_t{100}, size_t{3000}, size_t{65536}}) {
        // volatile keeps the compiler from dropping accesses whose result is unused, such as the
        // read after the free.
        auto* p = static_cast<volatile uint8_t*>(mem_alloc(size, __FILE__, __LINE__));
        // A heap block would be guarded by the sanitizer's own malloc and would prove nothing
        // about the pools' marks.
        ASSERT_GE(mem_pool_of(const_cast<uint8_t*>(p)), 0) << size;
        p[0] = 1;
        p[size - 1] = 2;  // the whole request is usable
        EXPECT_DEATH(p[size] = 3, "AddressSanitizer") << size;
        mem_free(const_cast<uint8_t*>(p), __FILE__, __LINE__);
        EXPECT_DEATH((void)p[0], "AddressSanitizer") << size << ", freed";
        // Taken again, the block is whole and zeroed.
        auto* q = static_cast<uint8_t*>(mem_alloc(size, __FILE__, __LINE__));
        EXPECT_EQ(q[size - 1], 0) << size;
        mem_free(q, __FILE__, __LINE__);
    }
#endif
}
