// The world set-up record: which data the world loads and from where. Its own header, so that
// the loaders read it without the frame pipeline.
#pragma once
#include <cstdint>

enum : uint8_t { WORLD3D_LOAD_PALETTE = 1, WORLD3D_LOAD_WORLD = 2 };

// The world set-up record, owned by its caller and handed to world3d_init.
struct world3d_setup_t {
    uint8_t flags;          // WORLD3D_LOAD_PALETTE, WORLD3D_LOAD_WORLD
    char common_dir[100];   // the common 3D data directory, with its trailing backslash
    char zone_dir[100];     // the theatre's directory, with its trailing backslash
    void* dynamic_gndobjs;  // 64 x 64 dynamic ground-object lists of the ground war
};
// The game's record: flags 2, "3DDATA\", "KOREA.WZ\" until a war zone is chosen.
extern world3d_setup_t world3d_setup;
// The record last given to world3d_init, null before the first call; every loader builds its
// file names from its directories (the game's record while it is null).
extern world3d_setup_t* world3d_setup_ptr;
