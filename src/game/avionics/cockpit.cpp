// The panoramic cockpit: four faces of 640 pixels, each a quarter turn seen with a focal length
// of 320 pixels, so a scroll of the window over the picture is a turn of the pilot's head.
#include "game/avionics/cockpit.h"

#include <algorithm>
#include <cmath>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit_pictures.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/sound/sound.h"
#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/key.h"
#include "library/system/memory.h"

// Turns the look keys into a scroll over one off-screen picture, and derives from that scroll both
// the eye the world is seen from and the panel parts laid over the world. vcockpit_init comes
// first, as it sets the centre, the palette layers and the panorama the rest works from. In a
// frame, vcockpit_update has to run before cockpit_draw_frame: it moves the scroll and marks the
// move, and the draw re-clips the pieces only when that mark is set. Scroll, speeds, eye, lighting
// and clipped pieces are shared through vcockpit. vcockpit_shutdown releases the layers, the
// panorama and the quit prompt.
cockpit_picture quit_prompt_picture{};
screen* cockpit_panorama = nullptr;
vcockpit_state vcockpit{};

// The pieces are copied in this order, the opaque middle panel last. The lower five end at row 596
// or 597, beyond the picture's 580 rows, so a clipped height has to be capped to the picture as
// well as to the window.
const cockpit_piece cockpit_pieces[COCKPIT_PIECES] = {
    {485, 0, 309, 226, 1},  {0, 442, 290, 154, 1},   {290, 226, 195, 370, 1},
    {990, 443, 290, 154, 1}, {794, 226, 196, 370, 1}, {485, 226, 309, 370, 0},
};

