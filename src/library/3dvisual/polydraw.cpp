/*
 * Draws packed polygon records over object points that the caller has already projected. The four
 * polygon_draw variants share one path: the record is decoded, its mode and the current
 * preferences pick a filler, and points and lines are drawn at once, while polygons are linked
 * into a chain, clipped if asked, tested for facing and filled. The chain, the texture table, the
 * filler set and the last facing are module-wide state, so two drawings must not overlap. Textures
 * have to be installed first, as textured fills draw nothing without them.
 */
#include "library/3dvisual/polydraw.h"

#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"

// Entries match the fields of polydraw_fillers by position. Several neighbours share a signature,
// so two swapped entries would still compile and draw with the wrong filler.
const polydraw_fillers polydraw_stock_fillers = {poly_flat,
                                                 poly_gouraud,
                                                 poly_stipple_50,
                                                 poly_stipple_25,
                                                 poly_translucent,
                                                 poly_smear,
                                                 poly_textured,
                                                 poly_textured_raw,
                                                 poly_textured_flat,
                                                 poly_textured_transparent,
                                                 poly_textured_gouraud,
                                                 poly_textured_gouraud_transparent,
                                                 gfx_line,
                                                 gfx_put_pixel_clipped};

// Negative means facing away or clipped off entirely. Detail, point and line records leave it
// alone, so after them it still describes the last ordinary polygon.
int32_t polydraw_last_facing = 0;

// The source name of this module's fatal error.
constexpr const char* SOURCE = "\\library\\3dvisual\\3dobjs2";

