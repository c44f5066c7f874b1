// Stand-in until the frame pipeline is built.
#include "library/3dvisual/world3d.h"

int smoke_life = 600;
int smoke_density = 3;

namespace {
world3d_object_callback object_callback = nullptr;
}

void world3d_set_object_callback(world3d_object_callback fn) {
    object_callback = fn;
}
world3d_object_callback world3d_get_object_callback() {
    return object_callback;
}
