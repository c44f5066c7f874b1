// Master and working palettes, the effect list and the colour tables.
#include "library/graphics/palette.h"

#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/system/window.h"

#define PAL_FATAL(msg) fatal_error(msg, "library\\graphics\\palette", __LINE__)

uint8_t pal_master[768];
// Rebuilt from pal_master whenever changes are applied, so effects start from the unmodified
// colours and do not pile up from one apply to the next.
uint8_t pal_working[768];
uint8_t shade_table[256][256];
uint8_t colour_bright_tables[4][256][256];
int32_t colour_alt_table = 0;
uint32_t colour_replicate[256];
int32_t colour_driver = 0;

namespace {

// Sorted by ascending order; pal_apply walks from the head, and a later effect works on the result
// of the earlier ones.
pal_effect* effects = nullptr;
// Set when master colours or effects change and cleared by pal_apply, which does nothing without
// it.
bool dirty = false;

void shade_identity() {
    for (int c = 0; c < 256; c++) std::memset(shade_table[c], c, 256);
}

// Drawing before the first colour_init sees every colour at every level as itself.
struct shade_filler {
    shade_filler() { shade_identity(); }
} shade_filled;

// Runs in 16.16 fixed point with step in 1/256 per entry: start 10, step 128 gives 10, 10, 11, 11,
// 12. Values past 255 wrap around rather than being clamped.
void fill_ramp(uint8_t* row, int32_t start, int32_t step) {
    int64_t v = static_cast<int64_t>(start) * 65536;
    for (int i = 0; i < 256; i++) {
        row[i] = static_cast<uint8_t>(v >> 16);
        v += static_cast<int64_t>(step) * 256;
    }
}

// The weights are 0.30, 0.59 and 0.11 as fractions of 2^31, with half added before the shift to
// round. (200, 0, 0) gives grey 60. A channel whose enable is 0 becomes 0 and does not keep its
// old value.
void apply_grey(const pal_effect& e, uint8_t* rgb) {
    int64_t sum =
        int64_t{0x26666666} * rgb[0] + int64_t{0x4b851eb7} * rgb[1] + int64_t{0x0e147ae1} * rgb[2];
    int64_t g = (sum + (int64_t{1} << 30)) >> 31;
    if (g > 255) g = 255;
    uint8_t v = static_cast<uint8_t>(g);
    rgb[0] = e.red ? v : 0;
    rgb[1] = e.green ? v : 0;
    rgb[2] = e.blue ? v : 0;
}

// A blend keeps its target byte shifted up by 16; grey keeps its enables as given, since any
// non-zero value keeps the channel.
int32_t stored_component(int32_t mode, int32_t v) {
    return mode == 0 ? (v & 0xff) << 16 : v;
}

}  // namespace

// Cuts the range in place to entries 0 to 255 and tells whether anything is left: first -2, count
// 5 becomes 0 and 3; first 250, count 10 becomes 250 and 6.
bool pal_clamp_entries(int32_t& first, int32_t& count) {
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (first > 256) first = 256;
    if (count > 256 - first) count = 256 - first;
    return count > 0;
}

namespace {
// One request for the entries of the range that lie inside the palette.
void palette_request(int code, uint8_t* rgb, int first, int count) {
    int32_t f = first, n = count;
    if (!rgb || !pal_clamp_entries(f, n)) return;
    // The caller's first triple belongs to the uncut first entry, so the pointer moves on by the
    // entries cut off in front: 6 bytes for first = -2.
    wm_args_palette b{rgb + (f - first) * 3, f, n};
    wm_user_request(code, &b);
}
}  // namespace

void pal_set_hardware(const uint8_t* rgb, int first, int count) {
    palette_request(WM_PALETTE_8BIT, const_cast<uint8_t*>(rgb), first, count);
}

void pal_set_hardware_6bit(const uint8_t* rgb, int first, int count) {
    palette_request(WM_PALETTE_6BIT, const_cast<uint8_t*>(rgb), first, count);
}

