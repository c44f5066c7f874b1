// Any bytes as the partner's 96-byte record and its list frames: read, checked and applied to
// a flight with a partner drone. Nothing from the partner is fatal, and a record that is read
// holds only values in their ranges.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/netplay/netplay.h"
#include "game/netplay/pair.h"

namespace {
drone peer{}, own{};
void quiet_comms(const char*, int32_t, int32_t) {}
void quiet_log(const char*, const char*) {}
// Finds nothing for any arguments, so code that looks a drone up through this hook gets a null
// pointer.
drone* no_drone(int32_t, int32_t) {
    return nullptr;
}
// Only sets the dead flag, and the flag lasts until the next input resets both drones.
void drone_down(drone* d, int32_t) {
    d->dead = 1;
}
void nothing_to(drone*) {}
drone* own_drone() {
    return &own;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1) return 0;
    // The defaults go in first, so the quiet replacements below stay in force.
    netplay_use_default_calls();
    netplay.comms = quiet_comms;
    netplay.log = quiet_log;
    netplay.find_drone = no_drone;
    netplay.destroy_mobile = drone_down;
    netplay.drop_chaff = nothing_to;
    netplay.drop_flare = nothing_to;
    netplay.user_drone = own_drone;
    // Bits of the first byte choose the setup: 0x0B gives game mode 2, player 2 and message set 2.
    game_mode = 1 + data[0] % 2;
    networked = 1;
    two_player_number = 1 + (data[0] >> 1) % 2;
    pair_start();
    // Both drones are static, so they are zeroed to keep one input's changes out of the next.
    peer = drone{};
    own = drone{};
    net_player_table[1 - net_own_index].player_drone = &peer;
    pair_message_set = (data[0] & 8) ? 2 : PAIR_SET_NONE;
    game_running = 1;
    gameloop_clear_end_reason();
    end_countdown = end_countdown_running = 0;
    // Only whole records are taken: 193 bytes give records at 1 and 97, and a shorter tail is left
    // unread.
    for (size_t at = 1; at + PAIR_RECORD_SIZE <= size; at += PAIR_RECORD_SIZE) {
        pair_record r;
        if (!pair_read_record(data + at, PAIR_RECORD_SIZE, &r)) continue;
        if (r.end_reason > 12 || r.kill_count > PAIR_KILLS_MAX || r.gob_count > PAIR_GOBS_MAX ||
            r.ticks > 200 || r.target_kind < 0 || r.target_kind > 2 || r.canned > 10)
            abort();
        pair_apply_record(r);
        net_kill_record kills[NET_MAX_KILLS];
        net_gob_record gobs[NET_MAX_GOBS];
        // The same bytes are read again as lists, running from this record to the input's end.
        int32_t rest = static_cast<int32_t>(size - at);
        if (pair_read_kills(data + at, rest, kills) > PAIR_KILLS_MAX) abort();
        if (pair_read_gobs(data + at, rest, gobs) > PAIR_GOBS_MAX) abort();
    }
    // Both slots are cleared, whichever of them held the peer.
    net_player_table[0].player_drone = net_player_table[1].player_drone = nullptr;
    networked = 0;
    game_mode = 0;
    return 0;
}
