// Sky and horizon: the ground colour painted first, the sky above the horizon after the terrain.
#pragma once

// Ground colour below the horizon; first drawing step of a frame.
void sky_draw_background();
// Sky above the horizon, after the terrain tiles have been collected.
void sky_draw_extras();
