// Stand-in until the ground objects are built: none are loaded or filed; drawing an entry that
// names its definition works.
#include "library/3dvisual/gndobjs.h"

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"

void gndobjs_load() {}
void gndobjs_init() {}
void gndobj_collect() {}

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