namespace {

constexpr int32_t QUIT_WIDTH = 248, QUIT_HEIGHT = 40;
constexpr const char* QUIT_FILE = "COCKPITS\\ENDMISS.640";
constexpr const char* PANORAMA_FILE = "COCKPITS\\A-1280.LBM";
constexpr const char* PALETTE_FILE = "COCKPITS\\COCKPITS.RGB";
constexpr int32_t FOCAL = 320, FACE = 640, WINDOW_W = 640, WINDOW_H = 480;
constexpr int32_t LOOK_LIMIT = 200;
constexpr int32_t LIGHTING_CAP = 0x1FFFFFFF;
constexpr int SCAN_F1 = 0x3B, SCAN_F2 = 0x3C, SCAN_F3 = 0x3D, SCAN_F4 = 0x3E;
constexpr int32_t KEY_PAD_1 = 0x4F, KEY_L = 0x26;
// A direction that meets no face is put this far out, well off the glass.
constexpr double FAR_EDGE = 16384.0;

// A: panel greys, B: the lit markings, C: frame greys, D and E: the display greens.
pal_effect* layers[5] = {};
const int32_t layer_range[5][2] = {{224, 16}, {240, 2}, {253, 3}, {208, 16}, {192, 16}};

int32_t light_level() {
    return view3d_params_cur.light_level;
}

int32_t saturate(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7fffffff;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// asin of a ratio in -1..1, through the library's table.
binary_angle asin_of(double ratio) {
    return fix_asin(saturate(std::clamp(ratio, -1.0, 1.0) * 2147483648.0));
}

int32_t wrap_panorama(int32_t v) {
    // The remainder keeps the sign, so a scroll of -900 gives a left edge of -580: the window
    // starts 580 columns left of the picture. The clipping depends on that negative value.
    return v % 2560;
}

void lighting_on() {
    vcockpit.lighting = 1;
    vcockpit.panel_light = std::min(light_level(), LIGHTING_CAP);
}
void lighting_off() {
    vcockpit.lighting = 0;
    vcockpit.panel_light = light_level();
}

// One look key acting on a velocity: toward its own sign, faster the faster it already goes.
void look_step(int32_t& v, int32_t count, int32_t sign) {
    // A reversal starts from rest: -50 with sign 1 and a count of 4 gives 1, not -37.
    if (v * sign < 0) v = 0;
    // A held key moves at least one step a frame, also when frames come faster than the
    // four-tick count the step is measured in.
    int32_t steps = std::max(count >> 2, 1);
    v += sign * steps * ((std::abs(v) >> 2) + 1);
}

void electric_flicker() {
    bool failed = failure_flags[0] & FAIL_ELECTRIC;
    int32_t since = global_time - electric_fail_time[0];
    if (failed && (since < 2000 || since > 120000)) {
        // Lighting the pilot has switched off stays dark through a failure. Once the flicker runs,
        // flicker_active keeps it going through the frames in which it has itself put the lighting
        // out.
        if (!vcockpit.lighting && !vcockpit.flicker_active) return;
        // A linear congruential step in unsigned arithmetic, where overflow wraps. Bits 16 to 30
        // are used because the low bits of such a sequence repeat quickly.
        vcockpit.seed = vcockpit.seed * 1103515245u + 12345u;
        if (((vcockpit.seed >> 16) & 0x7fff) % 3 == 0)
            lighting_on();
        else
            lighting_off();
        vcockpit.flicker_active = 1;
    } else if (vcockpit.flicker_active) {
        vcockpit.flicker_active = 0;
        // From 2000 to 120000 after the failure, or once the failure is cleared, the flicker ends
        // with the lighting on, whatever the last draw left.
        lighting_on();
    }
}

void free_quit_prompt() {
    if (quit_prompt_picture.pixels) mem_free(quit_prompt_picture.pixels, __FILE__, __LINE__);
    quit_prompt_picture = {};
}

}  // namespace

cockpit_picture cockpit_load_raw(const char* file, int32_t width, int32_t height) {
    int32_t size = 0;
    auto* pixels = static_cast<uint8_t*>(load_variable_file(file, &size, __FILE__, __LINE__));
    if (!pixels) return {};
    if (size != width * height) {
        mem_free(pixels, __FILE__, __LINE__);
        fatal_error("%s is not a %d x %d picture.", __FILE__, __LINE__, file, width, height);
        return {};
    }
    return {width, height, pixels};
}

void cockpit_set_quit_prompt(const cockpit_picture& picture) {
    // A failed load leaves the present picture in place. The new buffer must not be the one
    // already held, since that one is freed before the new one is stored.
    if (!picture.pixels) return;
    free_quit_prompt();
    quit_prompt_picture = picture;
}

namespace {

void destroy_panorama() {
    if (!cockpit_panorama) return;
    if (screen_current() == cockpit_panorama) screen_select(nullptr);
    screen_destroy(cockpit_panorama);
    cockpit_panorama = nullptr;
}

void create_panorama() {
    // A second set-up run replaces the picture, so one screen of the pool stands per flight.
    destroy_panorama();
    cockpit_panorama = screen_create(COCKPIT_PANORAMA_WIDTH, COCKPIT_PANORAMA_HEIGHT);
    if (!cockpit_panorama) return;
    // Colour 0 is what the see-through pieces skip, so the world shows through them wherever the
    // load leaves the panorama unwritten.
    std::fill_n(cockpit_panorama->pixels, COCKPIT_PANORAMA_WIDTH * COCKPIT_PANORAMA_HEIGHT, 0);
    int32_t w = 0, h = 0;
    if (!file_exists(PANORAMA_FILE) ||
        !load_picture_file(PANORAMA_FILE, &cockpit_panorama->pixels, COCKPIT_PANORAMA_WIDTH,
                           COCKPIT_PANORAMA_HEIGHT, 0, nullptr, &w, &h)) {
        fatal_error("%s is missing.", __FILE__, __LINE__, "A-1280.LBM");
        return;
    }
    if (w != COCKPIT_PANORAMA_WIDTH || h != COCKPIT_PANORAMA_HEIGHT)
        fatal_error("%s is not a %d x %d picture.", __FILE__, __LINE__, PANORAMA_FILE,
                    COCKPIT_PANORAMA_WIDTH, COCKPIT_PANORAMA_HEIGHT);
}

// Where a piece meets the window along one axis: the source start and the length shown.
void clip_axis(int32_t window, int32_t size, int32_t start, int32_t length, int32_t& src,
               int32_t& shown) {
    // The caller has already checked that the two overlap; without that the shown length could
    // come out negative. A 640 window at 600 over a piece at 485 of length 309 gives source 600,
    // shown 794 - 600 = 194. At 200, over a piece at 794 of length 196, it gives source 794, shown
    // 840 - 794 = 46.
    if (window > start) {
        src = window;
        shown = std::clamp(start + length - window, 0, size);
    } else {
        src = start;
        shown = length;
        if (start + length > window + size) shown = window + size - start;
    }
}

}  // namespace

void vcockpit_init() {
    vcockpit.panel_light = light_level();
    cockpit_set_quit_prompt(cockpit_load_raw(QUIT_FILE, QUIT_WIDTH, QUIT_HEIGHT));
    vcockpit.eye_offset = {0, 2000, 2250};
    vcockpit.centre_x = 0;
    vcockpit.centre_y = -117;
    vcockpit.scroll_x = vcockpit.scroll_y = 0;
    vcockpit.velocity_x = vcockpit.velocity_y = vcockpit.moved = 0;
    vcockpit.hud_x = 320;
    vcockpit.hud_y = 0;
    vcockpit_scroll_to_angles(0, 0, &vcockpit.eye_heading, &vcockpit.eye_pitch);
    vcockpit_clip_panel_pieces();
    vcockpit_load_palette();
    create_panorama();
}

void vcockpit_bind_keys() {
    key_add_handler(KEY_PAD_1, vcockpit_recentre);
    key_add_handler(KEY_L, vcockpit_toggle_lighting);
}

void vcockpit_look_around() {
    int32_t n[4] = {};  // F1, F4, F2, F3
    if (views_control_input.view_keys) views_control_input.view_keys(&n[0], &n[1], &n[2], &n[3]);
    auto acts = [&](int i, int scan) { return n[i] > 0 || key_is_down(scan); };
    int32_t& vx = vcockpit.velocity_x;
    int32_t& vy = vcockpit.velocity_y;
    // One key acts a frame, in the order F1, F4, F3, F2, and changes only its own axis. Going
    // straight from F3 to F1 therefore keeps the vertical speed, and the look drifts diagonally
    // until no key acts.
    if (acts(0, SCAN_F1)) {
        look_step(vx, n[0], -1);
        vcockpit.moved = 1;
    } else if (acts(1, SCAN_F4)) {
        look_step(vx, n[1], 1);
        vcockpit.moved = 1;
    } else if (acts(3, SCAN_F3)) {
        look_step(vy, n[3], 1);
        vcockpit.moved = 1;
    } else if (acts(2, SCAN_F2)) {
        look_step(vy, n[2], -1);
        vcockpit.moved = 1;
    } else {
        vx = vy = vcockpit.moved = 0;
    }
    vx = std::clamp(vx, -LOOK_LIMIT, LOOK_LIMIT);
    vy = std::clamp(vy, -LOOK_LIMIT, LOOK_LIMIT);
    if (view_mode != 0) return;
    int32_t& sx = vcockpit.scroll_x;
    int32_t& sy = vcockpit.scroll_y;
    // Adding 3840 keeps the sum positive, so the remainder is a true wrap into -1280..1279 before
    // the clamp: 900 + 200 gives 4940, remainder 2380, result 1100, held to 900.
    sx = std::clamp((sx + vx + 3840) % 2560 - 1280, -900, 900);
    sy = std::clamp(sy + vy, -640, 100);
    int32_t aside = std::abs(sx);
    if (aside > 118) {
        // Looking aside lowers the downward limit from 100 towards 61: at 218 columns aside t is
        // about -19.3, and the limit is 100 - 19 = 81.
        double t = std::max((aside - 118) * -0.1930693069306931, -39.0);
        sy = std::min(sy, 100 + static_cast<int32_t>(t));
    }
}

void vcockpit_scroll_to_angles(int32_t scroll_x, int32_t scroll_y, binary_angle* heading,
                               binary_angle* pitch) {
    double dx = static_cast<double>(scroll_x) - vcockpit.centre_x;
    double dy = static_cast<double>(scroll_y) - vcockpit.centre_y;
    // 2880 is a full turn plus half a face, so the centre falls in the middle of face 0. A dx of
    // 640 gives 3520: face 1, u = 0, heading 90 degrees.
    int64_t a = static_cast<int64_t>(dx) + 2880;
    if (a < 0) a += int64_t{2560} * (1 - a / 2560);
    int32_t face = static_cast<int32_t>((a / FACE) & 3);
    double u = static_cast<double>(a % FACE) - FOCAL;
    double f = FOCAL;
    *pitch = asin_of(-dy / std::sqrt(dy * dy + f * f));
    if (face == 0 || face == 2) {
        binary_angle h = asin_of(u / std::sqrt(u * u + dy * dy + f * f));
        *heading = face == 0 ? h : h + ANGLE_180;
        return;
    }
    // c is the angle from a side face's middle to its edge at this height, 45 degrees when dy is
    // 0. Spreading the turn evenly over u up to c makes the heading meet that of faces 0 and 2 at
    // the seam, where their formula gives 90 degrees less c.
    binary_angle c = ANGLE_90 - asin_of(f / std::sqrt(dy * dy + 2 * f * f));
    auto turn = static_cast<binary_angle>(saturate(static_cast<double>(c) * u / f));
    *heading = (face == 1 ? ANGLE_90 : ANGLE_270) + turn;
}

void vcockpit_update() {
    vcockpit_look_around();
    vcockpit_scroll_to_angles(vcockpit.scroll_x, vcockpit.scroll_y, &vcockpit.eye_heading,
                              &vcockpit.eye_pitch);
    vcockpit.hud_x = wrap_panorama(vcockpit.scroll_x + 320);
    vcockpit.hud_y = vcockpit.scroll_y;
    if (user_drone) {
        const viewpoint& a = user_drone->vp;
        matrix3 look;
        matrix_from_angles(vcockpit.eye_heading, vcockpit.eye_pitch, 0, look);
        matrix_multiply(look, a.m, vcockpit.eye.m);
        const vector3& o = vcockpit.eye_offset;
        // The offset turns with the aircraft's matrix, not with the look, so moving the head
        // changes the view direction but leaves the eye at its place in the cockpit.
        vcockpit.eye.x = a.x + fix_mul_sum3(o.x, a.m.m[0], o.y, a.m.m[3], o.z, a.m.m[6]);
        vcockpit.eye.y = a.y + fix_mul_sum3(o.x, a.m.m[1], o.y, a.m.m[4], o.z, a.m.m[7]);
        vcockpit.eye.z = a.z + fix_mul_sum3(o.x, a.m.m[2], o.y, a.m.m[5], o.z, a.m.m[8]);
    }
    electric_flicker();
}

int32_t vcockpit_recentre(int32_t) {
    if (view_mode != 0) return 0;
    vcockpit.scroll_x = vcockpit.centre_x;
    vcockpit.scroll_y = vcockpit.centre_y + 117;
    // The scroll changed without setting moved, so cockpit_draw_frame would go on using the old
    // pieces unless they were clipped here.
    screen_reset_clip();
    vcockpit_clip_panel_pieces();
    return 1;
}

int32_t vcockpit_toggle_lighting(int32_t) {
    sound_play_click();
    if (vcockpit.lighting)
        lighting_off();
    else
        lighting_on();
    return 1;
}

void vcockpit_clip_panel_pieces() {
    int32_t left = wrap_panorama(vcockpit.scroll_x + 320);
    int32_t top = vcockpit.scroll_y;
    vcockpit.clipped_count = 0;
    for (const cockpit_piece& p : cockpit_pieces) {
        // Edges are half open. At rest the window covers columns 320..959: the piece at 0..289 is
        // dropped, and the one at 290..484 keeps its last 165 columns.
        if (!(left + WINDOW_W > p.x && left < p.x + p.width && top + WINDOW_H > p.y &&
              top < p.y + p.height))
            continue;
        cockpit_piece c{0, 0, 0, 0, p.see_through};
        clip_axis(left, WINDOW_W, p.x, p.width, c.x, c.width);
        clip_axis(top, WINDOW_H, p.y, p.height, c.y, c.height);
        // Never past the picture itself, whatever the window shows.
        c.width = std::min(c.width, COCKPIT_PANORAMA_WIDTH - c.x);
        c.height = std::min(c.height, COCKPIT_PANORAMA_HEIGHT - c.y);
        if (c.width <= 0 || c.height <= 0) continue;
        vcockpit.clipped[vcockpit.clipped_count++] = c;
    }
}

int32_t vcockpit_layer_level(int32_t layer) {
    int32_t light = layer == 1 ? vcockpit.panel_light : light_level();
    return fix_mul(light, 0x60000000);
}

void cockpit_draw_frame() {
    // Only the first three layers are set, and before the view is looked at, so the panel colours
    // follow the light in the other views too.
    for (int32_t i = 0; i < 3; i++)
        if (layers[i]) pal_effect_set_level(layers[i], vcockpit_layer_level(i), 0);
    if (view_mode > 11 || view_mode < 0) {
        fatal_error("Unknown view mode.", "source\\avionics\\vcockpit", __LINE__);
        return;
    }
    if (view_mode == 3) {
        screen_reset_clip();
        if (vcockpit.moved) vcockpit_clip_panel_pieces();
        return;
    }
    if (view_mode != 0) return;
    screen_reset_clip();
    if (vcockpit.moved) vcockpit_clip_panel_pieces();
    // Called before the panel is copied, so the opaque pieces end up over whatever it draws inside
    // their area.
    hud_draw();
    if (!cockpit_panorama) return;
    int32_t left = wrap_panorama(vcockpit.scroll_x + 320);
    for (int32_t i = 0; i < vcockpit.clipped_count; i++) {
        const cockpit_piece& c = vcockpit.clipped[i];
        gfx_rect to{c.x - left, c.y - vcockpit.scroll_y, c.width, c.height};
        // The screen may be smaller than the window in a test; never draw past it.
        if (to.x < 0 || to.y < 0 || to.x + to.width > scr.width || to.y + to.height > scr.height)
            continue;
        const uint8_t* from =
            cockpit_panorama->pixels + static_cast<size_t>(c.y) * COCKPIT_PANORAMA_WIDTH + c.x;
        if (c.see_through)
            gfx_put_block_transparent(to, from, COCKPIT_PANORAMA_WIDTH - c.width);
        else
            gfx_put_block(to, from, COCKPIT_PANORAMA_WIDTH - c.width);
    }
}

void vcockpit_direction_to_screen(const vector3& direction, int32_t* out_x, int32_t* out_y) {
    vector3 v;
    matrix_mul_vector(vcockpit.eye.m, direction, v);
    vector_normalise(v);
    binary_angle h = 0, p = 0;
    vector_heading_pitch(v, &h, &p);
    auto heading = static_cast<int32_t>(h);
    double x = v.x, y = v.y, z = v.z, f = FOCAL;
    // The ratio of two components, far out when the one divided by is 0.
    auto ratio = [](double a, double b) {
        if (b == 0) return a == 0 ? 0.0 : (a > 0 ? FAR_EDGE : -FAR_EDGE) / FOCAL;
        // Limits each ratio to 16384 / 320 = 51.2, so the products below stay within 16384 of a
        // face's middle.
        return std::clamp(a / b, -FAR_EDGE / FOCAL, FAR_EDGE / FOCAL);
    };
    constexpr int32_t D45 = 0x20000000, D135 = 0x60000000;
    double sx, sy;
    // Neighbouring faces agree at their seams: at 45 degrees to the right x equals y, and the
    // front face gives 320 while the right face gives -320 + 640 = 320. Headings of exactly 45 and
    // 135 degrees, either side, belong to the side faces.
    if (heading > -D45 && heading < D45) {
        sx = f * ratio(x, y);
        sy = -f * ratio(z, y);
    } else if (heading >= D45 && heading <= D135) {
        sx = -f * ratio(y, x) + FACE;
        sy = -f * ratio(z, x);
    } else if (heading >= -D135 && heading <= -D45) {
        sx = -f * ratio(y, x) - FACE;
        sy = -f * ratio(z, -x);
    } else {
        sx = f * ratio(x, y) + (heading > 0 ? 2 * FACE : -2 * FACE);
        sy = -f * ratio(z, -y);
    }
    *out_x = saturate(sx) + vcockpit.scroll_x;
    *out_y = saturate(sy) + vcockpit.scroll_y;
}

namespace {
void forget_layers() {
    // Only the pointers are dropped. After a palette reset the next vcockpit_load_palette sees
    // empty places and creates the layers anew.
    for (pal_effect*& layer : layers) layer = nullptr;
}
}  // namespace

void vcockpit_load_palette() {
    pal_add_reset_listener(forget_layers);
    uint8_t rgb[768];
    if (load_file_exact(PALETTE_FILE, rgb, sizeof rgb, __FILE__, __LINE__))
        pal_set_colours(rgb + 224 * 3, 224, 32, 0);
    for (int32_t i = 0; i < 5; i++)
        if (!layers[i])
            layers[i] = pal_effect_create(0, 0, layer_range[i][0], layer_range[i][1], 0, 0, 0, 0);
}

void vcockpit_shutdown() {
    for (pal_effect*& layer : layers) {
        if (layer) pal_effect_destroy(layer);
        layer = nullptr;
    }
    comms_shutdown();
    cockpit_free_pictures();
    destroy_panorama();
    free_quit_prompt();
    vcockpit.lighting = 0;
}
