// Starts 2 to 16 (or more) copies of a program at once on this machine, each in a folder of its
// own with its own network settings on the loopback interface: one network id and port range
// drawn for the run (so that parallel runs never hear each other), node port base + 100 + i (so
// that copy i is player i), and its own stderr, network log, event log and frame folder. Waits
// for all with a limit, kills what is left by process id, and hands back what each saw. A rig
// holds port base + 99 while it lives, so rigs of tests running at once never draw one range.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

// How many times faster than real time linked copies of this build run their clocks
// (VYR_LINK_SPEED). An optimised build keeps six. A debug or sanitizer build flies at about real
// time at best: a faster clock there is kept only by a copy that waits, so a lag in real time
// between the copies (one reaching the network a second late, one waiting every frame for the
// other) grows that many times in their scripts' time, and a script's press meant for a moment
// both copies share finds the other copy not there yet or already gone.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr int LINKED_CLOCK_SPEED = 6;
#else
constexpr int LINKED_CLOCK_SPEED = 1;
#endif

struct rig_copy {
    std::filesystem::path dir;
    pid_t pid = -1;
    int status = -1;  // exit status, or -1 when killed or not ended
    int signal = 0;   // the signal that ended it
    std::string stderr_text;
    std::filesystem::path net_log() const { return dir / "net.log"; }
    std::filesystem::path event_log() const { return dir / "events.log"; }
    std::filesystem::path frames() const { return dir / "frames"; }
    // The network log's lines.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::ifstream in(net_log());
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
};

struct instance_rig {
    temp_dir root;
    uint32_t network_id = 0;
    int port_base = 0;
    std::vector<rig_copy> copies;

    explicit instance_rig(int count) {
        std::random_device rd;
        network_id = rd() | 1u;
        // A block of ports below the ephemeral range that no other rig holds and whose node
        // ports are free now.
        for (int tries = 0; tries < 200; tries++) {
            port_base = 20000 + static_cast<int>(rd() % 90) * 128;
            if (claim_block() && ports_free(port_base + 100, count)) break;
            release_block();
        }
        for (int i = 0; i < count; i++) {
            rig_copy c;
            c.dir = root.path / ("copy" + std::to_string(i));
            std::filesystem::create_directories(c.dir / "frames");
            copies.push_back(c);
        }
    }
    instance_rig(const instance_rig&) = delete;
    instance_rig& operator=(const instance_rig&) = delete;
    ~instance_rig() {
        kill_all();
        release_block();
    }

    int node_port(int i) const { return port_base + 100 + i; }

    // The network settings of copy i, as NAME=value words.
    std::vector<std::string> net_env(int i) const {
        return {"VYR_NET_IFACE=127.0.0.1", "VYR_NET_ID=" + std::to_string(network_id),
                "VYR_NET_PORT_BASE=" + std::to_string(port_base),
                "VYR_NET_NODE_PORT=" + std::to_string(node_port(i)),
                "VYR_NET_LOG=" + copies[static_cast<size_t>(i)].net_log().string()};
    }

    // Starts copy i: the program with its arguments, run in `cwd` (the copy's folder when
    // empty), with the copy's network settings and the extra NAME=value words.
    void start(int i, const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& extra_env = {}, std::filesystem::path cwd = {}) {
        rig_copy& c = copies[static_cast<size_t>(i)];
        if (cwd.empty()) cwd = c.dir;
        // Later words win: the copy's settings over the environment, the extra ones over both.
        std::vector<std::string> env;
        auto set = [&](const std::string& word) {
            std::string name = word.substr(0, word.find('=') + 1);
            for (std::string& e : env)
                if (e.rfind(name, 0) == 0) {
                    e = word;
                    return;
                }
            env.push_back(word);
        };
        for (char** e = environ; *e; e++) set(*e);
        for (const std::string& s : net_env(i)) set(s);
        for (const std::string& s : extra_env) set(s);
        std::vector<std::string> argv_text = {program};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::string err = (c.dir / "stderr.txt").string();
        pid_t pid = fork();
        if (pid == 0) {
            std::vector<char*> argv, envp;
            for (std::string& s : argv_text) argv.push_back(s.data());
            argv.push_back(nullptr);
            for (std::string& s : env) envp.push_back(s.data());
            envp.push_back(nullptr);
            int out = open("/dev/null", O_WRONLY);
            int errfd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) dup2(out, 1);
            if (errfd >= 0) dup2(errfd, 2);
            if (chdir(cwd.c_str()) != 0) _exit(126);
            execve(program.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        c.pid = pid;
    }

    void signal_copy(int i, int sig) {
        pid_t pid = copies[static_cast<size_t>(i)].pid;
        if (pid > 0) ::kill(pid, sig);
    }

    // Waits for every started copy, at most limit; kills what is left.
    bool wait_all(std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        bool all = true;
        for (rig_copy& c : copies) {
            while (c.pid > 0) {
                int raw = 0;
                pid_t r = waitpid(c.pid, &raw, WNOHANG);
                if (r == c.pid) {
                    reaped(c, raw);
                    break;
                }
                if (std::chrono::steady_clock::now() >= end) {
                    all = false;
                    ::kill(c.pid, SIGKILL);
                    if (waitpid(c.pid, &raw, 0) == c.pid) reaped(c, raw);
                    c.pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return all;
    }

    void kill_all() {
        for (rig_copy& c : copies)
            if (c.pid > 0) {
                ::kill(c.pid, SIGKILL);
                int raw = 0;
                waitpid(c.pid, &raw, 0);
                c.pid = -1;
            }
    }

    // Waits until copy i's network log holds a line with `text`, at most limit.
    bool wait_for_log(int i, const std::string& text, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (const std::string& l : copies[static_cast<size_t>(i)].log_lines())
                if (l.find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

  private:
    int claim_ = -1;
    bool claim_block() {
        claim_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(0x7F000001);
        a.sin_port = htons(static_cast<uint16_t>(port_base + 99));
        return claim_ >= 0 && bind(claim_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    void release_block() {
        if (claim_ >= 0) close(claim_);
        claim_ = -1;
    }
    static bool ports_free(int first, int count) {
        for (int p = first; p < first + count + 1; p++) {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(0x7F000001);
            a.sin_port = htons(static_cast<uint16_t>(p));
            bool ok = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            if (fd >= 0) close(fd);
            if (!ok) return false;
        }
        return true;
    }
    void reaped(rig_copy& c, int raw) {
        if (WIFEXITED(raw)) c.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) c.signal = WTERMSIG(raw);
        c.pid = -1;
        std::ifstream in(c.dir / "stderr.txt");
        std::stringstream s;
        s << in.rdbuf();
        c.stderr_text = s.str();
    }
};
