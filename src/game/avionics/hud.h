// The head-up display: the flight symbology on the cockpit's HUD glass, the mode chosen each
// frame from the gear and the selected weapon, the aiming and landing cues of each mode, its
// colour key and its reactions to damage.
//
// HUD units are 16.16 fixed point: x from -16 (left) to +16, y from -12.8 (bottom) to +12.8, the
// nose pointing at (0, -2.08).
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

enum : int32_t {
    HUD_NAV = 0,
    HUD_ILS = 1,
    HUD_STRF = 2,  // also rockets, labelled "RCKT"
    HUD_CCIP = 3,  // "LAY" with a designated target
    HUD_LOFT = 4,
    HUD_SRM = 5,
    HUD_MRM = 6,
    HUD_EO = 7,
    HUD_ARM = 8,
    HUD_EEGS = 9,
    HUD_LCOS = 10,
    HUD_SNAP = 11,
    HUD_DGFT = 12,
    HUD_MODES = 13
};
enum : uint8_t { HUD_COLOUR_DAY = 208, HUD_COLOUR_NIGHT = 223, HUD_COLOUR_NIGHT_VISION = 1 };

// A HUD length in 16.16 units.
constexpr int32_t hud_u(double v) {
    return static_cast<int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5));
}
constexpr int32_t HUD_X_LIMIT = hud_u(16), HUD_Y_LIMIT = hud_u(12.8), HUD_NOSE_Y = hud_u(-2.08);

// The glass on the cockpit panorama and the four rectangles that frame it.
struct hud_rect {
    int32_t x, y, width, height;
};
extern const hud_rect hud_glass;
extern const hud_rect hud_frame_rects[4];

extern int32_t hud_mode;
extern uint8_t hud_colour;
extern int32_t hud_visible;
// Damage: state 0 normal, 1 dark, 2 flickering; phase 1 while shown.
struct hud_damage_state {
    int32_t state;
    int32_t phase;
    int64_t next_toggle;  // global_time ticks
};
extern hud_damage_state hud_damage, hud_flir_damage;
extern int32_t hud_blink, hud_counter;

// What the mode table reads, and what it answers.
struct hud_mode_inputs {
    int32_t gear_state;
    int32_t weapon;
    int32_t air_radar, ground_radar;
    int32_t loft;
    int32_t designated;
};
struct hud_mode_choice {
    int32_t mode;
    int32_t clear_loft;
};
hud_mode_choice hud_choose_mode(const hud_mode_inputs& in);
// The label of a mode for the weapon, target and gun switch; "Unknown HUD mode." is fatal.
const char* hud_mode_label(int32_t mode, int32_t weapon, int32_t designated, int32_t gun_auto);

void hud_init();
void hud_draw();
void hud_cycle_colour();
int32_t hud_get_loft();
void hud_set_loft(int32_t on);
int32_t hud_get_gun_auto();
void hud_set_gun_auto(int32_t on);
// Whether the ILS bars of the HUD are parked by a missing localiser or glide slope; the attitude
// director parks its own bars the same way.
int32_t hud_get_localiser_cue_flag();
int32_t hud_get_glideslope_cue_flag();

// The steps of hud_draw, for the cues and the tests.
void hud_update_damage();
void hud_select_mode();
void hud_update_flight_path();
void hud_set_window_cockpit();
void hud_get_flight_path_position(int32_t* x, int32_t* y);

// A world direction projected onto the glass in HUD units, without the nose shift.
void hud_project_direction(const vector3& direction, int32_t* x, int32_t* y);
// A heading and pitch placed on the glass (the nose shift included).
void hud_conformal(binary_angle heading, binary_angle pitch, int32_t* x, int32_t* y);
// (x, y) turned about (cx, cy) by angle (clockwise), x taken to y's pixel scale meanwhile.
void hud_rotate_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle);
void hud_show_closure(int32_t knots);
void hud_draw_warning_text(const char* text);

// Drawing in HUD units about the symbol origin, turned by the symbol heading.
void hud_set_centre(int32_t x, int32_t y);
void hud_set_heading(binary_angle a);
void hud_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void hud_line_dashed(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void hud_circle(int32_t x, int32_t y, int32_t radius);
// Text with its top left at the screen position of (x, y) nudged by whole pixels.
void hud_text(int32_t x, int32_t y, int32_t dx, int32_t dy, const char* text);
// Pieces drawn one after another, each `closer` pixels nearer the last than the font's advance.
void hud_text_pieces(int32_t x, int32_t y, int32_t dx, int32_t dy, const char* const* pieces,
                     int32_t count, int32_t closer);

// The heading scale's six ticks: degrees and x.
struct hud_heading_tick {
    int32_t degrees;
    int32_t x;
};
void hud_heading_ticks(binary_angle heading, hud_heading_tick out[6]);
// The pitch ladder's three rungs for a pitch, and the number a rung shows.
void hud_ladder_rungs(binary_angle pitch, binary_angle out[3]);
int32_t hud_rung_number(binary_angle rung);

// Texts of the flight symbols (pieces where they are drawn closer together).
struct hud_pieces {
    char piece[4][24];
    int32_t count;
};
hud_pieces hud_format_g(int32_t g_x100);
hud_pieces hud_format_mach(int32_t mach_x1000);
hud_pieces hud_format_radar_altitude(int32_t feet);
void hud_format_time(int32_t ticks, char* out);
// Range in nautical miles and tenths of a distance in 1/256 ft.
void hud_format_range(int32_t distance, char* out);

// The flight symbols.
void hud_draw_boresight();
void hud_draw_flight_path_marker();
void hud_draw_pitch_ladder();
void hud_draw_heading_scale();
void hud_draw_waypoint_caret();
void hud_draw_speed();
void hud_draw_altitude();
void hud_draw_radar_altitude();
void hud_draw_g();
void hud_draw_mach();
void hud_draw_waypoint_range();
void hud_draw_ils_range();
void hud_draw_waypoint_time();
void hud_draw_ils_time();
void hud_draw_weapon_status();
void hud_check_altitude_warning();
void hud_draw_mode_label();
// The turn the ladder and the ILS bars are drawn with: the horizon's on the glass.
binary_angle hud_bank_heading();