const uint8_t* pal_set_hardware_runs(const uint8_t* list) {
    // The end starts out as the list itself, so a request that leaves it untouched returns the
    // start of the list.
    wm_args_runs b{list, list};
    wm_user_request(WM_PALETTE_RUNS, &b);
    return b.end;
}

void pal_get_colours(uint8_t* rgb, int first, int count) {
    palette_request(WM_PALETTE_GET, rgb, first, count);
}

// The level is a fraction of 2^31 and the target a byte shifted up by 16. Blending 100 towards 200
// at level 0x40000000, one half, gives 150. The 64-bit product cannot overflow, and the rounding
// makes level 0x7fffffff reach the target exactly.
uint8_t pal_blend_component(uint8_t c, int32_t target_shifted, int32_t level) {
    int64_t d = static_cast<int64_t>(target_shifted) - static_cast<int64_t>(c) * 65536;
    int64_t p = d * level;
    // Rounded half up, also for negative differences: add half, then shift down (floor).
    int64_t q = (p + (int64_t{1} << 30)) >> 31;
    int64_t v = (static_cast<int64_t>(c) * 65536 + q) >> 16;
    if (v < 0) v = 0;
    if (v > 255) v = 255;
    return static_cast<uint8_t>(v);
}

// When the mode cannot be selected, the tables and the master palette keep their contents. On
// success, ramps set earlier in shade_table are lost, and the master starts from the colours the
// display has now.
int colour_init(int driver, int mode) {
    colour_driver = driver;
    int ok = video_select_mode(mode);
    if (!ok) return 0;
    shade_identity();
    for (int c = 0; c < 256; c++) colour_replicate[c] = static_cast<uint32_t>(c) * 0x01010101u;
    pal_master_from_hardware();
    return ok;
}

void colour_set_ramp(int row, int32_t start, int32_t step) {
    if (row < 0 || row > 255) return;
    fill_ramp(shade_table[row], start, step);
}

void colour_set_ramp_alt(int row, int32_t start, int32_t step) {
    if (row < 0 || row > 255 || colour_alt_table < 0 || colour_alt_table > 3) return;
    fill_ramp(colour_bright_tables[colour_alt_table][row], start, step);
}

void pal_set_colours(const uint8_t* rgb, int first, int count, int apply) {
    int32_t f = first, n = count;
    if (!rgb) return;
    int skip = f < 0 ? -f : 0;
    if (pal_clamp_entries(f, n))
        std::memcpy(pal_master + f * 3, rgb + skip * 3, static_cast<size_t>(n) * 3);
    // Marked even if the range was cut to nothing. With apply 0 a caller can collect several
    // changes and send them in one pal_apply.
    dirty = true;
    if (apply) pal_apply();
}

void pal_load(const char* name, int first, int count, int apply) {
    int32_t f = first, n = count;
    if (!pal_clamp_entries(f, n)) return;
    // Read into a local buffer first, so a failed load leaves the master untouched. The clamped
    // count keeps the read within 768 bytes.
    uint8_t rgb[768];
    if (!load_file(name, rgb, n * 3, __FILE__, __LINE__)) return;
    std::memcpy(pal_master + f * 3, rgb, static_cast<size_t>(n) * 3);
    dirty = true;
    if (apply) pal_apply();
}

void pal_master_from_hardware() {
    pal_get_colours(pal_master, 0, 256);
}

bool pal_is_dirty() {
    return dirty;
}

// Effects at level 0 or below are passed over. The whole palette goes to the display, however few
// entries changed.
void pal_apply() {
    if (!dirty) return;
    std::memcpy(pal_working, pal_master, sizeof pal_working);
    for (const pal_effect* e = effects; e; e = e->next) {
        if (e->level <= 0) continue;
        int32_t first = e->first, count = e->count;
        if (!pal_clamp_entries(first, count)) continue;
        for (int32_t i = first; i < first + count; i++) {
            uint8_t* rgb = pal_working + i * 3;
            if (e->mode == 0) {
                rgb[0] = pal_blend_component(rgb[0], e->red, e->level);
                rgb[1] = pal_blend_component(rgb[1], e->green, e->level);
                rgb[2] = pal_blend_component(rgb[2], e->blue, e->level);
            } else {
                apply_grey(*e, rgb);
            }
        }
    }
    dirty = false;
    pal_set_hardware(pal_working, 0, 256);
}

