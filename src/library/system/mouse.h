// Mouse: position, buttons and the drawn pointer.
#pragma once
#include <cstdint>

void mouse_init();
void mouse_show();
void mouse_hide();
void mouse_set_position(int x, int y);
void mouse_set_limits_rect(int x1, int y1, int x2, int y2);
void mouse_set_limits();
void mouse_pointer_update();
// Pointer palette hold: while set, showing or changing the pointer leaves palette entries alone.
extern int mouse_palette_hold;

// Window thread: wparam holds the button bits (1 left, 2 right), lparam x | y << 16.
void mouse_move_message(uint32_t wparam, uint32_t lparam);
void mouse_button_message(int right, int down, uint32_t wparam, uint32_t lparam);
