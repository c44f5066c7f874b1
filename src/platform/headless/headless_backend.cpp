// No window: frames stay in memory (and go to PNG files on request), input comes from a script.
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/headless/headless_audio.h"
#include "platform/headless/script.h"
#include "platform/keymap.h"
#include "platform/png.h"

namespace platform {

namespace {

headless_frame last_frame;
std::atomic<int> vblank_waits{0};
void (*present_hook)(const headless_frame&) = nullptr;
// The sizes of the four display modes; a test may take one away.
struct mode_size {
    int width, height;
    bool present;
} mode_sizes[] = {{320, 240, true}, {640, 480, true}, {800, 600, true}, {320, 200, true}};

void keep_frame(const uint8_t* pixels, int width, int height, int pitch,
                const uint8_t* palette_rgb) {
    last_frame.width = width;
    last_frame.height = height;
    last_frame.pixels.resize(static_cast<size_t>(width) * height);
    if (pitch == width)  // one copy, not one a row
        memcpy(last_frame.pixels.data(), pixels, last_frame.pixels.size());
    else
        for (int y = 0; y < height; y++)
            memcpy(&last_frame.pixels[static_cast<size_t>(y) * width],
                   pixels + static_cast<size_t>(y) * pitch, width);
    memcpy(last_frame.palette, palette_rgb, 768);
    last_frame.presented++;
    png_dump_frame(pixels, width, height, pitch, palette_rgb);
    if (present_hook) present_hook(last_frame);
}

bool clock_virtual() {
    return library().clock_virtual && library().clock_virtual();
}

class HeadlessBackend : public Backend {
  public:
    HeadlessBackend() {
        std::string path = env_get("VYR_SCRIPT");
        if (!path.empty()) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            int bad = 0;
            if (!in || !script_parse(text.str(), script_, &bad)) {
                fprintf(stderr, "VYR_SCRIPT %s: cannot use line %d\n", path.c_str(), bad);
                script_.clear();
            }
        }
        quit_timeout_units_ = static_cast<uint32_t>(std::max(0, atoi(env_get("VYR_SCRIPT_TIMEOUT").c_str()))) * 200u;
        std::string log = env_get("VYR_EVENT_LOG");
        if (!log.empty() && library().event_log_to && !library().event_log_to(log.c_str()))
            fprintf(stderr, "VYR_EVENT_LOG %s: cannot write\n", log.c_str());
        if (env_get("VYR_CLOCK") == "virtual" && library().use_virtual_clock) {
            // Time moves only when the cooperative threads let it; the input due by then is
            // applied on the window thread before any of them runs on.
            instance_ = this;
            library().use_virtual_clock(
                [] { library().call([](void*) { instance_->apply_due_lines(); }, nullptr); });
        }
        std::lock_guard<std::mutex> g(joy_lock_);
        joy_.present = env_flag("VYR_JOYSTICK");
        for (int i = 0; i < 4; i++) joy_.axes[i] = 32768;
    }

    const char* name() const override { return "headless"; }

    // The window's first activation comes with its creation.
    bool window_create(const char*, int, int) override {
        if (library().activate) library().activate(1);
        return true;
    }
    void window_set_fullscreen() override {}
    void window_show_startup_text(const uint8_t* pixels, int width, int height,
                                  const uint8_t* palette_rgb) override {
        // Once the display has a mode, the text window is behind it.
        if (!mode_set_) keep_frame(pixels, width, height, width, palette_rgb);
    }

