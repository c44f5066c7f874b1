// The cockpit's instruments, drawn each frame onto the panorama in the cockpit view; the
// previous screen and the world's viewport come back afterwards. Every strip and drum index is
// kept within its picture, whatever the flight values are.
#include "game/avionics/instruments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/comms.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"

// Fills three needle tables once, then each frame turns the cockpit's flight values into angles,
// strip rows and lamp states and paints them onto the panorama. instruments_init must run before
// the first draw, as the tables start at zero. Small functions map a value to a heading or a row,
// and shared helpers draw needles, rolling drums and lamps from the results. The panorama keeps
// its pixels between frames, so a lamp is repainted just when its state changes. The stall sound,
// the low-altitude timer and the angle-of-attack lamp are remembered between frames so that
// changes can be told.
uint32_t rpm_needle_table[101];
uint32_t airspeed_needle_table[851];
uint32_t ftit_needle_table[1101];

namespace {

constexpr int32_t WORLD = 0x100000;
constexpr uint8_t NEEDLE = 0xF1, NEEDLE_B = 0xF9, INDEX_LINE = 0xF0, TAPE_ROWS = 39;
// The product is formed in 64 bits because 2^32 does not fit 32: 10 degrees gives 119304647. The
// degrees must not be negative.
constexpr uint32_t angle_of(int64_t degrees) {
    return static_cast<uint32_t>(static_cast<uint64_t>(degrees) * 0x100000000ull / 360);
}
double degrees_of(binary_angle a) {
    return static_cast<int32_t>(a) * (360.0 / 4294967296.0);
}
constexpr int32_t FT = 256;
constexpr int32_t SPEECH_ALT_LOW = 197;

bool stall_playing = false;
int32_t alt_low_time = 0;
int32_t ecm_number = -1;
uint32_t panel_seed = 0;
int32_t aoa_lit = 0;
int32_t lamp_draws = 0;
// The threat scope's face as the panorama showed it, put back before each draw.
uint8_t scope_face[64 * 64];
bool scope_saved = false;

uint32_t scaled(uint32_t i, uint32_t mul, uint32_t div) {
    return static_cast<uint32_t>(static_cast<uint64_t>(i) * mul / div);
}

uint32_t pattern(uint8_t colour) {
    return 0x01010101u * colour;
}

// A lamp's cell goes on see-through: a round lamp's corners keep the panel, rather than opening
// a hole in it onto the world.
void lamp_set(int32_t n, bool lit) {
    cockpit_instrument& l = cockpit_lamps[n];
    // Bit 0 of flags records what the panorama shows, so an unchanged lamp is not drawn again.
    // Whoever repaints the panorama beneath it must make that bit agree.
    if (!l.lit || ((l.flags & 1) != 0) == lit) return;
    gfx_put_block_transparent({l.x, l.y, l.width, l.height}, lit ? l.lit : l.dark, 0);
    l.flags = static_cast<uint8_t>((l.flags & ~1) | (lit ? 1 : 0));
    lamp_draws++;
}

void put(const cockpit_dial& d) {
    if (d.pixels) gfx_put_block({d.x, d.y, d.width, d.height}, d.pixels, 0);
}
void put_see_through(const cockpit_dial& d) {
    if (d.pixels) gfx_put_block_transparent({d.x, d.y, d.width, d.height}, d.pixels, 0);
}
void add_shade(const cockpit_dial& d, uint8_t skip, int32_t x, int32_t y) {
    if (!d.pixels) return;
    sprite s{d.width, d.height, 0, 0, d.pixels};
    gfx_blit_shade(skip, {x, y}, &s);
}

// A 2D window over a picture's rectangle, world -WORLD..WORLD, centred on (0, 0).
void window_over(const cockpit_dial& d) {
    view2d_set_window(d.x, d.y, d.width, d.height, -WORLD, -WORLD, WORLD, WORLD);
    view2d_set_pivot(0, 0);
    view2d_set_origin(0, 0);
    view2d_set_heading(0);
}

// A needle dial: face, needle from the centre turned by the heading, hub on top.
void needle_dial(const cockpit_dial& face, const cockpit_dial& hub, binary_angle heading,
                 int32_t length = 0xC0000, uint8_t colour = NEEDLE, bool draw_face = true) {
    if (!face.pixels) return;
    if (draw_face) put(face);
    window_over(face);
    // Positive headings turn the line anticlockwise, so clockwise dial angles arrive here negated.
    // The heading goes back to 0 afterwards so that it does not turn later lines.
    view2d_set_heading(heading);
    view2d_draw_line(0, 0, 0, length, colour);
    view2d_set_heading(0);
    put_see_through(hub);
}

// A drum or tape window: `rows` rows of the strip from row `top` drawn at (x, y). A drum's strip
// repeats every `cycle` rows (ten digits), so any start wraps into it; a tape's start is clamped.
void strip_window(const cockpit_dial& strip, int32_t x, int32_t y, int32_t top, int32_t rows,
                  int32_t cycle) {
    if (!strip.pixels || strip.width <= 0 || rows <= 0) return;
    for (int32_t r = 0; r < rows; r++) {
        int32_t row = top + r;
        if (cycle > 0) {
            // The remainder keeps its sign, so a start above the strip needs the cycle added: with
            // 110 rows, row -6 becomes 104, the foot of digit 9 shown above digit 0.
            row %= cycle;
            if (row < 0) row += cycle;
        }
        if (row < 0 || row >= strip.height) continue;
        gfx_put_block({x, y + r, strip.width, 1},
                      strip.pixels + static_cast<size_t>(row) * strip.width, 0);
    }
}

// Digit d (reduced into 0..9) of a strip with `cell` rows a digit, rolled on by roll/cell.
void drum(const cockpit_dial& strip, int32_t x, int32_t y, int32_t cell, int32_t digit,
          int32_t roll = 0, int32_t window = 0, int32_t above = 0) {
    digit %= 10;
    if (digit < 0) digit += 10;
    // Starting some rows earlier and drawing as much higher leaves the digit itself at y, with
    // parts of its neighbours around it.
    strip_window(strip, x, y - above, digit * cell + roll - above, window ? window : cell,
                 10 * cell);
}

// A remainder that is never negative: -4 modulo 36 is 32.
int32_t pos_mod(int64_t v, int64_t m) {
    int64_t r = v % m;
    return static_cast<int32_t>(r < 0 ? r + m : r);
}

void attitude_director() {
    const cockpit_dial& b = cockpit_dials.hoz_bezel;
    if (!b.pixels || !flight_model.vp) return;
    horizon_draw_view_marker(b.x, b.y, b.width, b.height, *flight_model.vp, pattern(0xE6),
                             pattern(0xE2));
    add_shade(cockpit_dials.hoz_shade, 0, cockpit_dials.hoz_shade.x, cockpit_dials.hoz_shade.y);
    window_over(b);
    constexpr int32_t SPAN = 0xCCCCC, OFFSET = 0x28F5;
    // A set flag parks the bar at the left end, 0.8 of the half width. Otherwise the deviation
    // scales onto the same span: 2^30 lands at 0.4.
    int64_t lx = ils_localiser_flag
                     ? -SPAN
                     : std::clamp<int64_t>(int64_t{cockpit_data.ils_localiser} * SPAN >> 31,
                                           -SPAN, SPAN);
    // The bars' cross sits 0.01 low, hence OFFSET: the limits are -SPAN - OFFSET and SPAN -
    // OFFSET, and a flagged bar rests on the lower one.
    int64_t gy = ils_glideslope_flag
                     ? -0xCF5C1
                     : std::clamp<int64_t>((int64_t{cockpit_data.ils_glideslope} * SPAN >> 31) -
                                               OFFSET,
                                           -0xCF5C1, 0xCA3D7);
    view2d_draw_line(static_cast<int32_t>(lx), -SPAN - OFFSET, static_cast<int32_t>(lx),
                     SPAN - OFFSET, NEEDLE);
    view2d_draw_line(-SPAN, static_cast<int32_t>(gy), SPAN, static_cast<int32_t>(gy), NEEDLE);
    put_see_through(b);
}

void threat_panel() {
    const cockpit_dial& d = cockpit_dials.threat_display;
    // On this failure the panel shows the stored picture with all six lamps out, and the ECM part
    // below is not reached.
    if (failure_flags[0] & FAIL_THREAT_WARN) {
        put(d);
        for (int32_t k = 0; k < 6; k++) lamp_set(LAMP_THREAT_FIRST + k, false);
        return;
    }
    // The face must fit the 64 x 64 buffer; a larger scope is not drawn.
    if (d.pixels && d.width * d.height <= static_cast<int32_t>(sizeof scope_face)) {
        // Copied once, before the first threat_draw marks it; putting it back each frame wipes the
        // previous symbols.
        if (!scope_saved) {
            gfx_get_block({d.x, d.y, d.width, d.height}, scope_face, 0);
            scope_saved = true;
        }
        gfx_put_block({d.x, d.y, d.width, d.height}, scope_face, 0);
        window_over(d);
        threat_draw();
    }
    for (int32_t k = 0; k < 6; k++) lamp_set(LAMP_THREAT_FIRST + k, emitter_flags & (1u << k));
    if (failure_flags[1] & FAIL1_ECM) {
        if (ecm_number < 0) {
            panel_seed = static_cast<uint32_t>(global_time) * 1103515245u + 12345u;
            // A number from 0 to 99, drawn once and held until instruments_init. With any of the
            // 71 values up to 70, radar_ecm_reset is called whenever automatic ECM is found on.
            ecm_number = static_cast<int32_t>(((panel_seed >> 16) & 0x7fff) % 100);
        }
        if (ecm_number <= 70 && (emitter_flags & EMIT_AUTO_ECM)) radar_ecm_reset();
    }
}

void aoa_indexer() {
    static const char* const TEXTS[3] = {"AOA TOO LOW", "AOA OK", "AOA TOO HIGH"};
    int32_t want = instruments_aoa_lamp();
    // Lamps and comms texts are touched only when the wanted lamp changes; 0 means none. The old
    // lamp goes out before the new one lights, and the other two texts are withdrawn.
    if (want != aoa_lit) {
        if (aoa_lit) lamp_set(aoa_lit, false);
        if (want) {
            int32_t k = want == LAMP_AOA_LOW ? 0 : want == LAMP_AOA_OK ? 1 : 2;
            for (int32_t j = 0; j < 3; j++)
                if (j != k) comms_remove_persistent(TEXTS[j]);
            comms_add_persistent(TEXTS[k], 2);
            lamp_set(want, true);
        } else {
            for (const char* t : TEXTS) comms_remove_persistent(t);
        }
        aoa_lit = want;
    }
    const cockpit_dial& t = cockpit_dials.aoa_indexer;
    if (!t.pixels) return;
    strip_window(t, t.x, t.y, instruments_aoa_row(cockpit_data.angle_of_attack, t.height),
                 TAPE_ROWS, 0);
    gfx_hline_clipped(t.x, t.x + t.width - 1, t.y + 18, INDEX_LINE);
}

void fuel_totaliser() {
    const cockpit_dial& s = cockpit_dials.fuel_digits;
    int32_t v = std::max(0, cockpit_data.fuel_total_by_10);
    // Digits go from the right, 11 pixels apart: 1234 gives 4, 3, 2, 1, 0. The third drum has a
    // 22-row window, showing 6 rows above its digit and 5 below.
    for (int32_t k = 0; k < 5; k++, v /= 10) {
        int32_t x = s.x - 11 * k;
        if (k == 2)
            drum(s, x, s.y, 11, v % 10, 0, 22, 6);
        else
            drum(s, x, s.y, 11, v % 10);
    }
    const cockpit_dial& sh = cockpit_dials.fuel_digit_shade;
    add_shade(sh, 0, sh.x, sh.y);
}

void fuel_dial() {
    const cockpit_dial& f = cockpit_dials.fuel_dial;
    needle_dial(f, cockpit_dials.fuel_hub, instruments_fuel_heading(cockpit_data.fuel_needle_a));
    // The second needle, shorter, over the same face; the hub again on top.
    needle_dial(f, cockpit_dials.fuel_hub, instruments_fuel_heading(cockpit_data.fuel_needle_b),
                0x99999, NEEDLE_B, false);
}

void altimeter() {
    int32_t alt = std::max(0, cockpit_data.altitude);
    needle_dial(cockpit_dials.alt_dial, cockpit_dial{}, instruments_altimeter_heading(alt));
    const cockpit_dial& s = cockpit_dials.alt_digits;
    int32_t feet = alt / FT;
    int32_t within = pos_mod(alt, 100 * FT);  // 1/256 ft into the current 100 ft
    // Rolls 0 to 6 rows of a 7-row digit: 50 ft into the hundred gives 12800 x 7 / 25600 = 3.
    int32_t roll = static_cast<int32_t>(int64_t{within} * 7 / (100 * FT));
    int32_t hundreds = feet / 100 % 10, thousands = feet / 1000 % 10;
    drum(s, s.x, s.y, 7, hundreds, roll);
    // A drum turns only while the ones to its right show 9: at 9950 ft all three roll by 3, at
    // 8950 ft the ten-thousands stands still.
    int32_t roll2 = hundreds == 9 ? roll : 0;
    drum(s, s.x - 6, s.y, 7, thousands, roll2);
    drum(s, s.x - 12, s.y, 7, feet / 10000 % 10, thousands == 9 ? roll2 : 0);
    const cockpit_dial& sh = cockpit_dials.alt_digit_shade;
    add_shade(sh, 0, sh.x, sh.y);
}

void alt_low() {
    const waypoint* w = user_drone ? user_drone->current_waypoint : nullptr;
    // 200 ft when the current waypoint is higher than that; otherwise, or without a waypoint, 100
    // ft.
    int32_t threshold = (w && w->height > 200 * FT) ? 200 * FT : 100 * FT;
    bool was = warning_flags & WARN_LOW_ALTITUDE;
    bool low = cockpit_data.height_above_ground < threshold;
    // The warning flag holds the last frame's state. The timer restarts on either change and after
    // each spoken warning, so speech waits for more than 1000 units of staying low.
    if (low != was) {
        alt_low_time = global_time;
        if (low)
            warning_flags |= WARN_LOW_ALTITUDE;
        else
            warning_flags &= ~WARN_LOW_ALTITUDE;
    }
    lamp_set(LAMP_ALT_LOW, low);
    bool gear_up = !cockpit_data.gear_down[0];
    if (low && gear_up && cockpit_data.climb_rate < 0 && global_time - alt_low_time > 1000) {
        sound_play_speech(SPEECH_ALT_LOW);
        alt_low_time = global_time;
    }
}

void vertical_speed() {
    const cockpit_dial& t = cockpit_dials.vvi;
    if (!t.pixels) return;
    strip_window(t, t.x, t.y, instruments_vvi_row(cockpit_data.climb_rate / FT, t.height),
                 TAPE_ROWS, 0);
    gfx_hline_clipped(t.x, t.x + t.width - 1, t.y + 19, INDEX_LINE);
}

void airspeed() {
    needle_dial(cockpit_dials.air_dial, cockpit_dials.air_hub,
                instruments_airspeed_heading(cockpit_data.airspeed));
    const cockpit_dial& s = cockpit_dials.air_digits;
    double r = cockpit_data.speed_ratio * 100.0;
    // lround has no defined result for infinity or NaN, so those show 0. A ratio of 0.97 gives 97:
    // the right drum shows 9 rolled by 4 rows, and the left one rolls with it.
    int32_t v = std::isfinite(r) ? static_cast<int32_t>(std::clamp(std::lround(r), 0L, 99999L)) : 0;
    int32_t right = v % 100 / 10, roll = v % 10 * 7 / 10;
    drum(s, s.x, s.y, 7, right, roll);
    drum(s, s.x - 6, s.y, 7, v % 1000 / 100, right == 9 ? roll : 0);
    const cockpit_dial& sh = cockpit_dials.air_digit_shade;
    add_shade(sh, 0, sh.x, sh.y);
    bool stall = instruments_stall_condition();
    // Started and stopped on a change alone, so that the sound is not begun again each frame.
    if (stall && !stall_playing) sound_stall_warning();
    if (!stall && stall_playing) sound_stop_stall_warning();
    stall_playing = stall;
}

// The glyph's top-left corner for a point of the current 2D window.
void window_point_to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    view2d_point p = view2d_transform(x, y);
    view2d_window_to_screen(p.x, p.y, sx, sy);
}

