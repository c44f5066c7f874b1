// What the flight uses of the cockpit: its pictures, the panoramic cockpit and the frame's panel.
#pragma once
#include <cstdint>

struct cockpit_picture {
    int32_t width, height;
    uint8_t* pixels;
};
// The in-flight quit prompt's picture, filled by vcockpit_init.
extern cockpit_picture quit_prompt_picture;

void cockpit_load_pictures();
void vcockpit_init();
void vcockpit_bind_keys();
void vcockpit_shutdown();
void avionics_draw_instruments();
void cockpit_draw_frame();