    void loop_wait(int ms) override {
        int due = own_work_due_ms();
        if (ms < 0 || (due >= 0 && due < ms)) ms = due;
        {
            std::unique_lock<std::mutex> g(wake_lock_);
            if (ms < 0)
                wake_cv_.wait(g, [this] { return woken_; });
            else
                wake_cv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return woken_; });
            woken_ = false;
        }
        if (!clock_virtual()) apply_due_lines();
        quit_when_script_idle();
        headless_audio_advance();
    }

    void wake() override {
        std::lock_guard<std::mutex> g(wake_lock_);
        woken_ = true;
        wake_cv_.notify_one();
    }

    void message_box(const char*, const char*) override {}

    bool display_create() override { return env_get("VYR_DISPLAY") != "fail"; }
    bool display_has_mode(int width, int height) override {
        for (const mode_size& m : mode_sizes)
            if (m.width == width && m.height == height) return m.present;
        return false;
    }
    bool display_set_mode(int width, int height) override {
        last_frame.width = width;
        last_frame.height = height;
        mode_set_ = true;
        return true;
    }
    void display_present(const uint8_t* pixels, int width, int height, int pitch,
                         const uint8_t* palette_rgb) override {
        keep_frame(pixels, width, height, pitch, palette_rgb);
        // Under the virtual clock showing a frame takes one tick, as the wait for the display
        // would: a flight runs with switching locked and never lets the clock move otherwise.
        if (clock_virtual()) library().clock_advance(1);
    }
    void display_wait_vblank() override { vblank_waits++; }
    void display_release() override { mode_set_ = false; }

    int32_t audio_open(audio_render_fn render) override { return headless_audio_open(render); }
    void audio_close() override { headless_audio_close(); }

    void cursor_hide() override {}
    // The virtual cursor moves there and reports it, as a real cursor move would; like a real
    // one it stays inside the display mode once there is one.
    void cursor_set_position(int x, int y) override {
        if (last_frame.width > 0) x = std::min(x, last_frame.width - 1);
        if (last_frame.height > 0) y = std::min(y, last_frame.height - 1);
        mouse_.move_to(std::clamp(x, 0, 0xFFFF), std::clamp(y, 0, 0xFFFF));
    }

    joystick_snapshot joystick_read() override {
        std::lock_guard<std::mutex> g(joy_lock_);
        return joy_;
    }

  private:
    // Script times count from the start of the process, inactive time included, so that a
    // "focus gained" line still comes after a "focus lost" one.
    void apply_due_lines() {
        if (!library().elapsed_units) return;
        uint32_t now = library().elapsed_units();
        while (next_ < script_.size() && script_[next_].time <= now) apply(script_[next_++]);
    }

    // Milliseconds until the loop has work of its own, -1 for none: the next script line, the
    // script's time-out, the null sound device's next buffer. Virtual time keeps the old pace:
    // it has no deadline in real time.
    int own_work_due_ms() {
        if (clock_virtual()) return 10;
        int ms = headless_audio_running() ? HEADLESS_AUDIO_BUFFER_MS : -1;
        if (!library().elapsed_units) return ms;
        auto sooner = [&ms](uint32_t at, uint32_t now) {
            int v = static_cast<int32_t>(at - now) <= 0 ? 0 : static_cast<int>(std::min<uint32_t>(at - now, 200000)) * 5;
            if (ms < 0 || v < ms) ms = v;
        };
        uint32_t now = library().elapsed_units();
        if (next_ < script_.size())
            sooner(script_[next_].time, now);
        else if (quit_timeout_units_ != 0 && !script_.empty() && !quitting_)
            sooner(script_.back().time + quit_timeout_units_, now);
        return ms;
    }

    // VYR_SCRIPT_TIMEOUT: seconds without input after the script's last line end the run, so a
    // script that never quits fails quickly.
    void quit_when_script_idle() {
        if (quit_timeout_units_ == 0 || script_.empty() || next_ < script_.size() || quitting_) return;
        if (!library().elapsed_units || !library().quit) return;
        if (library().elapsed_units() - script_.back().time < quit_timeout_units_) return;
        quitting_ = true;
        fprintf(stderr, "VYR_SCRIPT: no input for %u s after the last line, ending\n", quit_timeout_units_ / 200);
        library().quit(124);
    }

    void apply(const script_line& l) {
        switch (l.kind) {
            case script_kind::key:
                if (library().key) library().key(keymap_stroke(static_cast<uint32_t>(l.a), true), l.b != 0);
                break;
            case script_kind::mouse:
                cursor_set_position(l.a, l.b);
                break;
            case script_kind::button:
                mouse_.button(l.a, l.b);
                break;
            case script_kind::joy: {
                std::lock_guard<std::mutex> g(joy_lock_);
                joy_.present = true;
                joy_.axes[l.a] = l.b;
                break;
            }
            case script_kind::joybutton: {
                std::lock_guard<std::mutex> g(joy_lock_);
                joy_.present = true;
                uint32_t bit = 1u << l.a;
                joy_.buttons = l.b ? (joy_.buttons | bit) : (joy_.buttons & ~bit);
                break;
            }
            case script_kind::hat: {
                std::lock_guard<std::mutex> g(joy_lock_);
                joy_.present = true;
                joy_.hat = l.a;
                break;
            }
            case script_kind::focus:
                if (library().activate) library().activate(l.b);
                break;
        }
    }

    static inline HeadlessBackend* instance_ = nullptr;
    bool mode_set_ = false;
    std::vector<script_line> script_;
    size_t next_ = 0;
    uint32_t quit_timeout_units_ = 0;
    bool quitting_ = false;
    std::mutex wake_lock_;
    std::condition_variable wake_cv_;
    bool woken_ = false;
    std::mutex joy_lock_;
    joystick_snapshot joy_;
    mouse_report mouse_;
};

}  // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

const headless_frame& headless_last_frame() {
    return last_frame;
}

void headless_set_present_hook(void (*hook)(const headless_frame& frame)) {
    present_hook = hook;
}

int headless_vblank_waits() {
    return vblank_waits;
}

void headless_set_mode_present(int width, int height, bool present) {
    for (mode_size& m : mode_sizes)
        if (m.width == width && m.height == height) m.present = present;
}

}  // namespace platform