void compass() {
    const cockpit_dial& b = cockpit_dials.compass_bezel;
    if (!b.pixels) return;
    gfx_fill_rect_dither(pattern(0xE0), {b.x, b.y, b.width, b.height});
    view2d_set_window(942, 540, 39, 17, -WORLD, 0, WORLD, 2 * WORLD);
    view2d_set_pivot(0, 0);
    view2d_set_origin(0, 0);
    view2d_set_heading(0);
    view2d_clear(pattern(0xE0));
    constexpr int32_t STEP = 0x547AE;
    uint32_t h = static_cast<uint32_t>(cockpit_data.heading);
    uint32_t ten = angle_of(10);
    // At 45 degrees base is 0 and x starts at -4.5 steps, so the mark for 40 stands half a step
    // left of centre and the one for 50 half a step right.
    int32_t base = static_cast<int32_t>(h / ten) - 4;
    int32_t x = -4 * STEP - static_cast<int32_t>(int64_t{h % ten} * STEP / ten);
    font_select(&font_5x9);
    for (int32_t k = 0; k < 9; k++, x += STEP) {
        // Wraps across north: at heading 0 the first mark is -4, which becomes 32, the mark for
        // 320 degrees.
        int32_t m = pos_mod(base + k, 36);
        view2d_draw_line(x, 0x4CCCC, x, 0x66665, INDEX_LINE);
        if (m % 3) continue;
        char text[4];
        if (m == 0 || m == 9 || m == 18 || m == 27) {
            text[0] = "NESW"[m / 9];
            text[1] = 0;
        } else {
            text[0] = static_cast<char>('0' + m / 10);
            text[1] = static_cast<char>('0' + m % 10);
            text[2] = 0;
            if (m < 10) text[0] = text[1], text[1] = 0;
        }
        int32_t sx, sy;
        window_point_to_screen(x, 0x4CCCC, &sx, &sy);
        text_cursor.x = sx - (text[1] ? 5 : 2);
        text_cursor.y = sy - 9;
        text_cursor.colour = INDEX_LINE;
        font_draw_string(text);
    }
    screen_reset_clip();
    put_see_through(b);
    add_shade(cockpit_dials.compass_shade, 0xE0, 942, 540);
}