namespace {

// The object textures by number, as the object reader installed them.
poly_texture** textures = nullptr;
int32_t texture_count = 0;


const polydraw_fillers* fillers = &polydraw_stock_fillers;

// Colour bytes before the vertices: 0 none, 1 one colour, 2 two colours.
constexpr int8_t COLOURS[RENDER_MODES] = {1, 1, 1, 2, 1, 1, 0, 2, 2, 1, 1,
                                          1, 2, 1, 1, 2, 2, 1, 2, 2, 2, 0};
constexpr bool HAS_NORMAL[RENDER_MODES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1,
                                           1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
constexpr bool HAS_TEXTURE[RENDER_MODES] = {0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0,
                                            0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0};
constexpr bool HAS_VNORMALS[RENDER_MODES] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0};

// A record's vertex count is one byte, so at most 255 entries are used.
constexpr int MAX_CHAIN = 256;
poly_vertex chain[MAX_CHAIN];

uint32_t plain(int c) {
    return static_cast<uint32_t>(c & 255) * 0x01010101u;
}
// Alternates the two colours byte by byte with the first one lowest: 0x10 and 0x20 give
// 0x20102010.
uint32_t dither(int a, int b) {
    uint32_t pa = static_cast<uint32_t>(a & 255), pb = static_cast<uint32_t>(b & 255);
    return pa | pb << 8 | pa << 16 | pb << 24;
}

// Bits 23 to 30 of the light are the shade level, so 0x40000000 gives level 128. Negative light
// counts as level 0, which also keeps the table index in range.
int lit_colour(int c, int32_t light) {
    int level = light < 0 ? 0 : (light >> 23) & 255;
    return shade_table[pal3d_remap[c & 255]][level];
}

// The colours of the record as the choice wants them: remapped, and lit when asked.
void record_colours(const poly_record& r, const render_choice& ch, const int32_t* lights, int* a,
                    int* b) {
    // A missing colour is -1 and must not index the remap table. The first falls back to 0 and the
    // second to the first, which turns a one-colour dither into a plain fill.
    int c1 = r.colour1 < 0 ? 0 : r.colour1;
    int c2 = r.colour2 < 0 ? c1 : r.colour2;
    if (ch.lit) {
        int32_t light = r.normal >= 0 ? lights[r.normal] : 0;
        *a = lit_colour(c1, light);
        *b = lit_colour(c2, light);
    } else {
        *a = pal3d_remap[c1];
        *b = pal3d_remap[c2];
    }
}

// Null for a record without a texture, a number past the table or an empty slot; the textured
// cases of fill then draw nothing.
const poly_texture* record_texture(const poly_record& r) {
    if (r.texture < 0 || r.texture >= texture_count) return nullptr;
    return textures[r.texture];
}

// Links copies of the record's points into a closed chain with their u, v and shades.
poly_vertex* build_chain(const poly_record& r, const poly_vertex* points, const int32_t* lights,
                         int32_t* and_code, int32_t* or_code) {
    // A bit that survives in the AND means every point is outside the same boundary; an OR of 0
    // means no point is outside at all.
    int32_t a = -1, o = 0;
    for (int i = 0; i < r.count; i++) {
        const uint8_t* e = r.verts + i * r.stride;
        poly_vertex& v = chain[i];
        // Copied, because next, shade and u, v belong to this face, while other faces may use the
        // same point with other values.
        v = points[e[0]];
        int k = 1;
        v.shade = 0;
        if (r.vertex_normals) v.shade = lights[e[k++]];
        if (r.uv) {
            v.u = static_cast<int32_t>(e[k]) << 16;
            v.v = static_cast<int32_t>(e[k + 1]) << 16;
        }
        // The last vertex ends the list with null. Decoding refuses a count of 0, so the first
        // vertex exists.
        v.next = i + 1 < r.count ? &chain[i + 1] : nullptr;
        a &= v.outcode;
        o |= v.outcode;
    }
    *and_code = a;
    *or_code = o;
    return &chain[0];
}

void fill(const render_choice& ch, const poly_record& r, poly_vertex* list, const int32_t* lights) {
    int a = 0, b = 0;
    // Colourless choices skip this, as their records may hold no colours; a and b then go unused.
    if (ch.colour != COLOUR_NONE) record_colours(r, ch, lights, &a, &b);
    uint32_t pattern = ch.colour == COLOUR_DITHER ? dither(a, b) : plain(a);
    int32_t face_light = r.normal >= 0 ? lights[r.normal] : 0;
    const poly_texture* tex = record_texture(r);
    switch (ch.fill) {
        case FILL_FLAT:
            fillers->flat(list, pattern);
            break;
        case FILL_GOURAUD:
            fillers->gouraud(list, pattern);
            break;
        case FILL_STIPPLE_50:
            fillers->stipple_50(list, static_cast<uint8_t>(a));
            break;
        case FILL_STIPPLE_25:
            fillers->stipple_25(list, static_cast<uint8_t>(a));
            break;
        case FILL_TRANSLUCENT:
            fillers->translucent(list, pal3d_glass);
            break;
        case FILL_SMEAR:
            fillers->smear(list);
            break;
        case FILL_TEXTURED:
            if (tex) fillers->textured(list, tex);
            break;
        case FILL_TEXTURED_RAW:
            if (tex) fillers->textured_raw(list, tex);
            break;
        case FILL_TEXTURED_FLAT:
            if (tex) fillers->textured_flat(list, tex, face_light);
            break;
        case FILL_TEXTURED_TRANSPARENT:
            if (tex) fillers->textured_transparent(list, tex, face_light);
            break;
        case FILL_TEXTURED_GOURAUD:
            if (tex) fillers->textured_gouraud(list, tex);
            break;
        case FILL_TEXTURED_GOURAUD_TRANSPARENT:
            if (tex) fillers->textured_gouraud_transparent(list, tex);
            break;
        // FILL_NONE ends here, after draw has updated the facing, so an undrawn polygon still
        // tells the face list which way it faces.
        default:
            break;
    }
}

// A point is drawn or dropped whole. Without clipped the outcodes are not looked at, so the caller
// must know that every point is in view.
void draw_points(const render_choice& ch, const poly_record& r, const poly_vertex* points,
                 const int32_t* lights, bool clipped) {
    int a, b;
    record_colours(r, ch, lights, &a, &b);
    for (int i = 0; i < r.count; i++) {
        const poly_vertex& v = points[r.verts[i * r.stride]];
        if (!clipped || v.outcode == 0) fillers->pixel(v.sx, v.sy, static_cast<uint8_t>(a));
    }
}

// Draws an open line: 4 points give 3 segments, and the last point is not joined to the first.
void draw_lines(const render_choice& ch, const poly_record& r, const poly_vertex* points,
                const int32_t* lights, bool clipped) {
    int a, b;
    record_colours(r, ch, lights, &a, &b);
    for (int i = 0; i + 1 < r.count; i++) {
        poly_vertex e0 = points[r.verts[i * r.stride]];
        poly_vertex e1 = points[r.verts[(i + 1) * r.stride]];
        poly_vertex* p0 = &e0;
        poly_vertex* p1 = &e1;
        if (clipped) {
            // Two ends beyond the same boundary cannot show anything between them. The clipper
            // runs only when at least one end is outside.
            if (e0.outcode & e1.outcode) continue;
            if ((e0.outcode | e1.outcode) && !clip3d_poly_c(&p0, &p1)) continue;
        }
        fillers->line(static_cast<uint8_t>(a), p0->sx, p0->sy, p1->sx, p1->sy);
    }
}

const uint8_t* draw(const uint8_t* rec, poly_vertex* points, const int32_t* lights, bool detail,
                    bool clipped) {
    poly_record r;
    // The limit is far above the largest record, 6 + 255 * 4 = 1026 bytes, so decoding fails here
    // only for an unknown mode or a count of 0.
    if (!poly_record_decode(rec, 1 << 20, detail, &r)) {
        FATAL("Illegal render mode encountered in 3D object data.", SOURCE, __LINE__);
        return nullptr;
    }
    const view3d_params& vp = view3d.params;
    render_choice ch = render_mode_choice(r.mode, vp.object_textures, vp.palette_mode);
    if (ch.fill == FILL_PIXELS) {
        draw_points(ch, r, points, lights, clipped);
        return rec + r.length;
    }
    if (ch.fill == FILL_LINES) {
        draw_lines(ch, r, points, lights, clipped);
        return rec + r.length;
    }
    int32_t and_code, or_code;
    poly_vertex* list = build_chain(r, points, lights, &and_code, &or_code);
    // Wholly beyond one boundary. An ordinary polygon reports -1, so the face list does not read
    // the facing of an older one.
    if (clipped && and_code) {
        if (!detail) polydraw_last_facing = -1;
        return rec + r.length;
    }
    if (clipped && or_code) {
        list = clip3d_poly(ch.clip, or_code, list, 0);
        if (!list) {
            if (!detail) polydraw_last_facing = -1;
            return rec + r.length;
        }
        // Detail records are filled without a facing test and must not change the last facing.
        if (!detail) {
            polydraw_last_facing = poly3d_winding_clipped(list);
            if (polydraw_last_facing < 0) return rec + r.length;
        }
    } else if (!detail) {
        polydraw_last_facing = poly3d_winding(list);
        if (polydraw_last_facing < 0) return rec + r.length;
    }
    // Colourless detail records (modes 8, 16, 20) have no fallback colours to fill with.
    if (ch.colour != COLOUR_NONE && r.colour1 < 0) return rec + r.length;
    fill(ch, r, list, lights);
    return rec + r.length;
}

}  // namespace

