// The HUD's aiming, release and landing cues, drawn by mode between the flight symbols; their
// ballistics come from the weapon-release computer.
#pragma once
#include <cstdint>

// The designated target's direction on the glass, without the nose shift.
void hud_target_position(int32_t* x, int32_t* y);
// A point off the glass moved to its edge along the line from the nose point toward it.
void hud_clip_to_edge(int32_t* x, int32_t* y);
bool hud_outside(int32_t x, int32_t y);

// The selected weapon's ranges in feet (R2 also before its truncation) and the target's.
struct hud_ranges {
    int32_t r1, r2;
    double r2_exact;
    int32_t target;
};
hud_ranges hud_weapon_ranges();
// The SRM range arc in degrees, 0 for none.
int32_t hud_srm_arc(const hud_ranges& r);
// The range scale's full range in feet and its label in nautical miles.
struct hud_range_scale {
    int32_t feet;
    int32_t label;
};
hud_range_scale hud_choose_range_scale(const hud_ranges& r, bool designated);
// Knots at which the designated target closes, 0 without one.
int32_t hud_closure_knots();
// Seconds to impact of the selected weapon.
int32_t hud_time_to_impact();
// The bomb's predicted impact on the glass (nose shift included); false without a solution.
bool hud_bomb_impact_position(int32_t* x, int32_t* y);
// The ILS bars' places and whether each is parked (dashed).
struct hud_ils_bars {
    int32_t localiser_x, glideslope_y;
    int32_t localiser_dashed, glideslope_dashed;
};
hud_ils_bars hud_ils_bar_positions();

void hud_draw_target_box();
void hud_draw_target_locator();
void hud_draw_seeker_cross();
void hud_draw_missile_reticle();
void hud_draw_range_scale();
void hud_draw_range_label(int32_t label);
void hud_draw_time_to_impact();
void hud_draw_target_range();
void hud_draw_gun_pipper();
void hud_draw_in_range_cue(int32_t x, int32_t y);
void hud_draw_bomb_ccip();
void hud_draw_bomb_lay();
void hud_draw_release_time();
void hud_draw_bomb_fall_line(int32_t x, int32_t y);
void hud_draw_loft_cue();
void hud_draw_eo_cue();
void hud_draw_arm_cue();
void hud_draw_gun_circle();
void hud_draw_lead_sight();
void hud_draw_aoa_bracket();
void hud_draw_climb_scale();
void hud_draw_localiser_bar();
void hud_draw_glideslope_bar();
void hud_draw_ils_steering();
// The lead point of the gun on the designated moving target, on the glass; false for none.
bool hud_lead_position(int32_t* x, int32_t* y);
