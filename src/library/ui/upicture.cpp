// Picture objects: the file read on show and kept packed, unpacked through the library's picture
// reader on draw, freed again on hide.
#include <algorithm>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/ui/ui.h"

// Takes a picture object from a bare file name to the packed file in memory and on to an unpacked
// bitmap, and back again when it is hidden. ui_set_picture drops what was held and stores the
// name, ui_picture_load reads and checks the file, and ui_picture_draw loads if that has not
// happened, unpacks if there is no bitmap and blits. The display event triggers loading on show
// and a sweep of hidden pictures on hide. The picture's colours go to the master palette after the
// blit, if they differ from what is there.
#define UPICTURE_FATAL(msg, name) fatal_error(msg, "library\\ui\\upicture", __LINE__, name)

namespace {

// A run of palette entries: {168, 78} covers 168 to 245. A count of 0 means that the picture
// leaves the palette alone.
struct palette_part {
    int32_t first, count;
};
// Chosen by the second user value; entries 246..255 always stay the UI's own.
const palette_part parts[8] = {{0, 246}, {168, 78}, {0, 64},  {64, 182},
                               {0, 0},   {0, 192},  {0, 112}, {112, 134}};

void apply_palette(const ui_object* o) {
    if (!o->picture_palette || o->user_value2 < 0 || o->user_value2 > 7) return;
    const palette_part& p = parts[o->user_value2];
    if (!p.count) return;
    // Colours take three bytes each, so a run that starts at entry 168 begins at byte 504.
    const uint8_t* rgb = o->picture_palette + p.first * 3;
    // The comparison spares a palette update on redraws that would change nothing.
    if (memcmp(pal_master + p.first * 3, rgb, static_cast<size_t>(p.count) * 3) != 0)
        pal_set_colours(rgb, p.first, p.count, 1);
}

// Expects picture_data to be loaded. If decoding fails the bitmap stays as it was, and
// ui_picture_draw treats a missing one as nothing to show.
void unpack(ui_object* o) {
    // Room for 256 colours of three bytes; it is kept for later draws until ui_picture_free.
    if (!o->picture_palette) o->picture_palette = static_cast<uint8_t*>(MEM_ALLOC(768));
    uint8_t* whole = nullptr;
    int32_t w = 0, h = 0;
    if (!picture_decode(o->picture_data, static_cast<size_t>(o->picture_size), &whole, 0, 0, 0,
                        o->picture_palette, &w, &h, o->picture_file) ||
        !whole)
        return;
    o->picture_width = w;
    o->picture_height = h;
    // Pixels beyond the object are dropped; a scrolled picture keeps all its rows.
    int32_t bw = ui_width(o) + 1;
    int32_t bh = o->scroll_on ? h : ui_height(o) + 1;
    if (bw > 0 && bh > 0) {
        ui_free_screen(o);
        o->bitmap = screen_create(bw, bh);
        // A picture smaller than the object leaves part of the bitmap uncovered, and that part
        // must hold colour 0 and not leftover memory.
        memset(o->bitmap->pixels, 0, static_cast<size_t>(bw) * bh);
        // Source and target rows differ in length: a 320-wide picture in a 200-wide bitmap copies
        // 200 bytes per row but steps 320 in the source.
        for (int32_t y = 0; y < std::min(bh, h); y++)
            memcpy(o->bitmap->pixels + static_cast<size_t>(y) * bw,
                   whole + static_cast<size_t>(y) * w, static_cast<size_t>(std::min(bw, w)));
    }
    MEM_FREE(whole);
}

bool free_if_hidden(ui_object* o) {
    bool freed = false;
    // The call stands on the right of |=, which does not short-circuit, so the walk goes on
    // through the remaining children after something was freed.
    for (ui_object* c = o->first_child; c; c = c->next) freed |= free_if_hidden(c);
    // A bitmap counts only on picture objects or those with a picture file, the same test
    // ui_picture_free uses; on other objects it is left alone.
    if (!o->displayed &&
        (o->picture_data || (o->bitmap && (o->type == UI_PICTURE || o->picture_file)))) {
        ui_picture_free(o);
        freed = true;
    }
    return freed;
}

}  // namespace

