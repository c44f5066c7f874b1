// Game messages from the network: the first two bytes choose what this machine is doing (lobby
// or flight, which play, which player it is, who has a drone), the rest is one datagram from a
// node. Whatever it holds, the check reads nothing outside it; a snapshot record unpacks from any
// 32 bytes.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/netplay/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 2) return 0;
    net_guard_state g;
    g.running = data[0] & 1;
    g.client_server = data[0] >> 1 & 1;
    g.own_index = (data[0] >> 2 & 3) - 1;
    g.server_index = data[0] >> 4 & 1;
    g.game_mode = (data[0] >> 5) % 7;
    g.game_flow = 5 + (data[1] & 1);
    g.remote_count = data[1] >> 1 & 3;
    g.mission_lines = 4;
    for (int i = 0; i < NET_PLAYERS; i++) {
        g.slot[i] = i < 4 ? static_cast<uint8_t>(i) : 0xFF;
        g.has_drone[i] = (data[1] >> 3 & 7) > i;
    }
    int32_t node = data[1] >> 6;
    int32_t length = static_cast<int32_t>(size - 2 > 600 ? 600 : size - 2);
    net_message m;
    net_check_message(g, node, data + 2, length, &m);
    if (length >= NET_SNAPSHOT_RECORD_SIZE) {
        net_snapshot_record r;
        net_unpack_snapshot_record(data + 2, &r);
    }
    return 0;
}