void obstacle() {
    static bool collision_was = false;
    bool collision = warning_flags & WARN_GROUND_COLLISION;
    // This failure keeps the lamp lit. Otherwise the lamp follows changes of the collision
    // warning, and only its onset raises WARN_ANY_FAILURE, so that flag can be cleared while the
    // collision warning lasts.
    if (failure_flags[3] & FAIL3_TF) {
        lamp_set(LAMP_OBSTACLE, true);
    } else if (collision != collision_was) {
        lamp_set(LAMP_OBSTACLE, collision);
        if (collision) warning_flags |= WARN_ANY_FAILURE;
    }
    collision_was = collision;
}

void hsi() {
    const cockpit_dial& b = cockpit_dials.hsi_bezel;
    if (!b.pixels) return;
    gfx_fill_rect_dither(pattern(0xE0), {b.x, b.y, b.width, b.height});
    window_over(b);
    binary_angle H = cockpit_data.heading, B = cockpit_data.waypoint_bearing;
    int32_t cx = b.x + b.width / 2 + 1, cy = b.y + b.height / 2;
    const cockpit_dial& labels = cockpit_dials.hsi_labels;
    for (uint32_t i = 0; i < 12; i++) {
        // Angle clockwise from the top: at heading 90 the mark for 90 gives 0.
        binary_angle a = angle_of(i * 30) - H;
        view2d_set_heading(0u - a);
        view2d_draw_line(0, 0xE6666, 0, WORLD, NEEDLE);
        for (int32_t s = 1; s <= 2; s++) {
            view2d_set_heading(0u - (a + angle_of(10 * s)));
            view2d_draw_line(0, 0xF851E, 0, WORLD, NEEDLE);
        }
        if (labels.pixels && labels.width >= 7 && labels.height >= 60) {
            // Labels stay upright, 16 pixels from the centre. The cosine is subtracted because
            // screen rows grow downwards, and 4 and 3 centre the cell.
            int32_t lx = cx + static_cast<int32_t>(std::lround(16.0 * fix_sin(a) / 2147483648.0)) - 4;
            int32_t ly = cy - static_cast<int32_t>(std::lround(16.0 * fix_cos(a) / 2147483648.0)) - 3;
            gfx_put_block_transparent({lx, ly, 7, 5},
                                      labels.pixels + static_cast<size_t>(i) * 5 * labels.width,
                                      labels.width - 7);
        }
    }
    view2d_set_heading(0);
    screen_reset_clip();
    put_see_through(b);
    window_over(b);
    // The negative of the relative bearing B - H, so the needle leans right for a waypoint on the
    // right.
    view2d_set_heading(static_cast<uint32_t>(H - B));
    view2d_draw_line(0, 0, 0, 0xC0000, NEEDLE);
    view2d_set_heading(0);
    screen_reset_clip();
    const cockpit_dial& d = cockpit_dials.hsi_digits;
    // The bearing relative to the nose, floored: half a degree to the left is -1 and shows as 359.
    auto deg = static_cast<int32_t>(std::floor(degrees_of(B - H)));
    if (deg < 0) deg += 360;
    // 1555456 is 6076 ft in 1/256 ft, one nautical mile. Beyond 999 the three drums show the last
    // three digits.
    int32_t nm = std::max(0, cockpit_data.waypoint_distance / 1555456);
    int32_t y = b.y - 2;
    for (int32_t k = 0, v = deg; k < 3; k++, v /= 10) drum(d, b.x + 55 - 4 * k, y, 7, v % 10);
    for (int32_t k = 0, v = nm; k < 3; k++, v /= 10) drum(d, b.x - 4 * k, y, 7, v % 10);
}

