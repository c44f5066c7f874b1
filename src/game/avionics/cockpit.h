// The panoramic cockpit: a 1280 x 580 picture of the cockpit interior that the pilot looks
// around in with F1 to F4, the eye the world is seen from in the cockpit views, and the panel
// pieces laid over the world each frame.
#pragma once
#include <cstdint>

#include "game/avionics/cockpit_pictures.h"
#include "library/3dvisual/view3d.h"

struct screen;

enum : int32_t { COCKPIT_PANORAMA_WIDTH = 1280, COCKPIT_PANORAMA_HEIGHT = 580 };
enum : int32_t { COCKPIT_PIECES = 6 };

struct cockpit_picture {
    int32_t width, height;
    uint8_t* pixels;
};
// The in-flight quit prompt's picture, filled by vcockpit_init.
extern cockpit_picture quit_prompt_picture;
// A raw picture of exactly width x height bytes; another size is a fatal error naming the file.
cockpit_picture cockpit_load_raw(const char* file, int32_t width, int32_t height);
// Replaces the quit prompt's picture (which it then owns).
void cockpit_set_quit_prompt(const cockpit_picture& picture);

// The off-screen cockpit picture the instruments draw onto; null outside a flight.
extern screen* cockpit_panorama;

// A rectangle of the panorama copied over the world; see_through skips colour 0.
struct cockpit_piece {
    int32_t x, y, width, height;
    int32_t see_through;
};

struct vcockpit_state {
    int32_t scroll_x, scroll_y;    // the window shows columns x + 320 .. x + 959, rows y .. y + 479
    int32_t centre_x, centre_y;    // the scroll that looks straight ahead: 0, -117
    int32_t velocity_x, velocity_y;  // look speeds, pixels a frame, -200..200
    int32_t moved;
    binary_angle eye_heading, eye_pitch;
    vector3 eye_offset;  // aircraft frame: right, forward, up (1/256 ft)
    viewpoint eye;       // the world is drawn from here in views 0 and 3
    int32_t hud_x, hud_y;  // the panorama position published for the head-up display
    int32_t lighting;      // panel lighting switch
    int32_t flicker_active;
    int32_t panel_light;  // 0..0x7fffffff, the level panel colours 240 and 241 fade to
    uint32_t seed;
    cockpit_piece clipped[COCKPIT_PIECES];
    int32_t clipped_count;
};
extern vcockpit_state vcockpit;
extern const cockpit_piece cockpit_pieces[COCKPIT_PIECES];

void vcockpit_init();
void vcockpit_bind_keys();
// The look keys, the eye and the lighting's flicker, each frame of views 0 and 3.
void vcockpit_update();
void vcockpit_look_around();
void vcockpit_scroll_to_angles(int32_t scroll_x, int32_t scroll_y, binary_angle* heading,
                               binary_angle* pitch);
int32_t vcockpit_recentre(int32_t code);
int32_t vcockpit_toggle_lighting(int32_t code);
void vcockpit_clip_panel_pieces();
void cockpit_draw_frame();
// A world direction to the panorama's frame: pixels from the glass's rest position, turned with
// the look; directions off every face end far outside the glass.
void vcockpit_direction_to_screen(const vector3& direction, int32_t* x, int32_t* y);
void vcockpit_load_palette();
void vcockpit_shutdown();
// The night darkening of the panel (layers A and C) and of its lighting (layer B), tests.
int32_t vcockpit_layer_level(int32_t layer);
