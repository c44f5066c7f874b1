/*
 * Cuts polygons, lines and points in view space to the visible volume, projects what is left and
 * tests which way it faces. The copying entry points put the caller's chain in the pool, scale z
 * and compute outcodes; the chain then goes through one plane at a time, and the surviving
 * vertices are projected. The facing tests work on sx and sy alone, so they come after projection.
 * The pool and its cursor are shared by the polygon and line clippers, so a result has to be used
 * before the next one is clipped.
 */
#include "library/3dvisual/clip3d.h"

#include "library/3dvisual/view3d.h"
#include "library/graphics/gfx.h"

poly_vertex clip3d_pool[CLIP_POOL_SIZE];

namespace {

// Index of the next free pool entry. Entries are not returned singly; setting the cursor back
// frees everything from there on at once.
int pool_cursor = 0;

poly_vertex* pool_take() {
    return pool_cursor < CLIP_POOL_SIZE ? &clip3d_pool[pool_cursor++] : nullptr;
}

int64_t abs64(int64_t v) {
    return v < 0 ? -v : v;
}

// Signed distance from a plane, non-negative inside.
int64_t plane_distance(int32_t bit, const poly_vertex* v) {
    // The sums are done in 64 bits because two int32_t coordinates can differ by more than an
    // int32_t holds. The default case is the left plane.
    switch (bit) {
        case CLIP_NEAR:
            return static_cast<int64_t>(v->y) - 1;
        case CLIP_TOP:
            return static_cast<int64_t>(v->y) - v->z;
        case CLIP_BOTTOM:
            return static_cast<int64_t>(v->y) + v->z;
        case CLIP_RIGHT:
            return static_cast<int64_t>(v->y) - v->x;
        default:
            return static_cast<int64_t>(v->y) + v->x;
    }
}

// Interpolation rounds, so a new point can land slightly off the plane and get its outside bit
// again. Forcing the coordinate keeps that bit clear in the outcode computed next; otherwise
// clip_plane would drop the polygon.
void set_on_plane(int32_t bit, poly_vertex* v) {
    switch (bit) {
        case CLIP_NEAR:
            v->y = 1;
            break;
        case CLIP_TOP:
            v->z = v->y;
            break;
        case CLIP_BOTTOM:
            v->z = -v->y;
            break;
        case CLIP_RIGHT:
            v->x = v->y;
            break;
        default:
            v->x = -v->y;
            break;
    }
}

// t is a fraction with 31 fraction bits, and bit 30 of the product is added to round to nearest:
// from 0 to 5 at t = 1 << 30, p >> 31 gives 2, the added bit is 1 and the result is 3.
int32_t lerp(int32_t from, int32_t to, int64_t t) {
    int64_t p = (static_cast<int64_t>(to) - from) * t;
    return static_cast<int32_t>(from + (p >> 31) + ((p >> 30) & 1));
}

// The point where the edge from cur to prev meets the plane, or false when the values are
// inconsistent (the polygon is dropped).
bool intersect(int32_t bit, const poly_vertex* cur, const poly_vertex* prev, clip_format fmt,
               poly_vertex* out) {
    // b is the change of distance along the edge, so a / b is the share of the way from cur to
    // prev. For CLIP_RIGHT with cur at x 14, y 10 and prev at x 4, y 10, a is -4 and b is -4 - 6 =
    // -10; x moves 0.4 of the way, from 14 to 10, which equals y.
    int64_t a = plane_distance(bit, cur);
    int64_t b = a - plane_distance(bit, prev);
    if ((a < 0) != (b < 0) && a != 0) return false;
    int64_t aa = abs64(a), ab = abs64(b);
    // If a is larger than b, prev lies on the same side as cur and the edge has no crossing.
    if (aa > ab) return false;
    // Equal sizes mean that prev is itself on the plane. Taking it as it is also keeps a zero ab
    // out of the division below.
    if (aa == ab) {
        *out = *prev;
    } else {
        int64_t t = (aa << 31) / ab;
        out->x = lerp(cur->x, prev->x, t);
        out->y = lerp(cur->y, prev->y, t);
        out->z = lerp(cur->z, prev->z, t);
        // Attributes that the format does not interpolate are taken from cur. sx and sy are not
        // set here, so a new vertex must be projected before it is used on the screen.
        out->u = cur->u;
        out->v = cur->v;
        out->shade = cur->shade;
        if (fmt == CLIP_TEX || fmt == CLIP_TEX_GOURAUD) {
            out->u = lerp(cur->u, prev->u, t);
            out->v = lerp(cur->v, prev->v, t);
        }
        if (fmt == CLIP_GOURAUD || fmt == CLIP_TEX_GOURAUD)
            out->shade = lerp(cur->shade, prev->shade, t);
    }
    set_on_plane(bit, out);
    out->outcode = clip3d_outcode(out->x, out->y, out->z);
    return true;
}

// One plane; returns the new chain's OR, or -1 when the polygon is dropped.
int32_t clip_plane(int32_t bit, poly_vertex** head, clip_format fmt) {
    // Starting with the last vertex as prev makes the closing edge, from last to first, get cut
    // too.
    poly_vertex* prev = *head;
    while (prev->next) prev = prev->next;
    poly_vertex* out_head = nullptr;
    poly_vertex* out_tail = nullptr;
    int32_t and_code = -1, or_code = 0;
    auto append = [&](poly_vertex* v) {
        if (out_tail)
            out_tail->next = v;
        else
            out_head = v;
        out_tail = v;
        and_code &= v->outcode;
        or_code |= v->outcode;
    };
    for (poly_vertex* cur = *head; cur;) {
        poly_vertex* next = cur->next;
        // Ends that differ in this plane's bit have the plane between them. The crossing goes in
        // before cur, which keeps the order round the polygon.
        if ((prev->outcode ^ cur->outcode) & bit) {
            poly_vertex* n = pool_take();
            if (!n || !intersect(bit, cur, prev, fmt, n)) return -1;
            append(n);
        }
        if (!(cur->outcode & bit)) append(cur);
        prev = cur;
        cur = next;
    }
    // The polygon is dropped when nothing is left, when a vertex is still outside this plane, or
    // when all survivors are outside one of the other planes. Outcodes are never negative, so -1
    // cannot be mistaken for an OR.
    if (!out_head || (or_code & bit) || and_code) return -1;
    out_tail->next = nullptr;
    *head = out_head;
    return or_code;
}

// The near plane comes first so that the side planes then meet only vertices with y of at least 1.
constexpr int32_t PLANE_ORDER[5] = {CLIP_NEAR, CLIP_TOP, CLIP_BOTTOM, CLIP_RIGHT, CLIP_LEFT};

poly_vertex* clip_chain(poly_vertex* head, int32_t or_code, clip_format fmt) {
    for (int32_t bit : PLANE_ORDER) {
        if (!(or_code & bit)) continue;
        // The OR is renewed after each plane, so a plane whose outside vertices have already been
        // cut away is skipped.
        or_code = clip_plane(bit, &head, fmt);
        if (or_code < 0) return nullptr;
    }
    return head;
}

// Copies a caller's chain into the pool with z scaled and outcodes; null when it is wholly
// outside one plane or does not fit.
poly_vertex* copy_in(const poly_vertex* chain, int32_t* or_out) {
    // This ends the life of the previous result, and the chain passed in must not lie in the pool
    // itself, as the copies would overwrite it.
    pool_cursor = 0;
    poly_vertex* head = nullptr;
    poly_vertex* tail = nullptr;
    int32_t and_code = -1, or_code = 0;
    for (const poly_vertex* v = chain; v; v = v->next) {
        poly_vertex* n = pool_take();
        if (!n) return nullptr;
        *n = *v;
        n->z = view3d_scale_z(v->z);
        n->outcode = clip3d_outcode(n->x, n->y, n->z);
        n->next = nullptr;
        and_code &= n->outcode;
        or_code |= n->outcode;
        if (tail)
            tail->next = n;
        else
            head = n;
        tail = n;
    }
    if (!head || and_code) return nullptr;
    *or_out = or_code;
    return head;
}

int64_t winding3(const poly_vertex* a, const poly_vertex* b, const poly_vertex* c) {
    return (static_cast<int64_t>(a->sx) - b->sx) * (static_cast<int64_t>(b->sy) - c->sy) -
           (static_cast<int64_t>(b->sx) - c->sx) * (static_cast<int64_t>(a->sy) - b->sy);
}

// Only the sign of the result is dependable: a cross product of 50 becomes 0 and -50 becomes -1.
// Compare it with < 0 or >= 0; a small positive turn looks the same as no turn.
int32_t high32(int64_t v) {
    return static_cast<int32_t>(v >> 32);
}

bool same_screen(const poly_vertex* a, const poly_vertex* b) {
    return a->sx == b->sx && a->sy == b->sy;
}

// The next vertex after from at a screen position different from from's; wraps to head when
// asked, and gives up after one round.
const poly_vertex* next_distinct(const poly_vertex* head, const poly_vertex* from, bool wrap) {
    const poly_vertex* v = from->next;
    // The count bounds the walk should the chain loop without coming back to from.
    for (int guard = 0; guard < CLIP_POOL_SIZE * 2; guard++) {
        if (!v) {
            if (!wrap) return nullptr;
            v = head;
        }
        if (v == from) return nullptr;
        if (!same_screen(v, from)) return v;
        v = v->next;
    }
    return nullptr;
}

// Moves end along the line onto each plane it is outside of. The outcode is computed anew after
// every move, since reaching one plane can settle another or show that the line passes the volume
// by.
bool clip_line_end(poly_vertex* end, const poly_vertex* other) {
    for (int32_t bit : PLANE_ORDER) {
        if (!(end->outcode & bit)) continue;
        poly_vertex moved;
        if (!intersect(bit, end, other, CLIP_FLAT, &moved)) return false;
        // intersect leaves next unset or copied from other, so end's own link is put back.
        moved.next = end->next;
        *end = moved;
        if (end->outcode & other->outcode) return false;
    }
    // A later move may leave the end outside a plane handled earlier; such a line is dropped.
    return end->outcode == 0;
}

}  // namespace