void acceleration_indicator() {
    // 1 shows nothing. Other values are held to 0..99, so the text takes at most 4 of its 8 bytes.
    if (acceleration == 1) return;
    char text[8];
    int32_t a = std::clamp(acceleration, 0, 99);
    text[0] = 'x';
    int32_t n = 1;
    if (a >= 10) text[n++] = static_cast<char>('0' + a / 10);
    text[n++] = static_cast<char>('0' + a % 10);
    text[n] = 0;
    font_select(scr.width == 640 ? &font_5x9 : &font_3x5);
    int32_t w = font_string_width(text), h = font_height();
    gfx_fill_rect_clipped(14, 14, 17 + w, 17 + h, 0);
    gfx_fill_rect_clipped(15, 15, 16 + w, 16 + h, pattern(1));
    text_cursor.x = 16;
    text_cursor.y = 16;
    text_cursor.colour = 0;
    font_draw_string(text);
}

}  // namespace

void instruments_init() {
    // Angles clockwise from zero: 0 to 59 percent take 119 degrees, 60 to 99 start at 120 with
    // nearly 5 degrees each, and 100 stands at 320. So 80 percent lies at about 219.5.
    for (uint32_t i = 0; i < 60; i++) rpm_needle_table[i] = scaled(i, 0x549F49F4, 59);
    for (uint32_t c = 0; c < 40; c++)
        rpm_needle_table[60 + c] = scaled(c, 0x8D82D82D, 40) + 0x55555555u;
    rpm_needle_table[100] = 0xE38E38E4;
    for (uint32_t i = 0; i < 100; i++) {
        // The scale is uneven: 100 knots stand at 45 degrees, 200 at 135, 300 at 188, 400 at 230
        // and 850 at 350. The subtracted constants are such starts written as negative angles.
        airspeed_needle_table[i] = scaled(i, 0x1F49F49F, 99);
        airspeed_needle_table[100 + i] = scaled(i, 0x40000000, 99) + 0x20000000u;
        airspeed_needle_table[200 + i] = scaled(i, 0x25B05B06, 99) + 0x60000000u;
        airspeed_needle_table[300 + i] = scaled(i, 0x1DDDDDDD, 99) - 0x7A4FA4FAu;
    }
    for (uint32_t c = 0; c < 450; c++)
        airspeed_needle_table[400 + c] = scaled(c, 0x549F49F4, 449) - 0x5C71C71Du;
    airspeed_needle_table[850] = 0xF8E38E39;
    for (uint32_t i = 0; i < 700; i++) ftit_needle_table[i] = scaled(i, 0x4E38E38E, 699);
    for (uint32_t c = 0; c < 200; c++) {
        ftit_needle_table[700 + c] = scaled(c, 0x58E38E39, 199) + 0x4E38E38Eu;
        // These entries are stored half a turn short: 900 holds about 68 degrees for 248, between
        // 235 at 899 and 310 at 1100. instruments_ftit_heading makes it up with its other base, so
        // both must change together.
        ftit_needle_table[900 + c] = scaled(700 + c, 0x271C71C8, 199) - 0x58E38E39u;
    }
    ftit_needle_table[1100] = 0xDC71C71C;
    ecm_number = -1;
    aoa_lit = 0;
    lamp_draws = 0;
    scope_saved = false;
    alt_low_time = 0;
    // Stopped before the flag is cleared, or no later frame would know that it has to be stopped.
    if (stall_playing) sound_stop_stall_warning();
    stall_playing = false;
}

