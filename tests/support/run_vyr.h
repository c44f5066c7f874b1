// Runs the real program headless in a fresh copy of the demo data, as a player would start it.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/demo_data.h"
#include "support/temp_dir.h"

struct vyr_run {
    int status = -1;     // exit status, or -1 when it did not exit normally
    std::string stderr_text;
};

struct vyr_fixture {
    temp_dir dir;
    std::filesystem::path data;

    vyr_fixture() : data(dir.path / "data") {
        if (!demo_data_write(data)) data.clear();
    }

    std::filesystem::path write(const std::string& name, const std::string& text) {
        std::filesystem::path p = dir.path / name;
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    // env: extra "NAME=value" words; args: the command line.
    vyr_run run(const std::string& env, const std::string& args = "", int timeout_s = 60) {
        std::filesystem::path err = dir.path / "stderr.txt";
        std::string cmd = "cd '" + data.string() + "' && env VYR_VIDEO=headless VYR_CLOCK=virtual " + env +
                          " timeout " + std::to_string(timeout_s) + " " + VYR_BINARY + " " + args +
                          " >/dev/null 2>'" + err.string() + "'";
        int raw = std::system(cmd.c_str());
        vyr_run r;
        if (raw != -1 && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
        std::ifstream in(err);
        std::stringstream s;
        s << in.rdbuf();
        r.stderr_text = s.str();
        return r;
    }

    // A scripted run under a clear sky, so that its frames are read against blue rather than the
    // cloud sheet, every frame dumped into `frames` (every n-th with "VYR_DUMP_EVERY=n" in env).
    std::filesystem::path frames() const { return dir.path / "frames"; }
    vyr_run run_clear_sky(const std::string& script_text, int timeout_s = 240,
                          const std::string& env = "") {
        std::filesystem::create_directories(frames());
        std::filesystem::path script = write("script.txt", script_text);
        std::ofstream(data / "prefs.cfg", std::ios::app | std::ios::binary) << "Clouds=0\r\n";
        return run("VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + frames().string() + " " + env,
                   "", timeout_s);
    }
};

// The whole of a file the run wrote, byte for byte.
inline std::string text_of(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ctrl+Q pressed and released at the given time (5 ms units).
inline std::string script_ctrl_q(int at) {
    std::ostringstream s;
    s << at << " key 0x1d down\n" << at + 1 << " key 0x10 down\n" << at + 2 << " key 0x10 up\n" << at + 3
      << " key 0x1d up\n";
    return s.str();
}

// In a quick-start flight, Ctrl+Q at the given time opens the quit prompt and Y ends the flight,
// back on the Quick Start screen.
inline std::string script_end_flight(int at) {
    std::ostringstream s;
    s << script_ctrl_q(at) << at + 20 << " key 0x15 down\n" << at + 22 << " key 0x15 up\n";
    return s.str();
}

// Space pressed and released every 50 units from `from` to `to`: each release skips the intro
// picture on show, so the front end comes up in a few seconds.
inline std::string script_skip_intro(int from = 100, int to = 500) {
    std::ostringstream s;
    for (int t = from; t <= to; t += 50) s << t << " key 0x39 down\n" << t + 5 << " key 0x39 up\n";
    return s.str();
}

// The mouse moved to (x, y) and the left button pressed and released there.
inline std::string script_click(int at, int x, int y) {
    std::ostringstream s;
    s << at << " mouse " << x << " " << y << "\n"
      << at + 10 << " button left down\n"
      << at + 15 << " button left up\n";
    return s.str();
}

// From the Main screen: "Quick Button", then "Quick Start Warzone 2" (Korea); the flight starts.
inline std::string script_quick_start(int at = 550) {
    return script_click(at, 520, 72) + script_click(at + 60, 520, 168);
}

// The intro skipped and a quick-start flight over Korea chosen, as a player starts one.
inline std::string script_to_flight() {
    return script_skip_intro() + script_quick_start();
}
