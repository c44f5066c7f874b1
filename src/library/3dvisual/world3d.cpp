// Stand-in until the frame pipeline is built.
#include "library/3dvisual/world3d.h"

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"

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

// Objects are the only entries drawn so far: a ground object names its definition, a mobile
// object its instance.
void gndobj_draw(const display_entry* e) {
    static viewpoint vp;
    static object_instance inst;
    vp = {e->data[1], e->data[2], e->data[3], {}};
    matrix_identity(vp.m);
    inst = {};
    inst.object = e->data[0];
    inst.distance = e->depth;
    inst.vp = &vp;
    object_draw(&inst);
}
void mobobj_draw(const display_entry* e) {
    auto* inst = static_cast<object_instance*>(e->ref);
    if (!inst) return;
    inst->distance = e->depth;
    object_draw(inst);
}
void shadow_draw(const display_entry*) {}
void gndmark_draw(const display_entry*) {}
void explo_draw(const display_entry*) {}
void smoke_draw(const display_entry*) {}
void fireball_draw(const display_entry*) {}
void cloud_draw(const display_entry*) {}