binary_angle instruments_rpm_heading(int32_t percent) {
    return static_cast<binary_angle>(0u - rpm_needle_table[std::clamp(percent, 0, 100)]);
}
binary_angle instruments_airspeed_heading(int32_t knots) {
    return static_cast<binary_angle>(0u - airspeed_needle_table[std::clamp(knots, 0, 850)]);
}
binary_angle instruments_ftit_heading(int32_t degrees) {
    int32_t d = std::clamp(degrees, 0, 1100);
    uint32_t base = d >= 900 && d <= 1099 ? 0x40000000u : 0xC0000000u;
    return static_cast<binary_angle>(base - ftit_needle_table[d]);
}
binary_angle instruments_fuel_heading(int32_t pounds) {
    int32_t v = std::clamp(pounds, 0, 7500);
    if (v == 7500) return static_cast<binary_angle>(0xA5B05B06u);
    // Runs from 127 degrees on one side of the top to 127 on the other: 0 gives +127, 3750 exactly
    // 0, and 7500 the -127 returned above.
    return static_cast<binary_angle>(0x5A4FA4FAu - scaled(static_cast<uint32_t>(v), 0xB49F49F5, 7500));
}
binary_angle instruments_altimeter_heading(int32_t altitude) {
    // One turn for 1000 ft: 1250 ft leaves 250 ft, a quarter turn.
    uint32_t within = static_cast<uint32_t>(pos_mod(std::max(0, altitude), 1000 * FT));
    return static_cast<binary_angle>(0u - scaled(within, 0xFFFFFFFF, 1000 * FT));
}
binary_angle instruments_nozzle_heading(int32_t percent) {
    int32_t v = std::max(0, percent);
    if (v >= 100) return static_cast<binary_angle>(0u - 0xE71C71C7u);
    // 30 degrees at 0 and 3 more for each percent, so 50 gives 180.
    return static_cast<binary_angle>(0u - (angle_of(30) + scaled(static_cast<uint32_t>(v), 0xD5555555, 100)));
}

