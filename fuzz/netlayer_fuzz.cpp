// Datagrams from the network through the header check and node learning: the input is a run
// of datagrams, each after a byte that picks its sender (one of 20 addresses, so the table
// fills) and a 16-bit length, with now and then a removal, an expiry or a send in between.
// Whatever arrives, the layer reads nothing outside it and its table stays whole.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "library/network/ipx.h"
#include "library/network/net.h"
#include "support/fake_hub.h"

namespace {

void take(net_packet* p) {
    if (p->length < 0 || p->length > NET_PACKET_DATA) abort();
    for (int i = p->length; i < NET_PACKET_DATA; i++)
        if (p->data[i]) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fake_hub hub;
    fake_endpoint* end = hub.add({0x7F000001, 30000}, 7);
    net_layer layer;
    net_layer_init(&layer, end);
    net_use(&layer);
    net_init();
    net_set_receive_handler(take);
    size_t at = 0;
    for (int round = 0; round < 200 && at + 3 <= size; round++) {
        uint8_t pick = data[at];
        size_t n = data[at + 1] | data[at + 2] << 8;
        at += 3;
        if (n > size - at) n = size - at;
        end->inject({0x7F000001, static_cast<uint16_t>(30000 + pick % 20)},
                    std::vector<uint8_t>(data + at, data + at + n));
        at += n;
        switch (pick >> 5) {
            case 1: net_remove_node(pick & 15); break;
            case 2: net_expire_nodes(pick & 31); break;
            case 3: net_send(pick & 15, data, static_cast<int32_t>(n < 548 ? n : 548)); break;
            case 4: net_set_node_sorting(pick & 1); break;
            default: break;
        }
        net_poll();
        net_dispatch_received();
        int used = 0;
        for (int i = 0; i < NET_NODES; i++) used += net_node_used(i);
        if (used != net_count_remote() + (net_self_index() >= 0)) abort();
    }
    net_shutdown();
    net_layer_release(&layer);
    net_use(nullptr);
    return 0;
}
