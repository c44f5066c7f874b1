// A null-modem cable between two programs: two pty pairs whose slave sides are linked into a
// folder as "com_a" and "com_b", with the bytes relayed between the masters. Each direction may
// drop, flip or duplicate bytes at random, delay them and hold them to a rate. Commands on
// stdin, one a line: "cut a" closes a's master (a's program sees hang-up and end of file) and
// takes its link away; "reconnect a" makes a new pty and points the link at it; "hold" stops
// passing bytes either way (both programs still see their lines up, but silent), "pass" goes on
// passing them; "quit" ends.
//
//   null_modem <folder> [--drop n] [--flip n] [--duplicate n] (per mille) [--delay ms]
//              [--rate bytes/s] [--seed s]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <string>

#include "tools/pty_line.h"

namespace {

using steady = std::chrono::steady_clock;

volatile sig_atomic_t stop = 0;
void on_signal(int) {
    stop = 1;
}

struct side : pty_line {
    struct byte_due {
        uint8_t value;
        steady::time_point due;
    };
    std::deque<byte_due> out;  // bytes on their way to this side
    steady::time_point last_due;
};

struct settings {
    int drop = 0, flip = 0, duplicate = 0, delay_ms = 0, rate = 0;
};

bool open_pty(side& s) {
    return s.open_pty();
}

void cut(side& s) {
    s.cut();
    s.out.clear();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: null_modem <folder> [options]\n");
        return 2;
    }
    settings st;
    uint32_t seed = 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        int v = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--drop")) st.drop = v;
        if (!strcmp(argv[i], "--flip")) st.flip = v;
        if (!strcmp(argv[i], "--duplicate")) st.duplicate = v;
        if (!strcmp(argv[i], "--delay")) st.delay_ms = v;
        if (!strcmp(argv[i], "--rate")) st.rate = v;
        if (!strcmp(argv[i], "--seed")) seed = static_cast<uint32_t>(v);
    }
    signal(SIGTERM, on_signal);
    signal(SIGPIPE, SIG_IGN);
    std::mt19937 rng(seed);
    side sides[2];
    sides[0].link = std::filesystem::path(argv[1]) / "com_a";
    sides[1].link = std::filesystem::path(argv[1]) / "com_b";
    for (side& s : sides)
        if (!open_pty(s)) {
            perror("null_modem: pty");
            return 2;
        }
    printf("ready\n");
    fflush(stdout);
    std::string command;
    bool input_open = true;
    bool holding = false;
    while (!stop) {
        pollfd p[3];
        p[0] = {input_open ? 0 : -1, POLLIN, 0};
        p[1] = {sides[0].master, POLLIN, 0};
        p[2] = {sides[1].master, POLLIN, 0};
        poll(p, 3, 2);
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char c;
            ssize_t n = read(0, &c, 1);
            if (n <= 0) {
                input_open = false;
                break;
            }
            if (c != '\n') {
                if (command.size() < 64) command += c;
            } else {
                if (command == "quit") break;
                if (command == "hold") holding = true;
                if (command == "pass") holding = false;
                int which = command.size() > 2 && command.back() == 'b' ? 1 : 0;
                if (command.rfind("cut", 0) == 0) cut(sides[which]);
                if (command.rfind("reconnect", 0) == 0) {
                    sides[which].out.clear();
                    sides[which].reopen();
                }
                printf("done %s\n", command.c_str());
                fflush(stdout);
                command.clear();
            }
        }
        // Relay, each byte through the faults, onto the other side's way.
        for (int from = 0; from < 2; from++) {
            side& src = sides[from];
            side& dst = sides[1 - from];
            if (src.master < 0 || !(p[1 + from].revents & POLLIN)) continue;
            uint8_t buf[512];
            ssize_t n = read(src.master, buf, sizeof buf);
            if (holding) continue;
            for (ssize_t i = 0; i < n && dst.master >= 0; i++) {
                uint8_t b = buf[i];
                if (static_cast<int>(rng() % 1000) < st.drop) continue;
                if (static_cast<int>(rng() % 1000) < st.flip) b ^= static_cast<uint8_t>(1u << (rng() % 8));
                int copies = static_cast<int>(rng() % 1000) < st.duplicate ? 2 : 1;
                for (int c = 0; c < copies; c++) {
                    auto due = steady::now() + std::chrono::milliseconds(st.delay_ms);
                    if (st.rate > 0 && due < dst.last_due + std::chrono::microseconds(1000000 / st.rate))
                        due = dst.last_due + std::chrono::microseconds(1000000 / st.rate);
                    dst.last_due = due;
                    dst.out.push_back({b, due});
                }
            }
        }
        for (side& s : sides) {
            auto now = steady::now();
            for (int k = 0; k < 4096 && s.master >= 0 && !s.out.empty() && s.out.front().due <= now; k++) {
                if (write(s.master, &s.out.front().value, 1) != 1) break;
                s.out.pop_front();
            }
        }
    }
    for (side& s : sides) cut(s);
    return 0;
}