int32_t clip3d_outcode(int32_t x, int32_t y, int32_t z) {
    // A whole y above 0 already satisfies the near plane, and -y cannot overflow here.
    if (y > 0) {
        int32_t c = 0;
        if (x < -y) c |= CLIP_LEFT;
        if (x > y) c |= CLIP_RIGHT;
        if (z < -y) c |= CLIP_BOTTOM;
        if (z > y) c |= CLIP_TOP;
        return c;
    }
    int64_t ay = -static_cast<int64_t>(y);
    // At or behind the viewer all five bits start set, and a side bit is cleared only where the
    // point is strictly inside that plane. With y -5, x 10 and z 0, x exceeds 5, so CLIP_LEFT is
    // cleared and 0x8e is left.
    int32_t c = 0x8f;
    if (x >= 0 && x > ay)
        c &= ~CLIP_LEFT;
    else if (x < 0 && -static_cast<int64_t>(x) > ay)
        c &= ~CLIP_RIGHT;
    if (z >= 0 && z > ay)
        c &= ~CLIP_BOTTOM;
    else if (z < 0 && -static_cast<int64_t>(z) > ay)
        c &= ~CLIP_TOP;
    return c;
}

int clip3d_outcode_poly(const int32_t* xs, const int32_t* ys, const int32_t* zs, int n) {
    int32_t and_code = -1, or_code = 0;
    for (int i = 0; i < n; i++) {
        int32_t c = clip3d_outcode(xs[i], ys[i], view3d_scale_z(zs[i]));
        and_code &= c;
        or_code |= c;
    }
    // With n of 0 the AND is still -1, so an empty polygon counts as outside.
    if (and_code) return 0;
    return or_code ? 1 : 2;
}

