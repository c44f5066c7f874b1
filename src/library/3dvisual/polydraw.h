// Render modes: one face-list polygon record drawn over an object's projected points.
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/graphics/poly.h"

constexpr int RENDER_MODES = 22;

// A polygon record decoded (layouts by mode; detail records of modes 8, 16 and 20 carry no
// colours). Offsets into the record are already checked when the object file was loaded.
struct poly_record {
    int mode, count;
    int colour1, colour2;  // -1 when the record has none
    int normal;            // -1 when none
    int texture;           // -1 when none
    const uint8_t* verts;  // count entries of stride bytes: index [, vertex normal] [, u, v]
    int stride;
    bool vertex_normals, uv;
    int length;  // bytes of the whole record
};
// Decodes the record at p (at most avail bytes); false when it does not fit or the mode is
// unknown.
bool poly_record_decode(const uint8_t* p, int64_t avail, bool detail, poly_record* out);

// What a mode draws under the current preferences.
enum render_fill : int {
    FILL_NONE,
    FILL_PIXELS,
    FILL_LINES,
    FILL_FLAT,
    FILL_STIPPLE_50,
    FILL_STIPPLE_25,
    FILL_TRANSLUCENT,
    FILL_SMEAR,
    FILL_TEXTURED,
    FILL_TEXTURED_RAW,
    FILL_TEXTURED_FLAT,
    FILL_TEXTURED_TRANSPARENT,
    FILL_GOURAUD,
    FILL_TEXTURED_GOURAUD,
    FILL_TEXTURED_GOURAUD_TRANSPARENT
};
enum render_colour : int { COLOUR_PLAIN, COLOUR_DITHER, COLOUR_NONE };
struct render_choice {
    render_fill fill;
    clip_format clip;
    render_colour colour;
    bool lit;  // colours lit by the face normal
};
render_choice render_mode_choice(int mode, int object_textures, int palette_mode);

// The fillers the modes call; tests replace them to record what is drawn.
struct polydraw_fillers {
    void (*flat)(poly_vertex*, uint32_t);
    void (*gouraud)(poly_vertex*, uint32_t);
    void (*stipple_50)(poly_vertex*, uint8_t);
    void (*stipple_25)(poly_vertex*, uint8_t);
    void (*translucent)(poly_vertex*, const uint8_t*);
    void (*smear)(poly_vertex*);
    void (*textured)(poly_vertex*, const poly_texture*);
    void (*textured_raw)(poly_vertex*, const poly_texture*);
    void (*textured_flat)(poly_vertex*, const poly_texture*, int32_t);
    void (*textured_transparent)(poly_vertex*, const poly_texture*, int32_t);
    void (*textured_gouraud)(poly_vertex*, const poly_texture*);
    void (*textured_gouraud_transparent)(poly_vertex*, const poly_texture*);
    void (*line)(int32_t, int32_t, int32_t, int32_t, int32_t);
    void (*pixel)(int, int, uint8_t);
};
extern const polydraw_fillers polydraw_stock_fillers;
void polydraw_set_fillers(const polydraw_fillers* f);  // null: the stock ones

// The facing of the last ordinary polygon (or splitting plane), read by the face list.
extern int32_t polydraw_last_facing;
// The texture table that records name by number (the object reader installs its own).
void polydraw_set_textures(poly_texture** table, int32_t count);

// Each returns the address after the record, or null after the fatal error of an unknown mode.
const uint8_t* polygon_draw(const uint8_t* rec, poly_vertex* points, const int32_t* lights);
const uint8_t* polygon_draw_detail(const uint8_t* rec, poly_vertex* points, const int32_t* lights);
const uint8_t* polygon_draw_clip(const uint8_t* rec, poly_vertex* points, const int32_t* lights);
const uint8_t* polygon_draw_detail_clip(const uint8_t* rec, poly_vertex* points,
                                        const int32_t* lights);