// The layout is mode, count, the optional colours, normal and texture, then the vertex entries.
// Mode 19 with 4 vertices has a head of 2 + 2 + 1 + 1 = 6 bytes and a stride of 4, so its length
// is 22; a mode 20 detail record with 3 vertices has no colours and takes 4 + 12 = 16. On false,
// out may be partly filled.
bool poly_record_decode(const uint8_t* p, int64_t avail, bool detail, poly_record* out) {
    if (avail < 2) return false;
    int mode = p[0], n = p[1];
    if (mode >= RENDER_MODES || n < 1) return false;
    poly_record& r = *out;
    r.mode = mode;
    r.count = n;
    r.colour1 = r.colour2 = r.normal = r.texture = -1;
    int k = 2;
    int colours = COLOURS[mode];
    // Detail records of the colourless texture modes.
    if (detail && (mode == 8 || mode == 16 || mode == 20)) colours = 0;
    int head = k + colours + HAS_NORMAL[mode] + HAS_TEXTURE[mode];
    if (avail < head) return false;
    if (colours >= 1) r.colour1 = p[k++];
    if (colours >= 2) r.colour2 = p[k++];
    if (HAS_NORMAL[mode]) r.normal = p[k++];
    if (HAS_TEXTURE[mode]) r.texture = p[k++];
    r.vertex_normals = HAS_VNORMALS[mode];
    r.uv = HAS_TEXTURE[mode];
    r.stride = 1 + (r.vertex_normals ? 1 : 0) + (r.uv ? 2 : 0);
    r.verts = p + k;
    r.length = k + n * r.stride;
    return avail >= r.length;
}