int32_t instruments_vvi_row(int32_t climb, int32_t strip_rows) {
    // One row for 50 ft of climb: 0 gives row 105, 1000 gives 85. Below, the upper limit is kept
    // from going negative, since clamp needs its limits in order even for a strip shorter than the
    // window.
    int32_t row = 105 - std::clamp(climb, -6000, 6000) / 50;
    return std::clamp(row, 0, std::max(0, strip_rows - TAPE_ROWS));
}

int32_t instruments_aoa_row(binary_angle aoa, int32_t strip_rows) {
    double deg = std::clamp(degrees_of(aoa), -5.25, 32.25);
    // Three rows a degree: 13 degrees gives 95 - 39 = 56.
    int32_t row = static_cast<int32_t>(std::floor(95.0 - 3.0 * deg));
    return std::clamp(row, 0, std::max(0, strip_rows - TAPE_ROWS));
}

bool instruments_stall_condition() {
    const cockpit_record& c = cockpit_data;
    double aoa = degrees_of(c.angle_of_attack);
    bool gear = c.gear_down[0] != 0;
    // The first of three separate cases; each is enough alone. The last takes a nose 45 degrees or
    // more up or down, with a speed limit that rises with pitch: 100 still counts at 45 degrees,
    // 200 at 90.
    if (aoa > 15.0 && gear && c.indicated_speed < 120 && c.climb_rate < 0) return true;
    if (c.indicated_speed < 100 && c.height_above_ground > 5 * FT) return true;
    auto pitch = static_cast<int32_t>(std::fabs(std::trunc(degrees_of(c.pitch))));
    return pitch > 44 && c.indicated_speed < pitch * 2.2222222 + 1;
}

