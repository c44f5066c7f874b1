// Stand-in until the tile lists are built: no lists, so nothing to file; drawing works.
#include "library/3dvisual/mobobjs.h"

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"

void mobobj_reset() {}
void mobobj_clear_callbacks() {}
void mobobj_collect_tile() {}

void mobobj_draw(const display_entry* e) {
    auto* inst = static_cast<object_instance*>(e->ref);
    if (!inst) return;
    inst->distance = e->depth;
    object_draw(inst);
}
