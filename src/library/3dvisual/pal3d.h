// The 3D palette: fixed colours and shade ramps, the fog and sky bands, the remap tables and the
// renderer's four palette effects.
#pragma once
#include <cstdint>

struct pal_effect;

// The active colour remap table (a copy of the normal or the monochrome one, chosen per frame);
// every object, feature, shadow and sky colour passes through it.
extern uint8_t pal3d_remap[256];
extern uint8_t pal3d_remap_normal[256];
extern uint8_t pal3d_remap_mono[256];
// The monochrome twin for the sensor pages of the cockpit displays.
extern uint8_t pal3d_remap_sensor[256];
// Features on the plan-view map.
extern uint8_t pal3d_remap_map[256];
// The translucency table: entry c is the colour seen through glass over colour c.
extern uint8_t pal3d_glass[256];

// The sun glare asked for by this frame's sun drawing; pal3d_update consumes it.
extern int32_t pal3d_glare_request;

enum : int32_t { PAL3D_SKY_CLEAR = 0, PAL3D_SKY_OVERCAST = 1, PAL3D_SKY_ABOVE = 2 };

// What the frame's palette work has decided, read by the tests and the sky.
struct pal3d_state_t {
    pal_effect* tint;     // night-vision tint, order 4000
    pal_effect* night;    // night darkening, order 3000
    pal_effect* glare;    // sun glare, order 2000
    pal_effect* fade;     // grey or white fade near and inside clouds, order 1000
    int32_t sky_set;      // in colours 155..167; -1 when none is (it is copied again)
    int32_t in_cloud;     // set inside the layer, so the sky set is chosen again on leaving it
    int32_t mono_active;  // -1 before the first choice after a load
};
extern pal3d_state_t pal3d_state;

// Builds the palette, ramps, bands, remaps and effects from the files of the world set-up
// record's directories. Short or long files are fatal errors naming the file.
void pal3d_load();
// Palette mode 2 makes the monochrome remap active, any other the normal one.
void pal3d_select_remap();
// End of a frame: sky set, effect levels and the cloud fade (applied with the next palette).
void pal3d_update();
// One effect level each, as the frame's end sets it: the night-vision tint (on in palette mode 1),
// the night darkening (the light level, off in palette mode 1), and the sun glare, which takes
// the frame's glare request and clears it.
void pal3d_set_tint_level();
void pal3d_set_night_level();
void pal3d_set_glare_level();
// The four effects stay, at level 0.
void pal3d_clear_effects();

// Tests only: forget the effect nodes (after pal_reset_for_tests freed them).
void pal3d_reset_for_tests();