// Bit 0 of ot turns textures on and bit 1 Gouraud shading; a mode that lacks its bit falls back to
// a flat fill in the record's own colours. Palette mode 2 drops modes 6 and 21 altogether.
render_choice render_mode_choice(int mode, int ot, int pm) {
    const render_choice flat_dither_lit = {FILL_FLAT, CLIP_FLAT, COLOUR_DITHER, true};
    const render_choice flat_dither = {FILL_FLAT, CLIP_FLAT, COLOUR_DITHER, false};
    const render_choice gouraud_dither = {FILL_GOURAUD, CLIP_GOURAUD, COLOUR_DITHER, false};
    const render_choice none = {FILL_NONE, CLIP_FLAT, COLOUR_NONE, false};
    bool tex = ot & 1, gouraud = ot & 2;
    switch (mode) {
        case 0:
            return {FILL_PIXELS, CLIP_FLAT, COLOUR_PLAIN, false};
        case 1:
            return {FILL_LINES, CLIP_FLAT, COLOUR_PLAIN, false};
        case 2:
            return {FILL_FLAT, CLIP_FLAT, COLOUR_PLAIN, false};
        case 3:
            return flat_dither;
        case 4:
            return {FILL_STIPPLE_50, CLIP_FLAT, COLOUR_PLAIN, false};
        case 5:
            return {FILL_STIPPLE_25, CLIP_FLAT, COLOUR_PLAIN, false};
        case 6:
            return pm == 2 ? none : render_choice{FILL_TRANSLUCENT, CLIP_FLAT, COLOUR_NONE, false};
        case 7:
            return tex ? render_choice{FILL_TEXTURED, CLIP_TEX, COLOUR_NONE, false} : flat_dither;
        case 8:
            return tex ? render_choice{FILL_TEXTURED_RAW, CLIP_TEX, COLOUR_NONE, false}
                       : flat_dither;
        case 9:
            return {FILL_PIXELS, CLIP_FLAT, COLOUR_PLAIN, true};
        case 10:
            return {FILL_LINES, CLIP_FLAT, COLOUR_PLAIN, true};
        case 11:
            return {FILL_FLAT, CLIP_FLAT, COLOUR_PLAIN, true};
        case 12:
            return flat_dither_lit;
        case 13:
            return {FILL_STIPPLE_50, CLIP_FLAT, COLOUR_PLAIN, true};
        case 14:
            return {FILL_STIPPLE_25, CLIP_FLAT, COLOUR_PLAIN, true};
        case 15:
            return tex ? render_choice{FILL_TEXTURED_FLAT, CLIP_TEX, COLOUR_NONE, false}
                       : flat_dither_lit;
        case 16:
            return tex ? render_choice{FILL_TEXTURED_TRANSPARENT, CLIP_TEX, COLOUR_NONE, false}
                       : flat_dither_lit;
        case 17:
            // With Gouraud on, the colour is only remapped, because the light comes from the
            // vertex shades; the flat fallback is lit by the face normal instead.
            return gouraud ? render_choice{FILL_GOURAUD, CLIP_GOURAUD, COLOUR_PLAIN, false}
                           : render_choice{FILL_FLAT, CLIP_FLAT, COLOUR_PLAIN, true};
        case 18:
            return gouraud ? gouraud_dither : flat_dither_lit;
        case 19:
        case 20:
            // Here ot is compared as a whole, so a value outside 0 to 3 draws nothing, whereas the
            // modes above look only at their own bit.
            switch (ot) {
                case 0:
                    return flat_dither_lit;
                case 1:
                    return {mode == 19 ? FILL_TEXTURED_FLAT : FILL_TEXTURED_TRANSPARENT, CLIP_TEX,
                            COLOUR_NONE, false};
                case 2:
                    return gouraud_dither;
                case 3:
                    return {mode == 19 ? FILL_TEXTURED_GOURAUD : FILL_TEXTURED_GOURAUD_TRANSPARENT,
                            CLIP_TEX_GOURAUD, COLOUR_NONE, false};
                default:
                    return none;
            }
        case 21:
            return pm == 2 ? none : render_choice{FILL_SMEAR, CLIP_FLAT, COLOUR_NONE, false};
        default:
            return none;
    }
}

// The set is kept by pointer, so it must stay alive until it is replaced.
void polydraw_set_fillers(const polydraw_fillers* f) {
    fillers = f ? f : &polydraw_stock_fillers;
}

// For objects wholly in view: sx and sy are used as they are and outcodes have no effect, so each
// point must have been projected.
const uint8_t* polygon_draw(const uint8_t* rec, poly_vertex* points, const int32_t* lights) {
    return draw(rec, points, lights, false, false);
}
const uint8_t* polygon_draw_detail(const uint8_t* rec, poly_vertex* points, const int32_t* lights) {
    return draw(rec, points, lights, true, false);
}
const uint8_t* polygon_draw_clip(const uint8_t* rec, poly_vertex* points, const int32_t* lights) {
    return draw(rec, points, lights, false, true);
}
const uint8_t* polygon_draw_detail_clip(const uint8_t* rec, poly_vertex* points,
                                        const int32_t* lights) {
    return draw(rec, points, lights, true, true);
}

// Keeps the caller's table, not a copy. A null table forces the count to 0, so every later look-up
// gives null.
void polydraw_set_textures(poly_texture** table, int32_t count) {
    textures = table;
    texture_count = table ? count : 0;
}