int32_t poly3d_winding(const poly_vertex* c) {
    if (!c || !c->next || !c->next->next) return 0;
    return high32(winding3(c, c->next, c->next->next));
}

// Clipping can leave neighbours at one screen position, where a plain three-point turn would be 0,
// so distinct positions are picked. Two successive turns that agree in sign settle the facing;
// otherwise the third, from c to e, decides. Too few distinct corners give 0, which the drawing
// functions here accept as facing the viewer.
int32_t poly3d_winding_clipped(const poly_vertex* chain) {
    if (!chain) return 0;
    const poly_vertex* a = chain;
    const poly_vertex* b = next_distinct(chain, a, false);
    if (!b) return 0;
    const poly_vertex* c = next_distinct(chain, b, false);
    if (!c) return 0;
    int32_t w1 = high32(winding3(a, b, c));
    const poly_vertex* d = next_distinct(chain, c, true);
    if (!d) return w1;
    int32_t w2 = high32(winding3(b, c, d));
    if ((w1 < 0) == (w2 < 0)) return w1;
    const poly_vertex* e = next_distinct(chain, d, true);
    if (!e) return w1;
    return high32(winding3(c, d, e));
}

void clip3d_project_chain(poly_vertex* chain) {
    for (poly_vertex* v = chain; v; v = v->next) {
        v->sx = view3d_project_x(v->x, v->y);
        v->sy = view3d_project_y(v->z, v->y);
    }
}

