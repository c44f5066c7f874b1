#include "library/network/netlog.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#include "library/debug/debug.h"
#include "library/system/timer.h"
#include "platform/backend.h"

namespace {

// A write to a busy disk can stall for tens of milliseconds, and a linked flight logs every
// datagram: the lines go to a writer thread, so the game never waits on the disk. Lines are
// written whole, so a copy killed mid-run still leaves what it saw but for its last moments.
// Past this much held back, the caller writes itself rather than hold more.
constexpr size_t HELD_MAX = 16u << 20;

FILE* log_file = nullptr;
bool looked = false;

std::mutex lock;
std::condition_variable wake;
std::string held;  // lines not yet given to the file
bool writing = false;  // the writer has lines in hand
bool writer_running = false;
bool writer_stop = false;
std::thread writer;

void write_out(const std::string& lines) {
    if (!log_file || lines.empty()) return;
    fwrite(lines.data(), 1, lines.size(), log_file);
    fflush(log_file);
}

void writer_loop() {
    std::unique_lock<std::mutex> g(lock);
    for (;;) {
        wake.wait(g, [] { return writer_stop || !held.empty(); });
        if (held.empty()) break;
        std::string lines;
        lines.swap(held);
        writing = true;
        g.unlock();
        write_out(lines);
        g.lock();
        writing = false;
        wake.notify_all();
    }
}

// Everything held reaches the file and the writer ends; later lines are written by the caller.
void stop_writer() {
    std::unique_lock<std::mutex> g(lock);
    if (!writer_running) return;
    writer_stop = true;
    wake.notify_all();
    g.unlock();
    writer.join();
    g.lock();
    writer_running = false;
    writer_stop = false;
    write_out(held);
    held.clear();
}

void start_writer() {
    if (writer_running) return;
    try {
        writer = std::thread(writer_loop);
    } catch (const std::system_error&) {
        return;  // the caller writes each line itself
    }
    writer_running = true;
    // sys_exit ends the process without destructors: the held lines are written on the way out.
    static bool registered = false;
    if (!registered) {
        registered = true;
        exit_add_handler(stop_writer);
    }
}

void open_log(const std::string& path) {
    stop_writer();
    if (log_file) fclose(log_file);
    log_file = path.empty() ? nullptr : fopen(path.c_str(), "a");
    looked = true;
    if (log_file && !global_exiting) start_writer();
}

}  // namespace

bool netlog_on() {
    if (!looked) open_log(platform::env_get("VYR_NET_LOG"));
    return log_file != nullptr;
}

void netlog_write(const char* event, const std::string& fields) {
    if (!netlog_on()) return;
    char head[96];
    snprintf(head, sizeof head, "{\"time\":%d,\"event\":\"", time_now());
    std::string line = head;
    line += event;
    line += '"';
    if (!fields.empty()) line += ',' + fields;
    line += "}\n";
    std::unique_lock<std::mutex> g(lock);
    if (writer_running && held.size() + line.size() <= HELD_MAX) {
        held += line;
        wake.notify_all();
        return;
    }
    // Alone, or the writer far behind: by the caller, in order after what the writer holds.
    wake.wait(g, [] { return held.empty() && !writing; });
    write_out(line);
}

std::string netlog_quote(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; c++) {
        unsigned char ch = static_cast<unsigned char>(*c);
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch >= 0x7F) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", ch);
            out += esc;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

void netlog_set_path_for_tests(const char* path) {
    open_log(path ? path : "");
}
