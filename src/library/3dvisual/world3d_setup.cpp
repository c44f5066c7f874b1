/*
 * Defines the game's set-up record and the initially null pointer to it.
 */
#include "library/3dvisual/world3d_setup.h"

world3d_setup_t world3d_setup = {WORLD3D_LOAD_WORLD, "3DDATA\\", "KOREA.WZ\\", nullptr};
world3d_setup_t* world3d_setup_ptr = nullptr;
