// The speech stack and the radio chatter.
#include "game/sound/speech.h"

#include "game/sound/neighbours.h"
#include "game/sound/sound.h"

// count is the index of the next free entry, so entries at or above it stay -1 and the last sample
// pushed is the first one out.
speech_stack_t speech_stack = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 0};
// On the scale that makes 24000 ticks two minutes, the first call waits at least thirty seconds.
int32_t speech_next_chatter_time = 6000;
int32_t speech_first_chatter = 0;

namespace {

constexpr int32_t CHATTER_FIRST = 51;
// The draw spans samples 51 to 130, since 51 + 80 - 1 = 130.
constexpr int32_t CHATTER_COUNT = 80;
constexpr int32_t CHATTER_OPENING = 59;
constexpr int32_t CHATTER_QUIET_UNTIL = 24000;  // the first two minutes

bool in(int32_t s, const int32_t* list, int n) {
    for (int i = 0; i < n; i++)
        if (list[i] == s) return true;
    return false;
}

// Calls that never fit at random, and those that make no sense early in a flight.
bool chatter_excluded(int32_t s) {
    // 59 is barred here because it is the opening call, which speech_radio_chatter puts in after
    // this test has passed.
    static const int32_t never[] = {59,  61,  62,  65,  69,  74,  91,  99,  100,
                                    107, 108, 117, 119, 121, 123, 125, 126, 130};
    static const int32_t early[] = {52,  60,  78,  89,  98,  102, 103, 104, 105,
                                    110, 111, 112, 113, 122, 124, 127, 128};
    if (in(s, never, sizeof never / sizeof never[0])) return true;
    return global_time < CHATTER_QUIET_UNTIL && in(s, early, sizeof early / sizeof early[0]);
}

// A channel number may outlive its sound, so a slot whose channel has finished playing also counts
// as free.
bool speech_slot_free() {
    return sound_speech_channel < 0 || sound_channel_sample(sound_speech_channel) < 0;
}

}  // namespace

void speech_stack_clear() {
    for (int32_t& e : speech_stack.entries) e = -1;
    speech_stack.count = 0;
}

int32_t speech_stack_push(int32_t sample) {
    if (speech_stack.count >= SPEECH_STACK_SIZE) return -1;
    speech_stack.entries[speech_stack.count++] = sample;
    return 0;
}

// Does nothing while a call is still playing, so stacked samples wait their turn instead of
// overlapping.
void speech_stack_pop() {
    if (speech_stack.count <= 0 || !speech_slot_free()) return;
    int32_t sample = speech_stack.entries[--speech_stack.count];
    speech_stack.entries[speech_stack.count] = -1;
    sound_play_speech(sample);
}

// With number 3, first 0 and second 1 the pushes are 146, 133, 143, and the pops play 143, 133,
// 146.
void speech_say_phrase(int32_t number, int32_t first, int32_t second) {
    if (view_get_mode() != 0) return;
    // Heard last to first: 143/144, then the number, then 145/146.
    speech_stack_push(first == 0 ? 146 : 145);
    speech_stack_push(130 + number);
    speech_stack_push(second == 0 ? 144 : 143);
}

// Callsign 0 gives row 164; the table ends at row 206, so pilot_callsign has to stay within 0..42.
int32_t speech_callsign_sample() {
    return 164 + pilot_callsign;
}

void speech_radio_chatter() {
    int32_t flow = gameflow_get();
    if (flow == 1 || flow == 2) return;
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) return;
    if (acceleration != 1 || global_time < speech_next_chatter_time) return;
    int32_t s = CHATTER_FIRST + game_random() % CHATTER_COUNT;
    // An excluded draw sets no new time: another is drawn in the next step.
    if (chatter_excluded(s)) return;
    // The first draw that passes is replaced by the opening call, so the drawn sample itself is
    // not heard.
    if (!speech_first_chatter) {
        s = CHATTER_OPENING;
        speech_first_chatter = 1;
    }
    sound_play_message(s);
    // The next call is due 1000 to 2999 ticks on, about 5 to 15 seconds.
    speech_next_chatter_time = global_time + 1000 + game_random() % 2000;
}

int32_t speech_sample_rate = 22000;