int32_t instruments_aoa_lamp() {
    const cockpit_record& c = cockpit_data;
    auto a = static_cast<int32_t>(c.angle_of_attack);
    // No lamp with the gear up or outside 9 to 17 degrees. Inside, 10 is low, 13 is OK and 15 is
    // high.
    if (!c.gear_down[0] || a < 0x6666666 || a > 0xC16C16C) return 0;
    double deg = degrees_of(c.angle_of_attack);
    if (deg < 12.25) return LAMP_AOA_LOW;
    if (deg <= 14.25) return LAMP_AOA_OK;
    return LAMP_AOA_HIGH;
}

int32_t instruments_ecm_number() {
    return ecm_number;
}
int32_t instruments_lamp_draws() {
    return lamp_draws;
}

void avionics_draw_instruments() {
    if (view_mode > 12 || view_mode < 0) {
        fatal_error("Unknown view mode.", __FILE__, __LINE__);
        return;
    }
    if (view_mode == 0 && cockpit_panorama) {
        // The current screen and the 2D window are shared state, so both are saved before the
        // instruments change them.
        screen* was = screen_current();
        int32_t saved_view[VIEW2D_WORDS];
        view2d_save(saved_view);
        screen_select(cockpit_panorama);
        screen_reset_clip();
        const cockpit_record& c = cockpit_data;
        attitude_director();
        screen_reset_clip();
        threat_panel();
        screen_reset_clip();
        for (int32_t k = 0; k < 3; k++) lamp_set(LAMP_GEAR_FIRST + k, c.gear_down[k] != 0);
        lamp_set(LAMP_CAUTION, warning_flags & WARN_MASTER_CAUTION);
        aoa_indexer();
        lamp_set(LAMP_FIRE, failure_flags[0] & (FAIL_ENGINE_FIRE | FAIL_ENGINE));
        lamp_set(LAMP_NOSE_WHEEL, warning_flags & 0x80);
        lamp_set(LAMP_SPEED_BRAKE, warning_flags & WARN_SPEED_BRAKE);
        lamp_set(LAMP_BRAKE, warning_flags & WARN_WHEEL_BRAKE);
        fuel_totaliser();
        fuel_dial();
        screen_reset_clip();
        altimeter();
        screen_reset_clip();
        needle_dial(cockpit_dials.nozzle_dial, cockpit_dials.nozzle_hub,
                    instruments_nozzle_heading(c.nozzle_position));
        screen_reset_clip();
        needle_dial(cockpit_dials.rpm_dial, cockpit_dials.rpm_hub,
                    instruments_rpm_heading(c.engine_rpm));
        screen_reset_clip();
        alt_low();
        vertical_speed();
        airspeed();
        screen_reset_clip();
        compass();
        obstacle();
        comms_draw_panel();
        screen_reset_clip();
        needle_dial(cockpit_dials.ftit_dial, cockpit_dials.ftit_hub,
                    instruments_ftit_heading(c.turbine_temperature));
        screen_reset_clip();
        lamp_set(LAMP_LANDING, c.height_above_ground < 10000 * FT && c.airspeed < 190 &&
                                   c.climb_rate < -250 * FT && c.gear_down[0]);
        const cockpit_dial& s = cockpit_dials.standby_attitude;
        if (s.pixels && flight_model.vp) {
            horizon_draw_view(s.x, s.y, s.width, s.height, *flight_model.vp, pattern(0xE0),
                              pattern(0xF2));
            put_see_through(s);
        }
        screen_reset_clip();
        hsi();
        screen_reset_clip();
        mfd_draw();
        screen_reset_clip();
        view2d_restore(saved_view);
        screen_select(was);
        view3d_set_viewport(0, 0, 640, 342);
    }
    // Outside the branch, so it runs in each valid view, and in the cockpit only after the threat
    // panel has drawn.
    threat_clear_incoming();
    acceleration_indicator();
}
