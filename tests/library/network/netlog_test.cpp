#include "library/network/netlog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "library/debug/debug.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A log into a pipe that nobody reads fills its 64 KiB at once and then holds every write to
// it, as a disk under load holds a write for tens of milliseconds.
constexpr int LINES = 3000;

struct log_pipe {
    fs::path path;
    int reader = -1;
    log_pipe() {
        path = fs::temp_directory_path() /
               ("netlog_test_" + std::to_string(getpid()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Open first, so the log's own open does not wait for a reader.
        reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        EXPECT_GE(reader, 0);
    }
    ~log_pipe() {
        if (reader >= 0) close(reader);
        fs::remove(path);
    }
    // Everything until every writer has closed, or until the limit.
    std::string read_to_end(std::chrono::milliseconds limit = 10s) {
        std::string text;
        auto end = std::chrono::steady_clock::now() + limit;
        char buffer[65536];
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{reader, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            ssize_t n = read(reader, buffer, sizeof buffer);
            if (n == 0) break;
            if (n > 0) text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
};

std::string line_fields(int writer, int i) {
    return "\"writer\":" + std::to_string(writer) + ",\"n\":" + std::to_string(i) +
           ",\"pad\":\"................................\"";
}

// Every line whole, each writer's lines in the order it wrote them, none missing.
void expect_whole_lines(const std::string& text, int writers, int per_writer) {
    std::vector<int> next(static_cast<size_t>(writers), 0);
    std::istringstream in(text);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        count++;
        int writer = -1, n = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "{\"time\":%*d,\"event\":\"test\",\"writer\":%d,\"n\":%d", &writer, &n), 2)
            << line;
        ASSERT_TRUE(writer >= 0 && writer < writers) << line;
        ASSERT_EQ(line, "{\"time\":" + line.substr(8, line.find(',') - 8) + ",\"event\":\"test\"," +
                            line_fields(writer, n) + "}");
        ASSERT_EQ(n, next[static_cast<size_t>(writer)]++) << "writer " << writer;
    }
    EXPECT_EQ(count, writers * per_writer);
}

TEST(NetworkLog, AWriteThatStallsNeverHoldsTheCallerAndNoLineIsLost) {
    log_pipe pipe;
    netlog_set_path_for_tests(pipe.path.c_str());
    ASSERT_TRUE(netlog_on());
    std::atomic<bool> done{false};
    std::thread caller([&] {
        for (int i = 0; i < LINES; i++) netlog_write("test", line_fields(0, i));
        done = true;
    });
    auto end = std::chrono::steady_clock::now() + 2s;
    while (!done && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(done) << "the caller waited for the file";
    // Closing the log gives the file everything held back, which needs a reader.
    std::thread closer([] { netlog_set_path_for_tests(nullptr); });
    std::string text = pipe.read_to_end();
    caller.join();
    closer.join();
    expect_whole_lines(text, 1, LINES);
}

TEST(NetworkLog, LinesFromSeveralThreadsAtOnceStayWholeAndInEachThreadsOrder) {
    fs::path path = fs::temp_directory_path() / ("netlog_threads_" + std::to_string(getpid()));
    fs::remove(path);
    netlog_set_path_for_tests(path.c_str());
    constexpr int WRITERS = 4, EACH = 500;
    std::vector<std::thread> writers;
    for (int w = 0; w < WRITERS; w++)
        writers.emplace_back([w] {
            for (int i = 0; i < EACH; i++) netlog_write("test", line_fields(w, i));
        });
    for (std::thread& t : writers) t.join();
    netlog_set_path_for_tests(nullptr);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    expect_whole_lines(text.str(), WRITERS, EACH);
    fs::remove(path);
}

TEST(NetworkLog, AProcessThatEndsWithLinesHeldBackWritesThemAllOnTheWayOut) {
    log_pipe pipe;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        netlog_set_path_for_tests(pipe.path.c_str());
        // The first half fills the pipe and holds the writer; the second waits behind it.
        for (int i = 0; i < LINES / 2; i++) netlog_write("test", line_fields(0, i));
        std::this_thread::sleep_for(100ms);
        for (int i = LINES / 2; i < LINES; i++) netlog_write("test", line_fields(0, i));
        sys_exit(0);
    }
    // The child is on its way out with most of its lines held back before anything is read.
    std::this_thread::sleep_for(300ms);
    std::string text = pipe.read_to_end();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    expect_whole_lines(text, 1, LINES);
}

}  // namespace
