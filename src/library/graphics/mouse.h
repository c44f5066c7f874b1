// Mouse: the library's own pointer (the system cursor stays hidden), its images and the mouse
// events posted from the window thread.
#pragma once
#include <cstdint>

// One pointer picture: pixel 0 is transparent, 0xFD and 0xFE are the pointer's two colours.
struct pointer_image {
    int32_t width, height;
    int32_t hot_x, hot_y;
    uint8_t* palette;  // null, or the RGB triples of entries 0xFD and 0xFE
    uint8_t* pixels;   // width x height bytes, row after row
};

// The ten images that callers select with mouse_set_pointer: the arrow, the cells 1 to 8 of
// "uidata\mouse.lbm", and the animated wait pointer.
enum : int { MOUSE_ARROW = 0, MOUSE_CELL_LAST = 8, MOUSE_WAIT = 9, MOUSE_IMAGES = 10 };
extern pointer_image* mouse_images[MOUSE_IMAGES];

// Read by the pointer drawing: the image drawn and where (display pixels, the hot spot's place).
extern pointer_image* mouse_pointer;
extern int32_t mouse_drawn_x, mouse_drawn_y;

// The show count: the pointer is drawn while it is above 0.
extern int32_t mouse_on_count;

// Pointer palette hold: while set, showing or changing the pointer leaves palette entries alone.
extern int mouse_palette_hold;

void mouse_init();
void mouse_show();
void mouse_hide();
void mouse_set_pointer(pointer_image* image);
pointer_image* mouse_get_pointer();
void mouse_set_position(int x, int y);
void mouse_set_limits_rect(int x1, int y1, int x2, int y2);
void mouse_set_limits();
void mouse_pointer_update();

// Window thread: wparam holds the button bits (1 left, 2 right), lparam x | y << 16 in display
// pixels.
void mouse_move_message(uint32_t wparam, uint32_t lparam);
void mouse_button_message(int right, int down, uint32_t wparam, uint32_t lparam);

// Cuts an image out of a picture (stride x rows pixels, 256 RGB triples) at (x, y): colours 0 and
// 1 become transparent, the first two other colours 0xFD and 0xFE, any further colour transparent.
void mouse_cut_image(pointer_image* image, const uint8_t* picture, int stride, int rows,
                     const uint8_t* picture_palette, int x, int y);

// The wait pointer's picture for a hand at the binary angle, drawn into the current screen
// (32 x 32): a disc in 0xFE with a rim and the hand in 0xFD.
void mouse_draw_wait_image(uint32_t angle);

// How the pointer reaches the display; tests put their own in (null: the display's own).
struct mouse_draw_ops {
    void (*save_under)(int area);
    void (*restore_under)(int area);
    void (*draw)(int area);
};
void mouse_set_draw_ops(const mouse_draw_ops* ops);

// For a caller about to change the visible image: takes the pointer off it without showing
// anything, and draws it back; 1 when the pointer was drawn (which shows the image), 0 when the
// caller must show it.
void mouse_lift();
int mouse_put_back();
