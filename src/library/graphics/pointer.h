// Mouse-pointer drawing on the display surfaces: save the pixels under the pointer, draw it, and
// put the saved pixels back. The image and position are the mouse module's (mouse.h).
#pragma once

// A save area holds this many pixels: a larger pointer image is not drawn.
enum { POINTER_SAVE_BYTES = 1024 };

// Area 0: the surface being drawn (the back buffer when double-buffered); area 1: the visible one.
// Nothing happens before the first display mode, nor outside the display clip window.
void gfx_pointer_save_under(int area);
// Puts back the pixels of the last save of the area, where they were saved.
void gfx_pointer_restore_under(int area);
// Image pixels of value 0 leave the display unchanged.
void gfx_pointer_draw(int area);
