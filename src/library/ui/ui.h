// UI object library: what the library start-up and the game's start-up use of it.
#pragma once
#include <cstdint>

void ui_init();
void ui_object_manager();
void ui_repaint_rect(int x1, int y1, int x2, int y2);
// Window thread: asks the UI to repaint everything the next time it runs (no drawing here).
void ui_repaint_all_async();
int ui_take_repaint_all();
void ui_set_default_font(const void* font);
void ui_redisplay_on();
void ui_redisplay_off();
struct ui_object;
void ui_screen_show(ui_object* screen);
void ui_screen_back();
