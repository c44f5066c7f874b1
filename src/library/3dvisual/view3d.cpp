#include "library/3dvisual/view3d.h"

view3d_params game_view_params = {7,       -0x40000, 0x400000, 0, -357913941, 0, 6400000,
                                  6912000, 2,        3,        0, 0,          nullptr, 0x0a};
double rotor_direction = 1.0;