// A new effect goes behind those of equal order: adding order 2 to 1, 2, 3 puts it between 2 and
// 3. It is applied at once, along with changes still pending. The list owns the node until
// pal_effect_destroy.
pal_effect* pal_effect_create(int32_t mode, int32_t order, int32_t first, int32_t count,
                              int32_t level, int32_t red, int32_t green, int32_t blue) {
    auto* e = static_cast<pal_effect*>(MEM_ALLOC(sizeof(pal_effect)));
    *e = pal_effect{};
    e->mode = mode;
    e->order = order;
    e->first = first;
    e->count = count;
    e->level = level;
    e->red = stored_component(mode, red);
    e->green = stored_component(mode, green);
    e->blue = stored_component(mode, blue);
    pal_effect** link = &effects;
    while (*link && (*link)->order <= order) link = &(*link)->next;
    e->next = *link;
    *link = e;
    dirty = true;
    pal_apply();
    return e;
}

void pal_effect_destroy(pal_effect* node) {
    // Following the link rather than the node lets the head be removed like the rest. The node is
    // not read until it has been found in the list.
    pal_effect** link = &effects;
    while (*link && *link != node) link = &(*link)->next;
    if (!*link) {
        PAL_FATAL("Palette effect not in the list");
        return;
    }
    *link = node->next;
    MEM_FREE(node);
    dirty = true;
    pal_apply();
}

void pal_effect_set_colour(pal_effect* node, int32_t red, int32_t green, int32_t blue, int apply) {
    if (!node) return;
    int32_t r = stored_component(node->mode, red), g = stored_component(node->mode, green),
            b = stored_component(node->mode, blue);
    // Compared in stored form, so a blend's bytes match after their shift. Unchanged values return
    // before the apply, even if an earlier change is still pending.
    if (node->red == r && node->green == g && node->blue == b) return;
    node->red = r;
    node->green = g;
    node->blue = b;
    dirty = true;
    if (apply) pal_apply();
}

void pal_effect_set_level(pal_effect* node, int32_t level, int apply) {
    if (!node || node->level == level) return;
    node->level = level;
    dirty = true;
    if (apply) pal_apply();
}

// Pair with pal_effects_resume: a second suspend in between would save the zeros over the real
// levels. A level set while suspended is overwritten on resume.
void pal_effects_suspend() {
    for (pal_effect* e = effects; e; e = e->next) {
        e->saved_level = e->level;
        e->level = 0;
    }
}

void pal_effects_resume() {
    for (pal_effect* e = effects; e; e = e->next) e->level = e->saved_level;
}

namespace {
void (*reset_listeners[8])() = {};
}

// Slots fill from the front, so the first empty one ends the search. A listener already present is
// not added twice, and with eight in place a further one is ignored.
void pal_add_reset_listener(void (*listener)()) {
    for (auto& l : reset_listeners) {
        if (l == listener) return;
        if (!l) {
            l = listener;
            return;
        }
    }
}

// Frees the effects as well, so pointers from pal_effect_create are invalid afterwards. The
// listeners run last and see the state already reset.
void pal_reset_for_tests() {
    while (effects) {
        pal_effect* e = effects;
        effects = e->next;
        MEM_FREE(e);
    }
    dirty = false;
    std::memset(pal_master, 0, sizeof pal_master);
    std::memset(pal_working, 0, sizeof pal_working);
    shade_identity();
    std::memset(colour_bright_tables, 0, sizeof colour_bright_tables);
    std::memset(colour_replicate, 0, sizeof colour_replicate);
    colour_alt_table = 0;
    for (auto l : reset_listeners)
        if (l) l();
}
