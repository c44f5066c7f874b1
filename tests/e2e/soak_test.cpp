// A short soak: one run of the program flies eleven quick starts of seeded random keys, the
// last at 16x time, and quits; under the sanitizer build any report ends it with another status.
// Resident memory must not grow from the first flight to the last. A signal mid-flight ends the
// program through the quit path.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace {

// The keys a player reaches for in flight: throttle, stick, rudder, gear, weapons, decoys,
// jettisons, the view's detail (with Alt), pause, the quit prompt (answered N), time.
struct flight_key {
    const char* scan;
    int held;
    const char* modifier;  // held around the key, or null
};
const flight_key keys[] = {
    {"0x0d", 80, nullptr},   {"0x0c", 40, nullptr},   {"0xe048", 60, nullptr},
    {"0xe050", 60, nullptr}, {"0xe04b", 40, nullptr}, {"0xe04d", 40, nullptr},
    {"0x2c", 30, nullptr},   {"0x2d", 30, nullptr},   {"0x22", 5, nullptr},
    {"0x1c", 5, nullptr},    {"0x39", 40, nullptr},   {"0x51", 5, nullptr},
    {"0x21", 5, nullptr},    {"0x2e", 5, nullptr},    {"0x24", 5, nullptr},
    {"0x24", 5, "0x1d"},     {"0x24", 5, "0x38"},     {"0x1c", 5, "0x38"},
    {"0x03", 5, "0x38"},     {"0x07", 5, "0x38"},     {"0x09", 5, "0x38"},
    {"0x0a", 5, "0x38"},     {"0x0b", 5, "0x38"},     {"0x3b", 5, "0x38"},
    {"0x3d", 5, "0x38"},     {"0x3e", 5, "0x38"},     {"0x0f", 5, nullptr},
    {"0x0f", 5, "0x1d"},     {"0x01", 5, nullptr},
};

std::string press(int at, const flight_key& k) {
    std::ostringstream s;
    if (k.modifier) s << at - 1 << " key " << k.modifier << " down\n";
    s << at << " key " << k.scan << " down\n" << at + k.held << " key " << k.scan << " up\n";
    if (k.modifier) s << at + k.held + 1 << " key " << k.modifier << " up\n";
    return s.str();
}

constexpr int FLIGHTS = 11;
constexpr int FLIGHT_UNITS = 1200;  // each flight's stretch of script time
constexpr int FIRST_FLIGHT = 720;

// From the Quick Start screen: Korea, a flight of random keys, the quit prompt answered Y.
std::string random_flight(int start, uint32_t seed, bool fast) {
    std::mt19937 g(seed);
    std::string s = script_click(start, 520, 168);
    int t = start + 150;
    if (fast) s += std::to_string(t) + " key 0x2a down\n" + press(t + 1, {"0x0f", 5, nullptr}) +
                   std::to_string(t + 10) + " key 0x2a up\n";
    for (t += 30; t < start + FLIGHT_UNITS - 300;) {
        if (g() % 12 == 0) {
            // A pause, or the quit prompt answered N, then on.
            if (g() % 2)
                s += press(t, {"0x19", 5, nullptr}) + press(t + 40, {"0x19", 5, nullptr});
            else
                s += script_ctrl_q(t) + press(t + 30, {"0x31", 5, nullptr});
            t += 70;
            continue;
        }
        const flight_key& k = keys[g() % std::size(keys)];
        if (fast && k.scan == std::string("0x01")) continue;  // Esc would end the 16x
        s += press(t, k);
        t += k.held + 10 + static_cast<int>(g() % 20);
    }
    return s + script_end_flight(start + FLIGHT_UNITS - 200);
}

std::string soak_script() {
    // Invincible: a flight that random keys crash would end early, and its quit keys would
    // then quit the program from the Quick Start screen.
    std::string s = script_skip_intro() + script_click(550, 520, 72) + script_click(620, 480, 345);
    for (int i = 0; i < FLIGHTS; i++)
        s += random_flight(FIRST_FLIGHT + i * FLIGHT_UNITS, 1000u + static_cast<uint32_t>(i), i == FLIGHTS - 1);
    return s + script_ctrl_q(FIRST_FLIGHT + FLIGHTS * FLIGHT_UNITS + 100);
}

long rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

long bytes_written(const std::filesystem::path& p) {
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<long>(n);
}

// The event log's lines as the run wrote them: where each ends and its time (5 ms units).
struct log_line {
    long end;
    int time;
};
std::vector<log_line> read_log(const std::filesystem::path& p) {
    std::string text = text_of(p);
    std::vector<log_line> out;
    size_t at = 0;
    for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        out.push_back({static_cast<long>(nl + 1), std::atoi(text.c_str() + at)});
    return out;
}

// Starts vyr in the folder with the environment words; its pid.
pid_t start_vyr(const std::filesystem::path& data, const std::string& env,
                const std::filesystem::path& err) {
    pid_t pid = fork();
    if (pid == 0) {
        std::string cmd = "cd '" + data.string() + "' && exec env VYR_VIDEO=headless " + env + " " +
                          VYR_BINARY + " >/dev/null 2>'" + err.string() + "'";
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int wait_status(pid_t pid) {
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Soak, ElevenRandomFlightsKeepTheirMemoryAndASignalMidFlightQuits) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto script = f.write("soak.txt", soak_script());
    auto err = f.dir.path / "stderr.txt";
    auto log = f.dir.path / "events.txt";
    std::string env = "VYR_CLOCK=virtual VYR_SCRIPT_TIMEOUT=30 VYR_SCRIPT=" + script.string() +
                      " VYR_EVENT_LOG=" + log.string();
    pid_t pid = start_vyr(f.data, env, err);
    ASSERT_GT(pid, 0);
    // Resident size against how much of the event log is written: the log's times say, a
    // buffer's worth late at most, where in the script each sample was taken.
    struct sample {
        long rss_kb, log_bytes;
    };
    std::vector<sample> samples;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (;;) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid) {
            ASSERT_TRUE(WIFEXITED(raw));
            ASSERT_EQ(WEXITSTATUS(raw), 16) << text_of(err);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait_status(pid);
            FAIL() << "still running after five minutes";
        }
        long kb = rss_kb(pid);
        if (kb > 0) samples.push_back({kb, bytes_written(log)});
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<log_line> lines = read_log(log);
    std::vector<long> peak(FLIGHTS, 0);  // the highest resident size within each flight
    size_t next = 0;
    int time = 0;
    for (const sample& s : samples) {
        while (next < lines.size() && lines[next].end <= s.log_bytes) time = lines[next++].time;
        for (int k = 0; k < FLIGHTS; k++) {
            int start = FIRST_FLIGHT + k * FLIGHT_UNITS;
            if (time >= start + 300 && time < start + FLIGHT_UNITS - 200)
                peak[k] = std::max(peak[k], s.rss_kb);
        }
    }
    // A fast machine may leave a flight without a sample: the first and last sampled ones.
    peak.erase(std::remove(peak.begin(), peak.end(), 0L), peak.end());
    ASSERT_GE(peak.size(), static_cast<size_t>(FLIGHTS - 4)) << "the flights were sampled";
    EXPECT_LE(peak.back(), peak.front() + peak.front() / 10)
        << "first flight " << peak.front() << " kB, last " << peak.back() << " kB";

    // The same run again, ended by SIGTERM in the middle of the first flight: the quit path
    // still writes the preferences whole.
    std::filesystem::remove(f.data / "prefs.cfg");
    std::filesystem::remove(log);
    pid = start_vyr(f.data, env, err);
    ASSERT_GT(pid, 0);
    auto reached = [&](int t) {
        std::vector<log_line> l = read_log(log);
        return !l.empty() && l.back().time >= t;
    };
    for (int i = 0; i < 20000 && !reached(FIRST_FLIGHT + 500); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(reached(FIRST_FLIGHT + 500)) << "in flight";
    kill(pid, SIGTERM);
    EXPECT_EQ(wait_status(pid), 143) << text_of(err);
    std::string prefs = text_of(f.data / "prefs.cfg");
    EXPECT_NE(prefs.find("Key Task=6\r\n"), std::string::npos) << prefs;
    EXPECT_EQ(prefs.size() >= 2 ? prefs.substr(prefs.size() - 2) : "", "\r\n") << "whole lines";
}

}  // namespace
