// ANIM player: full-screen 8-bit animations streamed through a 1 MB buffer, one frame per 80 ms.
#pragma once
#include <cstdint>

enum : int32_t {
    ANIM_BUFFER_SIZE = 0x100000,
    ANIM_RING_SIZE = 300,
    ANIM_READ_STEP = 512,
    ANIM_FRAME_TICKS = 16,  // 5 ms units
    ANIM_MAX_WIDTH = 800,
    ANIM_MAX_HEIGHT = 600,
};

// Frame flags: the image coding (the first set bit of 1, 2, 0x10 wins) and the palette kind.
enum : uint8_t { ANIM_RAW = 0x01, ANIM_MASK = 0x02, ANIM_BLOCKS = 0x10, ANIM_PALETTE_RUNS = 0x20 };

// Set by the start-up: the stream buffer then stays between animations.
extern int anim_keep_buffer;
void anim_register_exit_handler();

// 1 when the user stopped it (or there is no 320 x 200 mode), 0 at its end, when the file is
// missing or when it is not an animation (or goes bad on the way).
int anim_play(const char* name);

// Takes every pending event; true at a key press or a click, which also drops the rest.
bool anim_stop_requested();

// Image decoders into a width x height target of the given pitch. False when the data runs
// out before the image is complete (what was decoded by then stays).
bool anim_decode_raw(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                     int32_t width, int32_t height);
bool anim_decode_mask(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                      int32_t width, int32_t height);
// The block coder writes whole 8-row blocks: its target needs anim_block_rows(height) rows.
inline int32_t anim_block_rows(int32_t height) {
    return (height + 7) / 8 * 8;
}
bool anim_decode_blocks(const uint8_t* data, int32_t size, uint8_t* target, int32_t pitch,
                        int32_t width, int32_t height);
// Whether a palette run list lies wholly within size bytes and within the 256 entries.
bool anim_palette_runs_valid(const uint8_t* data, int32_t size);
