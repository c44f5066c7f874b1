// The shadow drawer's entry; the projection itself is a stand-in until the shadows are built.
#include "library/3dvisual/shadows.h"

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"

void shadow_draw(const display_entry* e) {
    auto* inst = static_cast<object_instance*>(e->ref);
    if (!inst) return;
    inst->distance = e->depth;
    shadow_draw_instance(inst);
}

void shadow_draw_instance(object_instance*) {}
