// A real window: 8-bit frames through a streaming texture, keys through the set-1 table.
#include "platform/sdl/sdl_backend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>
#include <vector>

#include "platform/keymap.h"
#include "platform/png.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keymap.h"

namespace platform {

namespace {

class SdlBackend : public Backend {
public:
    const char* name() const override { return "sdl"; }

    bool window_create(const char* title, int width, int height) override {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return false;
        }
        read_joy_axis_map();
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) open_joystick();
        wake_event_ = SDL_RegisterEvents(1);
        window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        if (!window_) {
            fprintf(stderr, "SDL: %s\n", SDL_GetError());
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        SDL_ShowCursor(SDL_DISABLE);
        if (renderer_) {
            SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
            SDL_RenderClear(renderer_);
            SDL_RenderPresent(renderer_);
        }
        palette_ = SDL_AllocPalette(256);
        if (!renderer_ || !palette_) return false;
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
        return ensure_textures(width, height);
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
        SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
        if (lw > 0 && lh > 0) {
            int wx = 0, wy = 0;
            SDL_RenderLogicalToWindow(renderer_, cx * lw / static_cast<float>(w), cy * lh / static_cast<float>(h),
                                      &wx, &wy);
            SDL_WarpMouseInWindow(window_, wx, wy);
        }
        mouse_.move_to(cx, cy);
    }

    joystick_snapshot joystick_read() override {
        std::lock_guard<std::mutex> g(joy_lock_);
        return joy_;
    }

private:
    // The surfaces and the textures of a display mode are made once, when the mode is set.
    bool ensure_textures(int width, int height) {
        // 320 x 200 was shown at 4:3 on the monitors of its day; the start-up window is as it is.
        int logical_h = (mode_set_ && height == 200) ? 240 : height;
        if (logical_h != logical_h_) {
            SDL_RenderSetLogicalSize(renderer_, width, logical_h);
            logical_h_ = logical_h;
        }
        if (texture_ && frame_ && width == tex_w_ && height == tex_h_) return true;
        free_mode();
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height);
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8);
        tex_w_ = width;
        tex_h_ = height;
        if (!texture_ || !frame_) return false;
        SDL_SetSurfacePalette(frame_, palette_);
        palette_known_ = false;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        SDL_RenderSetLogicalSize(renderer_, width, logical_h);
        return true;
    }

    void free_mode() {
        if (upscaled_) SDL_DestroyTexture(upscaled_);
        if (texture_) SDL_DestroyTexture(texture_);
        if (frame_) SDL_FreeSurface(frame_);
        upscaled_ = texture_ = nullptr;
        frame_ = nullptr;
        up_factor_ = 0;
        tex_w_ = tex_h_ = 0;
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
            if (info.max_texture_width > 0) factor = std::min(factor, info.max_texture_width / tex_w_);
            if (info.max_texture_height > 0) factor = std::min(factor, info.max_texture_height / tex_h_);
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

    // SDL is given the palette only when it changed: a new palette makes SDL rebuild its blit map.
    void use_palette(const uint8_t* rgb) {
        if (palette_known_ && std::memcmp(rgb, last_rgb_, sizeof last_rgb_) == 0) return;
        std::memcpy(last_rgb_, rgb, sizeof last_rgb_);
        palette_known_ = true;
        SDL_Color colours[256];
        for (int i = 0; i < 256; i++)
            colours[i] = SDL_Color{rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255};
        SDL_SetPaletteColors(palette_, colours, 0, 256);
    }

    // Lock, blit, unlock, copy.
    void show_frame(const uint8_t* pixels, int width, int height, int pitch, const uint8_t* rgb) {
        if (!renderer_ || !palette_ || !ensure_textures(width, height)) return;
        use_palette(rgb);
        auto* dst = static_cast<uint8_t*>(frame_->pixels);
        for (int y = 0; y < height; y++)
            std::memcpy(dst + static_cast<size_t>(y) * frame_->pitch, pixels + static_cast<size_t>(y) * pitch,
                        static_cast<size_t>(width));
        SDL_Surface* target = nullptr;
        if (SDL_LockTextureToSurface(texture_, nullptr, &target) == 0) {
            SDL_LowerBlit(frame_, &frame_->clip_rect, target, &target->clip_rect);
            SDL_UnlockTexture(texture_);
        }
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        if (ensure_upscaled() && SDL_SetRenderTarget(renderer_, upscaled_) == 0) {
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, upscaled_, nullptr, nullptr);
        } else {
            SDL_RenderClear(renderer_);
            SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        }
        SDL_RenderPresent(renderer_);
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
                if (e.window.event != SDL_WINDOWEVENT_FOCUS_GAINED && e.window.event != SDL_WINDOWEVENT_FOCUS_LOST)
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
        *w = tex_w_ > 0 ? tex_w_ : 320;
        *h = tex_h_ > 0 ? tex_h_ : 200;
    }

    // SDL reports positions in the renderer's logical size (4:3 for 320 x 200); the library
    // wants display-mode pixels, inside the display even over the letterbox bars.
    void cursor_from_window(int x, int y) {
        int w = 0, h = 0;
        mode_size(&w, &h);
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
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
    SDL_Surface* frame_ = nullptr;     // the frame in 8 bits, through palette_
    SDL_Palette* palette_ = nullptr;
    uint8_t last_rgb_[768] = {};
    bool palette_known_ = false;
    int tex_w_ = 0, tex_h_ = 0, up_factor_ = 0, logical_h_ = 0;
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

std::unique_ptr<Backend> make_sdl_backend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
