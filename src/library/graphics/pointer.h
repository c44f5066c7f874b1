// Mouse-pointer drawing on the display surfaces: save the pixels under the pointer, draw it, and
// put the saved pixels back. The image and position are the mouse module's (mouse.h).
#pragma once

// Area 0: the surface being drawn (the back buffer when double-buffered); area 1: the visible one.
void gfx_pointer_save_under(int area);
void gfx_pointer_restore_under(int area);
void gfx_pointer_draw(int area);
