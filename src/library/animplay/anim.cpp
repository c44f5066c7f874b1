// The ANIM player. Reading, decoding and showing are interleaved by streaming steps on the
// calling thread, with thread switching locked for the whole animation.
#include "library/animplay/anim.h"

#include <algorithm>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/system/memory.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/system/window.h"

int anim_keep_buffer = 0;

namespace {

// A bounded reader over one frame's data: every take past the end fails and stays failed.
struct cursor {
    const uint8_t* p;
    int32_t left;
    bool ok = true;

    uint8_t byte() {
        if (left < 1) {
            ok = false;
            return 0;
        }
        left--;
        return *p++;
    }
    const uint8_t* take(int32_t n) {
        if (n < 0 || left < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* at = p;
        p += n;
        left -= n;
        return at;
    }
};

enum stream_state : int { DONE = 0, RING_FULL = 1, WAITING = 2, READ_HEADER = 3, READ_DATA = 4 };

struct ring_entry {
    uint8_t flags;
    uint32_t size;
    uint32_t palette_size;
    uint32_t pos;
};

struct player {
    file_handle* file;
    uint8_t* buffer;
    int32_t frame_count, width, height;
    ring_entry ring[ANIM_RING_SIZE];
    int32_t read_index, write_index, queued;
    uint32_t write_pos;
    uint32_t remaining;
    int32_t frames_read;
    int state;
    bool bad;  // the file broke off or holds impossible sizes
    int32_t last_shown;
    screen* scr;
};

player anim;
uint8_t* kept_buffer = nullptr;

void anim_exit() {}

uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool read_exact(void* into, int32_t n) {
    if (n == 0) return true;
    return file_read(anim.file, into, n, __FILE__, __LINE__) == n;
}

// Reads the next frame's header into the ring entry at the write index, checking its sizes.
bool read_frame_header() {
    uint8_t h[5];
    ring_entry& e = anim.ring[anim.write_index];
    if (!read_exact(h, 5)) return false;
    e.flags = h[0];
    e.size = le32(h + 1);
    e.palette_size = 768;
    if (e.flags & ANIM_PALETTE_RUNS) {
        uint8_t p[4];
        if (!read_exact(p, 4)) return false;
        e.palette_size = le32(p);
    }
    // A frame larger than the buffer could never be placed; the palette lies inside the data.
    return e.size <= ANIM_BUFFER_SIZE && e.palette_size <= e.size && e.palette_size > 0;
}

// Places the entry at the write position, back at the start when it would pass the end.
void place_entry() {
    ring_entry& e = anim.ring[anim.write_index];
    if (anim.write_pos + e.size > ANIM_BUFFER_SIZE) anim.write_pos = 0;
    e.pos = anim.write_pos;
    anim.remaining = e.size;
}

// Whether the entry's region leaves alone every frame not yet shown (the one on show
// included): a frame that wraps to the buffer's start must not land on one that waits its turn.
bool region_free() {
    const ring_entry& e = anim.ring[anim.write_index];
    for (int32_t i = 0; i < anim.queued; i++) {
        const ring_entry& q = anim.ring[(anim.read_index + i) % ANIM_RING_SIZE];
        if (e.pos < q.pos + q.size && q.pos < e.pos + e.size) return false;
    }
    return true;
}

void entry_complete() {
    anim.write_pos = anim.ring[anim.write_index].pos + anim.ring[anim.write_index].size;
    anim.write_index = (anim.write_index + 1) % ANIM_RING_SIZE;
    anim.frames_read++;
    anim.queued++;
}

void fail() {
    anim.bad = true;
    anim.state = DONE;
}

void prefill() {
    anim.write_pos = 0;
    for (;;) {
        if (anim.frames_read >= anim.frame_count) {
            anim.state = DONE;
            return;
        }
        if (anim.queued >= ANIM_RING_SIZE) {
            anim.state = RING_FULL;
            return;
        }
        if (!read_frame_header()) return fail();
        ring_entry& e = anim.ring[anim.write_index];
        if (anim.write_pos + e.size > ANIM_BUFFER_SIZE) {
            place_entry();
            anim.state = WAITING;
            return;
        }
        place_entry();
        if (!read_exact(anim.buffer + e.pos, static_cast<int32_t>(e.size))) return fail();
        entry_complete();
    }
}

// One unit of streaming work; false when there was nothing to do.
bool stream_step() {
    switch (anim.state) {
        case RING_FULL:
            // Waiting for a free entry is no work: the pacing must let the clock run meanwhile.
            if (anim.queued >= ANIM_RING_SIZE) return false;
            anim.state = READ_HEADER;
            return true;
        case READ_HEADER:
            if (!read_frame_header()) {
                fail();
                return true;
            }
            place_entry();
            anim.state = region_free() ? READ_DATA : WAITING;
            return true;
        case WAITING:
            if (!region_free()) return false;
            anim.state = READ_DATA;
            return true;
        case READ_DATA: {
            const ring_entry& e = anim.ring[anim.write_index];
            uint32_t n = std::min<uint32_t>(anim.remaining, ANIM_READ_STEP);
            uint8_t* at = anim.buffer + e.pos + (e.size - anim.remaining);
            if (!read_exact(at, static_cast<int32_t>(n))) {
                fail();
                return true;
            }
            anim.remaining -= n;
            if (n < ANIM_READ_STEP) {
                entry_complete();
                anim.state = anim.frames_read >= anim.frame_count ? DONE : READ_HEADER;
                // Once every frame is in, a full ring must not lead to one more header read.
                if (anim.state != DONE && anim.queued >= ANIM_RING_SIZE) anim.state = RING_FULL;
            }
            return true;
        }
        default:
            return false;
    }
}

bool elapsed_since(int32_t since, int32_t units) {
    return static_cast<int32_t>(static_cast<uint32_t>(time_now()) - static_cast<uint32_t>(since)) >=
           units;
}

// Paces, presents the decoded image, then loads the frame's palette.
void show_frame(const ring_entry& e) {
    while (!elapsed_since(anim.last_shown, ANIM_FRAME_TICKS))
        if (!stream_step()) busy_delay(0);
    anim.last_shown = time_now();
    screen_show();
    const uint8_t* palette = anim.buffer + e.pos;
    if (e.flags & ANIM_PALETTE_RUNS)
        pal_set_hardware_runs(palette);
    else
        pal_set_hardware_6bit(palette, 0, 256);
}

// Decodes and shows the frame at the read index; false when its data is bad.
bool play_frame(const ring_entry& e) {
    const uint8_t* data = anim.buffer + e.pos;
    if ((e.flags & ANIM_PALETTE_RUNS) &&
        !anim_palette_runs_valid(data, static_cast<int32_t>(e.palette_size)))
        return false;
    const uint8_t* image = data + e.palette_size;
    int32_t size = static_cast<int32_t>(e.size - e.palette_size);
    uint8_t* target = anim.scr->pixels;
    int32_t pitch = anim.scr->width + anim.scr->extra;
    bool ok;
    if (e.flags & ANIM_RAW)
        ok = anim_decode_raw(image, size, target, pitch, anim.width, anim.height);
    else if (e.flags & ANIM_MASK)
        ok = anim_decode_mask(image, size, target, pitch, anim.width, anim.height);
    else if (e.flags & ANIM_BLOCKS)
        ok = anim_decode_blocks(image, size, target, pitch, anim.width, anim.height);
    else
        return true;  // no image: nothing is shown
    if (!ok) return false;
    show_frame(e);
    return true;
}

bool header_valid(const uint8_t* h) {
    if (memcmp(h, "ANIM", 4) != 0) return false;
    anim.frame_count = le16(h + 4);
    anim.width = le16(h + 6);
    anim.height = le16(h + 8);
    // Narrower than the display, the display copy would read past the rows; the block coder
    // works in whole 8 x 8 blocks across (any height: the screen has rows for a last part-block).
    return anim.width >= 320 && anim.width <= ANIM_MAX_WIDTH && anim.width % 8 == 0 &&
           anim.height > 0 && anim.height <= ANIM_MAX_HEIGHT;
}

void close_down() {
    if (anim.file) file_close(anim.file);
    anim.file = nullptr;
    if (anim.buffer && !anim_keep_buffer) {
        MEM_FREE(anim.buffer);
        kept_buffer = nullptr;
    }
    anim.buffer = nullptr;
    thread_unlock();
}

}  // namespace

void anim_register_exit_handler() {
    exit_add_handler(anim_exit);
}

bool anim_stop_requested() {
    event ev;
    while (event_get(&ev)) {
        if ((ev.type == EV_KEY && !(ev.a & 0x80)) || ev.type == EV_MOUSE_CLICK) {
            while (event_get(&ev)) {
            }
            return true;
        }
    }
    return false;
}

int anim_play(const char* name) {
    // The mode list is read once, by the first mode set or here.
    wm_args_word levels{0};
    wm_user_request(WM_DISPLAY_INIT_MODES, &levels);
    if (!video_mode_available(3)) return 1;
    thread_lock();
    anim = player{};
    if (!file_exists(name)) {
        thread_unlock();
        return 0;
    }
    anim.file = file_open(name, FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    uint8_t header[12];
    if (!read_exact(header, 12) || !header_valid(header)) {
        close_down();
        return 0;
    }
    if (!kept_buffer) kept_buffer = static_cast<uint8_t*>(MEM_ALLOC(ANIM_BUFFER_SIZE));
    anim.buffer = kept_buffer;
    prefill();
    video_select_mode(3);
    screen* previous = screen_current();
    anim.scr = screen_create(anim.width, std::max<int32_t>(anim_block_rows(anim.height), 200));
    screen_select(anim.scr);
    screen_clear(0);
    // Start at once: the first frame is not held back by the pace.
    anim.last_shown = time_now() - ANIM_FRAME_TICKS;
    int saved_vblank = video_vblank_palette;
    video_vblank_palette = 1;

    int result = 0;
    for (int32_t shown = 0; shown < anim.frame_count; shown++) {
        while (anim.queued == 0 && !anim.bad) stream_step();
        if (anim.queued == 0) break;
        if (!play_frame(anim.ring[anim.read_index])) break;
        anim.read_index = (anim.read_index + 1) % ANIM_RING_SIZE;
        anim.queued--;
        if (anim_stop_requested()) {
            result = 1;
            break;
        }
    }

    video_vblank_palette = saved_vblank;
    screen_destroy(anim.scr);
    // The caller draws on: leave it its own screen rather than none.
    screen_select(previous);
    anim.scr = nullptr;
    close_down();
    return result;
}

bool anim_decode_raw(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                     int32_t width, int32_t height) {
    cursor c{data, size};
    for (int32_t y = 0; y < height; y++) {
        const uint8_t* row = c.take(width);
        if (!row) return false;
        memcpy(target + static_cast<size_t>(y) * pitch, row, static_cast<size_t>(width));
    }
    return true;
}

bool anim_decode_mask(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                      int32_t width, int32_t height) {
    int32_t groups = width / 8;
    cursor masks{data, size};
    if (!masks.take(groups * height)) return false;
    cursor pixels = masks;
    pixels.byte();  // one byte between the masks and the pixels is skipped
    if (!pixels.ok) return false;
    masks = cursor{data, groups * height};
    for (int32_t y = 0; y < height; y++) {
        uint8_t* row = target + static_cast<size_t>(y) * pitch;
        for (int32_t g = 0; g < groups; g++) {
            uint8_t m = masks.byte();
            for (int k = 0; k < 8; k++)
                if (m & (0x80 >> k)) {
                    uint8_t v = pixels.byte();
                    if (!pixels.ok) return false;
                    row[8 * g + k] = v;
                }
        }
    }
    return true;
}

namespace {

bool decode_block(cursor& c, uint8_t* b, int32_t pitch) {
    uint8_t type = c.byte();
    if (!c.ok) return false;
    switch (type) {
        case 0: {
            uint8_t colour = c.byte();
            if (!c.ok) return false;
            for (int y = 0; y < 8; y++) memset(b + y * pitch, colour, 8);
            return true;
        }
        case 1:
        case 2:
        case 3:
        case 4: {
            int bits = type;
            const uint8_t* colours = c.take(1 << bits);
            const uint8_t* rows = c.take(8 * bits);
            if (!colours || !rows) return false;
            uint32_t mask = (1u << bits) - 1;
            for (int y = 0; y < 8; y++) {
                uint32_t v = 0;
                for (int i = 0; i < bits; i++)
                    v |= static_cast<uint32_t>(rows[y * bits + i]) << (8 * i);
                for (int k = 0; k < 8; k++) b[y * pitch + k] = colours[(v >> (k * bits)) & mask];
            }
            return true;
        }
        case 5:
            return true;
        case 6:
        case 7: {
            uint8_t cols[8] = {};
            uint8_t row_mask = type == 6 ? c.byte() : 0xFF;
            for (int y = 0; y < 8; y++)
                if (row_mask & (1 << y)) cols[y] = c.byte();
            if (!c.ok) return false;
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    if (cols[y] & (1 << x)) {
                        uint8_t v = c.byte();
                        if (!c.ok) return false;
                        b[y * pitch + x] = v;
                    }
            return true;
        }
        default:
            c.byte();
            return c.ok;
    }
}

}  // namespace

bool anim_decode_blocks(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                        int32_t width, int32_t height) {
    cursor c{data, size};
    for (int32_t by = 0; by < height; by += 8)
        for (int32_t bx = 0; bx + 8 <= width; bx += 8)
            if (!decode_block(c, target + static_cast<size_t>(by) * pitch + bx, pitch))
                return false;
    return true;
}

bool anim_palette_runs_valid(const uint8_t* data, int32_t size) {
    cursor c{data, size};
    int runs = c.byte();
    for (int r = 0; r < runs && c.ok; r++) {
        int first = c.byte();
        int count = c.byte();
        if (first + count > 256) return false;
        c.take(3 * count);
    }
    return c.ok;
}