poly_vertex* clip3d_clip_flat(const poly_vertex* chain) {
    int32_t or_code = 0;
    poly_vertex* head = copy_in(chain, &or_code);
    if (!head) return nullptr;
    return or_code ? clip_chain(head, or_code, CLIP_FLAT) : head;
}

poly_vertex* clip3d_project(clip_format fmt, const poly_vertex* chain) {
    int32_t or_code = 0;
    poly_vertex* head = copy_in(chain, &or_code);
    if (!head) return nullptr;
    if (or_code) head = clip_chain(head, or_code, fmt);
    clip3d_project_chain(head);
    return head;
}

// Pool entries below pool_start are left alone, which matters when the chain's own vertices are in
// the pool. A start at or past the pool's end leaves no room, so the first crossing drops the
// polygon.
poly_vertex* clip3d_poly(clip_format fmt, int32_t or_code, poly_vertex* head, int pool_start) {
    if (!head) return nullptr;
    pool_cursor = pool_start < 0 ? 0 : pool_start;
    head = clip_chain(head, or_code, fmt);
    clip3d_project_chain(head);
    return head;
}

// An end inside the volume keeps its pointer and is not projected here, so its sx and sy must
// already be set. Both pointers are left as they were when 0 is returned.
int clip3d_poly_c(poly_vertex** a, poly_vertex** b) {
    if ((*a)->outcode & (*b)->outcode) return 0;
    pool_cursor = 0;
    poly_vertex* ends[2] = {*a, *b};
    for (int i = 0; i < 2; i++) {
        if (!ends[i]->outcode) continue;
        poly_vertex* copy = pool_take();
        if (!copy) return 0;
        *copy = *ends[i];
        // For the second end, the other end is already the clipped copy of the first if that one
        // was outside.
        if (!clip_line_end(copy, ends[1 - i])) return 0;
        copy->sx = view3d_project_x(copy->x, copy->y);
        copy->sy = view3d_project_y(copy->z, copy->y);
        ends[i] = copy;
    }
    *a = ends[0];
    *b = ends[1];
    return 1;
}

int clip3d_project_c(poly_vertex** a, poly_vertex** b) {
    pool_cursor = 0;
    poly_vertex* ends[2];
    for (int i = 0; i < 2; i++) {
        const poly_vertex* src = i ? *b : *a;
        // This needs no null test: the cursor was just reset and two entries are taken at most.
        poly_vertex* n = pool_take();
        *n = *src;
        n->z = view3d_scale_z(src->z);
        n->outcode = clip3d_outcode(n->x, n->y, n->z);
        if (!n->outcode) {
            n->sx = view3d_project_x(n->x, n->y);
            n->sy = view3d_project_y(n->z, n->y);
        }
        ends[i] = n;
    }
    // The copies stay at the pool's start; clip3d_poly_c copies again past them.
    int keep = pool_cursor;
    if (ends[0]->outcode & ends[1]->outcode) return 0;
    for (int i = 0; i < 2; i++) {
        if (!ends[i]->outcode) continue;
        // Both ends are pool copies by now, so moving them in place leaves the caller's vertices
        // alone.
        if (!clip_line_end(ends[i], ends[1 - i])) return 0;
        ends[i]->sx = view3d_project_x(ends[i]->x, ends[i]->y);
        ends[i]->sy = view3d_project_y(ends[i]->z, ends[i]->y);
    }
    pool_cursor = keep;
    *a = ends[0];
    *b = ends[1];
    return 1;
}

void poly3d_draw_gouraud(const poly_vertex* chain, uint32_t pattern) {
    poly_vertex* c = clip3d_project_a(chain);
    // Facing is tested after clipping because vertices behind the viewer have no usable screen
    // position.
    if (c && poly3d_winding_clipped(c) >= 0) poly_gouraud(c, pattern);
}

void poly3d_draw_textured_raw(const poly_vertex* chain, const poly_texture* tex) {
    poly_vertex* c = clip3d_project_tex(chain);
    if (c && poly3d_winding_clipped(c) >= 0) poly_textured_raw(c, tex);
}

void clip3d_plot_point(int32_t x, int32_t y, int32_t z, uint8_t colour) {
    int32_t zs = view3d_scale_z(z);
    // A point is kept or dropped whole. The test and the projection both need the scaled z.
    if (clip3d_outcode(x, y, zs)) return;
    gfx_put_pixel_clipped(view3d_project_x(x, y), view3d_project_y(zs, y), colour);
}