void ui_set_picture(ui_object* o, const char* file_name) {
    if (!o) return;
    // Must run while picture_file is still set, since ui_picture_free looks at it to decide
    // whether the bitmap goes too.
    ui_picture_free(o);
    MEM_FREE(o->picture_file);
    o->picture_file = nullptr;
    if (file_name) {
        size_t n = strnlen(file_name, 255);
        o->picture_file = static_cast<char*>(MEM_ALLOC(n + 1));
        memcpy(o->picture_file, file_name, n);
        o->picture_file[n] = 0;
    }
    ui_refresh(o);
}

void ui_picture_load(ui_object* o) {
    // Returns quietly when the data is already in memory or the file is missing, so both show and
    // draw can call it.
    if (!o->picture_file || o->picture_data || !file_exists(o->picture_file)) return;
    int32_t size = 0;
    auto* data =
        static_cast<uint8_t*>(load_variable_file(o->picture_file, &size, __FILE__, __LINE__));
    if (!data) return;
    // An IFF header is "FORM", a four-byte length and the form type at offset 8, so at least 12
    // bytes are needed for both comparisons.
    if (size < 12 || memcmp(data, "FORM", 4) != 0) {
        MEM_FREE(data);
        UPICTURE_FATAL("%s Not a FORM File", o->picture_file);
        return;
    }
    if (memcmp(data + 8, "PBM ", 4) != 0) {
        MEM_FREE(data);
        UPICTURE_FATAL("%s Not a PBM File", o->picture_file);
        return;
    }
    // The object owns the buffer from here on; ui_picture_free releases it.
    o->picture_data = data;
    o->picture_size = size;
}

// Leaves picture_file in place, so the next show or draw can load the picture again.
void ui_picture_free(ui_object* o) {
    if (!o) return;
    MEM_FREE(o->picture_data);
    o->picture_data = nullptr;
    o->picture_size = 0;
    MEM_FREE(o->picture_palette);
    o->picture_palette = nullptr;
    if (o->type == UI_PICTURE || o->picture_file) ui_free_screen(o);
}

int ui_free_hidden_pictures(ui_object* o) {
    // free_if_hidden goes by the displayed field, so pending layout changes are settled before it
    // is read.
    if (ui_layout_dirty) ui_flush_layout();
    bool freed = false;
    // Covers o, the siblings after it and everything below them, not just o.
    for (ui_object* s = o; s; s = s->next) freed |= free_if_hidden(s);
    return freed ? 1 : 0;
}

void ui_picture_event(ui_object* o, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    if (ev->a)
        ui_picture_load(o);
    else
        ui_free_hidden_pictures(o);
}

void ui_picture_draw(ui_object* o) {
    if (!o->picture_data) ui_picture_load(o);
    if (o->picture_data && !o->bitmap) unpack(o);
    screen* b = o->bitmap;
    if (!b || !b->pixels) {
        // Other object types may carry a picture too; without a bitmap they are left unpainted
        // here.
        if (o->type == UI_PICTURE) gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, 0);
        return;
    }
    // extra is the number of bytes to skip at the end of a row, so a row step is the width plus
    // that.
    int32_t pitch = b->width + b->extra;
    if (o->scroll_on) {
        int32_t first = std::clamp(o->scroll_first, 0, std::max(b->height - 1, 0));
        int32_t rows = o->scroll_rows > 0 ? o->scroll_rows : o->y2 - o->y1 + 1;
        // Limited by the rows left in the bitmap and by the object's height: 400 rows scrolled to
        // 350 in an object 100 high give 50.
        rows = std::min({rows, b->height - first, o->y2 - o->y1 + 1});
        const uint8_t* src = b->pixels + static_cast<size_t>(first) * pitch;
        gfx_clip_blit(o->x1, o->y1, o->x1 + b->width - 1, o->y1 + rows - 1, src, b->extra);
        gfx_fill_holes_clipped({b->height, first}, o->x1, o->y1, o->x1 + b->width - 1,
                               o->y1 + rows - 1, src, b->extra);
    } else {
        gfx_clip_blit(o->x1, o->y1, o->x1 + b->width - 1, o->y1 + b->height - 1, b->pixels,
                      b->extra);
    }
    ui_yield_if_due();
    apply_palette(o);
}
