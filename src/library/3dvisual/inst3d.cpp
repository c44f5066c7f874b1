/*
 * Builds a tree of drawable instances from an object's definition, carries the root's position and
 * turn down to its parts, scales their offsets and frees the tree. Each level gets one zero-filled
 * block for whatever the caller did not supply, and sub-instances refer to their parent only
 * through the local offset. After the root's viewpoint or the scale changes, inst3d_update_tree
 * must run before the parts' world places are right.
 */
#include "library/3dvisual/inst3d.h"

#include <cmath>
#include <cstring>

#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"
#include "library/system/memory.h"

// The source name this module's allocations and fatal errors carry.
constexpr const char* SOURCE = "\\library\\3dvisual\\3dbuild";

namespace {

// One cursor is passed by reference through the whole recursion, so variable numbers are used up
// depth first: a part's own variable entries come before its next sibling's.
struct variable_cursor {
    const int32_t* list;
    int count;
    int next;
};

// Rounds up to a multiple of 8 so that the next structure in the block is aligned: 13 becomes 16.
size_t align8(size_t n) {
    return (n + 7) & ~static_cast<size_t>(7);
}

object_instance* build(int32_t object, object_instance* inst, viewpoint* vp, bool top,
                       variable_cursor& vars, int depth) {
    const object_3d* d = objects3d_get(object);
    if (!d) {
        FATAL("Unknown 3D object %d", SOURCE, __LINE__, object);
        return nullptr;
    }
    // The top level is depth 0. This also ends the recursion for an object that contains itself.
    if (depth > OBJ_MAX_NESTING) {
        FATAL("Sub-objects of 3D object %d nest too deep", SOURCE, __LINE__, object);
        return nullptr;
    }
    int n = d->sub_count;
    size_t size = 0, at_inst = 0, at_vp = 0, at_local = 0, at_subs = 0;
    if (!inst) at_inst = size, size += align8(sizeof(object_instance));
    if (!vp) at_vp = size, size += align8(sizeof(viewpoint));
    if (!top) at_local = size, size += align8(sizeof(viewpoint));
    at_subs = size;
    size += sizeof(object_instance*) * static_cast<size_t>(n);
    uint8_t* block = nullptr;
    // Nothing is allocated when the caller supplies both inst and vp and the object has no
    // sub-objects; block then stays null.
    if (size) {
        block = static_cast<uint8_t*>(mem_alloc(size, SOURCE, __LINE__));
        // Unset state words then select no branch.
        memset(block, 0, size);
        if (!inst) inst = reinterpret_cast<object_instance*>(block + at_inst);
        if (!vp) vp = reinterpret_cast<viewpoint*>(block + at_vp);
    }
    inst->vp = vp;
    inst->local = top ? nullptr : reinterpret_cast<viewpoint*>(block + at_local);
    inst->subs = n ? reinterpret_cast<object_instance**>(block + at_subs) : nullptr;
    inst->block = block;
    inst->object = object;
    inst->distance = 0;
    inst->scale_x = inst->scale_y = inst->scale_z = 0;
    inst->scaled = 0;
    inst->sub_count = n;
    // Other flags of a caller's instance are kept, as are its state, owner and list links, so a
    // new one must be initialised before it is passed in.
    inst->flags &= static_cast<uint8_t>(~INST_ALT_MARKINGS);
    if (!top) inst->user_type = 0;
    for (int i = 0; i < n; i++) {
        int32_t number = d->subs[i].object;
        if (number == 0) {
            if (!vars.list) {
                FATAL("Variable sub-object list is a NULL pointer.", SOURCE, __LINE__);
                inst3d_free(inst);
                return nullptr;
            }
            if (vars.next >= vars.count) {
                FATAL("Variable sub-object list of 3D object %d is too short", SOURCE, __LINE__,
                      object);
                inst3d_free(inst);
                return nullptr;
            }
            number = vars.list[vars.next++];
        }
        // A variable entry may itself supply 0: the slot stays null but still counts in sub_count,
        // so walks over subs must test each slot.
        if (number == 0) continue;
        object_instance* sub = build(number, nullptr, nullptr, false, vars, depth + 1);
        if (!sub) {
            // The failed part has released its own memory; this frees the siblings already built.
            // Slots not yet reached are null from the memset.
            inst3d_free(inst);
            return nullptr;
        }
        *sub->local = d->subs[i].place;
        inst->subs[i] = sub;
    }
    return inst;
}

void update(object_instance* p) {
    for (int i = 0; i < p->sub_count; i++) {
        object_instance* s = p->subs[i];
        if (!s) continue;
        int32_t off[3] = {s->local->x, s->local->y, s->local->z};
        // The scaled offset is a temporary and local keeps the unscaled one, so repeated updates
        // do not add up.
        if (s->scaled) {
            off[0] = inst3d_scale(off[0], s->scale_x);
            off[1] = inst3d_scale(off[1], s->scale_y);
            off[2] = inst3d_scale(off[2], s->scale_z);
        }
        const int32_t* m = p->vp->m.m;
        int32_t pos[3] = {p->vp->x, p->vp->y, p->vp->z};
        if (off[0] || off[1] || off[2]) {
            for (int k = 0; k < 3; k++) {
                int32_t d = fix_mul_sum3(off[0], m[k], off[1], m[3 + k], off[2], m[6 + k]);
                pos[k] =
                    static_cast<int32_t>(static_cast<uint32_t>(pos[k]) + static_cast<uint32_t>(d));
            }
        }
        s->vp->x = pos[0];
        s->vp->y = pos[1];
        s->vp->z = pos[2];
        matrix_multiply(s->local->m, p->vp->m, s->vp->m);
        // Comes after the part's own viewpoint is complete, because its children are placed from
        // it.
        update(s);
    }
}

// factor x 2^24 truncated toward zero; factors beyond the 8.24 range are held at its ends
// (converting them directly would be undefined).
int32_t scale_fixed(double factor) {
    // 1.5 becomes 25165824; 128 would be 2^31 and is held at 0x7fffffff.
    double v = std::trunc(factor * 16777216.0);
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7fffffff;
    if (v <= -2147483648.0) return -0x7fffffff - 1;
    return static_cast<int32_t>(v);
}

// Every level gets the same factors, not a product with its parent's.
void set_scale(object_instance* inst, int32_t sx, int32_t sy, int32_t sz) {
    inst->scale_x = sx;
    inst->scale_y = sy;
    inst->scale_z = sz;
    inst->scaled = 1;
    for (int i = 0; i < inst->sub_count; i++)
        if (inst->subs[i]) set_scale(inst->subs[i], sx, sy, sz);
}

}  // namespace

object_instance* inst3d_create(int32_t object, object_instance* inst, viewpoint* vp,
                               const int32_t* variables, int variable_count) {
    variable_cursor vars = {variables, variables ? variable_count : 0, 0};
    return build(object, inst, vp, true, vars, 0);
}

// Children go first because the subs array lies in this level's block. The instance is not taken
// out of the mobile lists here, so unlink it before.
void inst3d_free(object_instance* inst) {
    if (!inst) return;
    for (int i = 0; i < inst->sub_count; i++) {
        if (!inst->subs[i]) continue;
        inst3d_free(inst->subs[i]);
        inst->subs[i] = nullptr;
    }
    if (inst->block) {
        // The instance may itself lie in the block, so its last write comes before the block is
        // freed.
        void* block = inst->block;
        inst->block = nullptr;
        mem_free(block, SOURCE, __LINE__);
    }
}

void inst3d_update_tree(object_instance* inst) {
    if (inst && inst->vp) update(inst);
}

void inst3d_set_scale(object_instance* inst, double sx, double sy, double sz) {
    set_scale(inst, scale_fixed(sx), scale_fixed(sy), scale_fixed(sz));
}
