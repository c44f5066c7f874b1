// A real window: 8-bit frames through a streaming texture, keys through the set-1 table.
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/keymap.h"
#include "platform/png.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {

namespace {

// SDL's display drivers that show nothing; taken only when asked for by name.
bool shows_nothing(const char* driver) {
    return !driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy");
}

// A display server can refuse a connection for a moment (seen under Xvfb, about one start in
// twenty); SDL then quietly falls back to a driver that shows nothing, so the game would run in
// no window at all. Such a start is tried again before it counts as a failure.
bool init_video() {
    const bool named = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    for (int attempt = 0; attempt < 10; attempt++) {
        if (attempt) SDL_Delay(200);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) continue;
        if (named || !shows_nothing(SDL_GetCurrentVideoDriver())) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetError("no display can show a window");
    }
    return false;
}

class SdlBackend : public Backend {
  public:
    const char* name() const override { return "sdl"; }

    bool window_create(const char* title, int width, int height) override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        // The window surface goes to the X server through shared memory, not through GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!init_video()) {
            fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return false;
        }
        read_joy_axis_map();
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) open_joystick();
        wake_event_ = SDL_RegisterEvents(1);
        // A GL window from the start, where there is GL: the renderer made later for a scaled
        // mode then needs no new window (which would lose and regain the focus).
        const Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags | SDL_WINDOW_OPENGL);
        if (!window_)
            window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
        if (!window_) {
            fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return false;
        }
        renderer_only_ = env_flag("VYR_RENDERER");
        SDL_ShowCursor(SDL_DISABLE);
        if (SDL_Surface* surface = window_surface()) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255));
            SDL_UpdateWindowSurface(window_);
        } else if (ensure_renderer()) {
            SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderPresent(renderer_);
        } else {
            return false;
        }
        // The window's first activation comes with its creation, whatever the window manager
        // does with the focus.
        focused_ = true;
        if (library().activate) library().activate(1);
        return true;
    }

    void window_set_fullscreen() override {
        if (!env_flag("VYR_WINDOW")) {
            // Cover the desktop ourselves too: without a window manager the full-screen
            // request alone leaves the small start-up window as it was.
            SDL_Rect desktop;
            if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &desktop) == 0) {
                SDL_SetWindowPosition(window_, desktop.x, desktop.y);
                SDL_SetWindowSize(window_, desktop.w, desktop.h);
            }
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        } else {
            SDL_SetWindowSize(window_, 640, 480);
            SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }

    void window_show_startup_text(const uint8_t* pixels, int width, int height,
                                  const uint8_t* palette_rgb) override {
        // Once the display has a mode, the text window is behind it.
        if (mode_set_) return;
        show_frame(pixels, width, height, width, palette_rgb);
        png_dump_frame(pixels, width, height, width, palette_rgb);
    }

    void loop_wait(int ms) override {
        // A stick sends no event while it is held still, so it is read every 10 ms; without one,
        // a look each second finds one plugged in later.
        int due = joystick_ ? JOYSTICK_POLL_MS : HOTPLUG_LOOK_MS;
        if (ms < 0 || due < ms) ms = due;
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, ms)) {
            update_joystick();
            return;
        }
        do handle(e);
        while (SDL_PollEvent(&e));
        update_joystick();
    }

    void wake() override {
        SDL_Event e{};
        e.type = wake_event_;
        SDL_PushEvent(&e);
    }

    void message_box(const char* caption, const char* text) override {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, window_);
    }

    bool display_create() override { return env_get("VYR_DISPLAY") != "fail"; }

    // The four modes are logical sizes, scaled to whatever the window is.
    bool display_has_mode(int, int) override { return true; }

    bool display_set_mode(int width, int height) override {
        mode_set_ = true;
        mode_w_ = width;
        mode_h_ = height;
        // 320 x 200 was shown at 4:3 on the monitors of its day; the start-up window is as it is.
        logical_h_ = height == 200 ? 240 : height;
        set_logical_size(mode_w_, logical_h_);
        shown_valid_ = false;  // the frame on show is the start-up window's or another mode's
        return true;
    }

    void display_present(const uint8_t* pixels, int width, int height, int pitch,
                         const uint8_t* palette_rgb) override {
        show_frame(pixels, width, height, pitch, palette_rgb);
        png_dump_frame(pixels, width, height, pitch, palette_rgb);
    }

    void display_wait_vblank() override {
        // Vsync is not reachable from here: sleep to the next 1/60 s.
        uint64_t now = SDL_GetTicks64();
        uint64_t next = (now * 60 / 1000 + 1) * 1000 / 60;
        if (next > now) SDL_Delay(static_cast<uint32_t>(next - now));
    }

    void display_release() override {
        free_mode();
        mode_set_ = false;
    }

    int32_t audio_open(audio_render_fn render) override { return sdl_audio_open(render); }
    void audio_close() override { sdl_audio_close(); }

    void cursor_hide() override { SDL_ShowCursor(SDL_DISABLE); }
    // The cursor is a virtual one in display-mode pixels; the system's follows it, and the move
    // is reported as the system's own move message would be.
    void cursor_set_position(int x, int y) override {
        int w = 0, h = 0;
        mode_size(&w, &h);
        int cx = std::clamp(x, 0, w - 1), cy = std::clamp(y, 0, h - 1);
        int lw = 0, lh = 0;
        event_size(&lw, &lh);
        if (lw > 0 && lh > 0) {
            float lx = cx * lw / static_cast<float>(w), ly = cy * lh / static_cast<float>(h);
            int wx = static_cast<int>(lx), wy = static_cast<int>(ly);
            if (renderer_ && logical_w_set_ > 0)
                SDL_RenderLogicalToWindow(renderer_, lx, ly, &wx, &wy);
            SDL_WarpMouseInWindow(window_, wx, wy);
        }
        mouse_.move_to(cx, cy);
    }

    joystick_snapshot joystick_read() override {
        std::lock_guard<std::mutex> g(joy_lock_);
        return joy_;
    }

  private:
    // The renderer is made when a frame first needs scaling, and kept.
    bool ensure_renderer() {
        if (renderer_) return true;
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return false;
        if (mode_set_) set_logical_size(mode_w_, logical_h_);
        return true;
    }

    // The renderer scales to this size, and reports event positions in it.
    void set_logical_size(int width, int height) {
        if (!renderer_ || (width == logical_w_set_ && height == logical_h_set_)) return;
        SDL_RenderSetLogicalSize(renderer_, width, height);
        logical_w_set_ = width;
        logical_h_set_ = height;
    }

    // The textures of a frame size are made once.
    bool ensure_textures(int width, int height) {
        set_logical_size(width, mode_set_ ? logical_h_ : height);
        if (texture_ && width == tex_w_ && height == tex_h_) return true;
        free_textures();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture_) return false;
        tex_w_ = width;
        tex_h_ = height;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        return true;
    }

    void free_textures() {
        if (upscaled_) SDL_DestroyTexture(upscaled_);
        if (texture_) SDL_DestroyTexture(texture_);
        upscaled_ = texture_ = nullptr;
        up_factor_ = 0;
        tex_w_ = tex_h_ = 0;
    }

    void free_mode() {
        free_textures();
        shown_valid_ = false;
    }

    // The smallest whole multiple of the frame that covers the window, as far as the renderer's
    // largest texture allows: the last, linear step then only shrinks a little, so the pixels
    // stay crisp at any window size.
    bool ensure_upscaled() {
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        int fx = (out_w + tex_w_ - 1) / tex_w_, fy = (out_h + tex_h_ - 1) / tex_h_;
        int factor = fx > fy ? fx : fy;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0) {
            if (info.max_texture_width > 0)
                factor = std::min(factor, info.max_texture_width / tex_w_);
            if (info.max_texture_height > 0)
                factor = std::min(factor, info.max_texture_height / tex_h_);
        }
        if (factor < 1) factor = 1;
        if (upscaled_ && factor == up_factor_) return true;
        if (upscaled_) SDL_DestroyTexture(upscaled_);
        upscaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                      tex_w_ * factor, tex_h_ * factor);
        up_factor_ = factor;
        if (upscaled_) SDL_SetTextureScaleMode(upscaled_, SDL_ScaleModeLinear);
        return upscaled_ != nullptr;
    }

    // The window's own pixels when they hold 32-bit XRGB, the layout of the colour table.
    SDL_Surface* window_surface() {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return nullptr;
        Uint32 f = surface->format->format;
        return (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) ? surface : nullptr;
    }

    // A frame the window shows 1:1 needs no scaling: it goes straight into the window's pixels,
    // which are exactly those the renderer would draw.
    bool shows_one_to_one(int width, int height) {
        if (renderer_only_) return false;
        if (mode_set_ && logical_h_ != height) return false;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return w == width && h == height;
    }

    // Only what differs from the frame on show is drawn: nothing when neither its pixels nor its
    // palette changed, only the changed rows when only pixels did.
    void show_frame(const uint8_t* pixels, int width, int height, int pitch, const uint8_t* rgb) {
        if (!window_ || width <= 0 || height <= 0) return;
        bool direct = shows_one_to_one(width, height);
        bool same_palette = palette_known_ && std::memcmp(rgb, shown_rgb_, sizeof shown_rgb_) == 0;
        bool same_place =
            shown_valid_ && direct == shown_direct_ && width == shown_w_ && height == shown_h_;
        int first = 0, last = height - 1;
        if (same_place) {
            while (first <= last && row_unchanged(pixels, pitch, first)) first++;
            if (first > last && same_palette) return;
            while (last > first && row_unchanged(pixels, pitch, last)) last--;
            if (!same_palette) first = 0, last = height - 1;
        }
        keep_frame(pixels, width, height, pitch, first, last);
        if (!same_palette) {
            std::memcpy(shown_rgb_, rgb, sizeof shown_rgb_);
            palette_known_ = true;
            for (int i = 0; i < 256; i++)
                colour_[i] = 0xFF000000u | uint32_t{rgb[i * 3]} << 16 |
                             uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
        }
        // A change of way draws the whole frame: the other way's pixels are not the frame on show.
        bool was_direct = shown_direct_;
        shown_valid_ = true;
        shown_direct_ =
            direct && (was_direct ? draw_direct(first, last) : draw_direct(0, height - 1));
        if (!shown_direct_ &&
            !(was_direct ? draw_rendered(0, height - 1) : draw_rendered(first, last)))
            shown_valid_ = false;
    }

    bool row_unchanged(const uint8_t* pixels, int pitch, int y) const {
        return std::memcmp(pixels + static_cast<size_t>(y) * pitch,
                           shown_.data() + static_cast<size_t>(y) * shown_w_,
                           static_cast<size_t>(shown_w_)) == 0;
    }

    void keep_frame(const uint8_t* pixels, int width, int height, int pitch, int first, int last) {
        shown_w_ = width;
        shown_h_ = height;
        shown_.resize(static_cast<size_t>(width) * height);
        if (pixels == shown_.data()) return;
        for (int y = first; y <= last; y++)
            std::memcpy(shown_.data() + static_cast<size_t>(y) * width,
                        pixels + static_cast<size_t>(y) * pitch, static_cast<size_t>(width));
    }

    // Rows first..last of the kept frame through the colour table into 32-bit pixels.
    void convert_rows(uint8_t* dst, int dst_pitch, int first, int last) const {
        for (int y = first; y <= last; y++) {
            const uint8_t* s = shown_.data() + static_cast<size_t>(y) * shown_w_;
            auto* d = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y - first) * dst_pitch);
            int x = 0;
            for (; x + 4 <= shown_w_; x += 4) {
                d[x] = colour_[s[x]];
                d[x + 1] = colour_[s[x + 1]];
                d[x + 2] = colour_[s[x + 2]];
                d[x + 3] = colour_[s[x + 3]];
            }
            for (; x < shown_w_; x++) d[x] = colour_[s[x]];
        }
    }

    bool draw_direct(int first, int last) {
        SDL_Surface* surface = window_surface();
        if (!surface || surface->w != shown_w_ || surface->h != shown_h_) return false;
        convert_rows(
            static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(first) * surface->pitch,
            surface->pitch, first, last);
        SDL_Rect rows{0, first, shown_w_, last - first + 1};
        return SDL_UpdateWindowSurfaceRects(window_, &rows, 1) == 0;
    }

    // Lock, convert, unlock, copy.
    bool draw_rendered(int first, int last) {
        if (!ensure_renderer() || !ensure_textures(shown_w_, shown_h_)) return false;
        SDL_Rect rows{0, first, shown_w_, last - first + 1};
        void* locked = nullptr;
        int locked_pitch = 0;
        if (SDL_LockTexture(texture_, &rows, &locked, &locked_pitch) == 0) {
            convert_rows(static_cast<uint8_t*>(locked), locked_pitch, first, last);
            SDL_UnlockTexture(texture_);
        }
        render_texture();
        return true;
    }

    // The texture through the whole-multiple upscale to the window; the bars beside a
    // letterboxed frame are cleared, a frame that covers the window needs no clear.
    void render_texture() {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (ensure_upscaled() && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            if (!covers_output()) SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, upscaled_, nullptr, nullptr);
        } else {
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
    }

    bool covers_output() {
        int out_w = 0, out_h = 0;
        SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
        SDL_Rect view;
        SDL_RenderGetViewport(renderer_, &view);
        float sx = 1, sy = 1;
        SDL_RenderGetScale(renderer_, &sx, &sy);
        return view.x == 0 && view.y == 0 && static_cast<int>(view.w * sx) >= out_w &&
               static_cast<int>(view.h * sy) >= out_h;
    }

    // The window was uncovered or resized: its whole frame again.
    void repaint() {
        if (!shown_valid_) return;
        shown_valid_ = false;
        show_frame(shown_.data(), shown_w_, shown_h_, shown_w_, shown_rgb_);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                uint32_t code = keymap_set1_from_sdl(e.key.keysym.scancode);
                if (!code || !library().key) break;
                bool numlock = (e.key.keysym.mod & KMOD_NUM) != 0;
                library().key(keymap_stroke(code, numlock), e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEMOTION:
                cursor_from_window(e.motion.x, e.motion.y);
                mouse_.move_to(mouse_.x, mouse_.y);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int right = e.button.button == SDL_BUTTON_RIGHT;
                if (!right && e.button.button != SDL_BUTTON_LEFT) break;
                cursor_from_window(e.button.x, e.button.y);
                mouse_.button(right, e.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_JOYDEVICEADDED:
            case SDL_JOYDEVICEREMOVED:
                open_joystick();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    repaint();
                    break;
                }
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED &&
                    e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
                    break;
                // Only changes count: the focus the window manager gives after creation is no
                // second activation.
                if ((e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) == focused_) break;
                focused_ = !focused_;
                if (library().activate) library().activate(focused_ ? 1 : 0);
                break;
            case SDL_QUIT:  // the window's close control ends the program as Quit Game does
                if (library().quit) library().quit(0);
                break;
            default:
                break;
        }
    }

    // The display mode's size, or the start-up window's before the first mode.
    void mode_size(int* w, int* h) const {
        *w = mode_set_ ? mode_w_ : 320;
        *h = mode_set_ ? mode_h_ : 200;
    }

    // The size SDL reports event positions in: the renderer's logical size, or the window's.
    void event_size(int* w, int* h) {
        *w = *h = 0;
        if (renderer_ && logical_w_set_ > 0) SDL_RenderGetLogicalSize(renderer_, w, h);
        if (*w <= 0 || *h <= 0) SDL_GetWindowSize(window_, w, h);
    }

    // SDL reports positions in the renderer's logical size (4:3 for 320 x 200); the library
    // wants display-mode pixels, inside the display even over the letterbox bars.
    void cursor_from_window(int x, int y) {
        int w = 0, h = 0;
        mode_size(&w, &h);
        int lw = 0, lh = 0;
        event_size(&lw, &lh);
        if (lw > 0 && lh > 0) {
            x = static_cast<int>(static_cast<int64_t>(x) * w / lw);
            y = static_cast<int>(static_cast<int64_t>(y) * h / lh);
        }
        mouse_.x = std::clamp(x, 0, w - 1);
        mouse_.y = std::clamp(y, 0, h - 1);
    }

    void update_joystick() {
        joystick_snapshot s;
        if (joystick_ && SDL_JoystickGetAttached(joystick_)) {
            s.present = true;
            int axes = SDL_JoystickNumAxes(joystick_);
            for (int i = 0; i < 4; i++) {
                int sdl_axis = joy_axis_map_[i];
                // 0 means "no such axis", so a stick at its very end reads 1.
                if (sdl_axis >= 0 && sdl_axis < axes)
                    s.axes[i] = std::max(1, SDL_JoystickGetAxis(joystick_, sdl_axis) + 32768);
            }
            int n = SDL_JoystickNumButtons(joystick_);
            for (int i = 0; i < n && i < 32; i++)
                if (SDL_JoystickGetButton(joystick_, i)) s.buttons |= 1u << i;
            if (SDL_JoystickNumHats(joystick_) > 0) {
                uint8_t h = SDL_JoystickGetHat(joystick_, 0);
                s.hat = (h & SDL_HAT_UP)      ? 1
                        : (h & SDL_HAT_RIGHT) ? 2
                        : (h & SDL_HAT_DOWN)  ? 3
                        : (h & SDL_HAT_LEFT)  ? 4
                                              : 0;
            }
        }
        std::lock_guard<std::mutex> g(joy_lock_);
        joy_ = s;
    }

    // The first joystick or game controller, also when it is plugged in later.
    void open_joystick() {
        if (joystick_ && SDL_JoystickGetAttached(joystick_)) return;
        if (joystick_) SDL_JoystickClose(joystick_);
        joystick_ = SDL_NumJoysticks() > 0 ? SDL_JoystickOpen(0) : nullptr;
    }

    // VYR_JOY_AXES: the device's axis numbers for X, Y, rudder and throttle.
    void read_joy_axis_map() {
        std::string text = env_get("VYR_JOY_AXES");
        int v[4];
        if (!text.empty() && sscanf(text.c_str(), "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) == 4)
            for (int i = 0; i < 4; i++) joy_axis_map_[i] = v[i];
    }

    static constexpr int JOYSTICK_POLL_MS = 10;
    static constexpr int HOTPLUG_LOOK_MS = 1000;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;   // the frame in 32 bits
    SDL_Texture* upscaled_ = nullptr;  // the frame times up_factor_, nearest neighbour
    int tex_w_ = 0, tex_h_ = 0, up_factor_ = 0;
    int mode_w_ = 0, mode_h_ = 0, logical_h_ = 0;
    int logical_w_set_ = 0, logical_h_set_ = 0;  // the renderer's logical size, 0 before one is set
    bool renderer_only_ = false;                 // VYR_RENDERER: every frame through the renderer
    // The frame on show, 8-bit, with its palette and the colour table made of it.
    std::vector<uint8_t> shown_;
    int shown_w_ = 0, shown_h_ = 0;
    uint8_t shown_rgb_[768] = {};
    uint32_t colour_[256] = {};
    bool palette_known_ = false;
    bool shown_valid_ = false;
    bool shown_direct_ = false;  // drawn into the window surface, not by the renderer
    bool mode_set_ = false;
    bool focused_ = false;
    uint32_t wake_event_ = 0;
    SDL_Joystick* joystick_ = nullptr;
    int joy_axis_map_[4] = {0, 1, 3, 2};
    mouse_report mouse_{0, 160, 100};
    std::mutex joy_lock_;
    joystick_snapshot joy_;
};

}  // namespace

std::unique_ptr<Backend> make_sdl_backend() {
    return std::make_unique<SdlBackend>();
}

}  // namespace platform
