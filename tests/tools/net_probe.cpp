// A small program on the library's network layer, for tests that run many copies at once: it
// opens the network (VYR_NET_* as the game reads them) on a channel, broadcasts every interval,
// expires nodes older than an age, and writes its node table to the network log (VYR_NET_LOG)
// whenever it changes. Under VYR_CLOCK=virtual it runs on the virtual clock.
//
//   net_probe [--channel n] [--seconds s] [--interval ticks] [--age ticks]
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "library/network/link_clock.h"
#include "library/network/net.h"
#include "library/network/netlog.h"
#include "library/os/file.h"
#include "library/system/timer.h"
#include "library/system/window.h"

namespace {

volatile sig_atomic_t stop = 0;

void on_signal(int) {
    stop = 1;
}

void ignore(net_packet*) {}

std::string table_fields() {
    std::string labels;
    for (int i = 0; i < NET_NODES; i++)
        if (net_node_used(i)) labels += std::string(labels.empty() ? "" : ",") + netlog_quote(net_node_label(i));
    return "\"self\":" + std::to_string(net_self_index()) + ",\"labels\":[" + labels + "]";
}

}  // namespace

int main(int argc, char** argv) {
    int channel = 0, seconds = 5, interval = 200, age = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        int v = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--channel")) channel = v;
        if (!strcmp(argv[i], "--seconds")) seconds = v;
        if (!strcmp(argv[i], "--interval")) interval = v;
        if (!strcmp(argv[i], "--age")) age = v;
    }
    signal(SIGTERM, on_signal);
    signal(SIGINT, on_signal);
    debug_init();
    global_app_active = 1;
    const char* clock = getenv("VYR_CLOCK");
    if (clock && !strcmp(clock, "virtual")) timer_set_virtual(true, nullptr);
    timer_start();
    net_set_socket(channel);
    net_init();
    if (net_network_type() != NET_TYPE_IPX) {
        fprintf(stderr, "net_probe: no network\n");
        return 2;
    }
    net_set_receive_handler(ignore);
    auto real_start = std::chrono::steady_clock::now();
    int32_t start = time_now();
    int32_t last = start - interval;
    std::string shown;
    uint8_t message[476] = {2};
    strcpy(reinterpret_cast<char*>(message) + 4, "PROBE");
    // The run is bounded by its seconds on the library's clock, which paces to real time while
    // the network is open.
    while (!stop && time_now() - start < seconds * 200) {
        if (time_now() - last >= interval) {
            last = time_now();
            net_broadcast(message, sizeof message);
            long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now() - real_start)
                                            .count());
            netlog_write("probe_broadcast", "\"real_ms\":" + std::to_string(ms));
        }
        net_poll();
        net_dispatch_received();
        if (age > 0) net_expire_nodes(age);
        std::string now = table_fields();
        if (now != shown) {
            netlog_write("nodes", now);
            shown = now;
        }
        link_clock_wait();
    }
    net_layer* l = net_current();
    netlog_write("probe_drops", "\"magic\":" + std::to_string(l->drops.magic) +
                                    ",\"version\":" + std::to_string(l->drops.version) +
                                    ",\"channel\":" + std::to_string(l->drops.channel) +
                                    ",\"network\":" + std::to_string(l->drops.network) +
                                    ",\"length\":" + std::to_string(l->drops.length) +
                                    ",\"table_full\":" + std::to_string(l->drops.table_full));
    net_shutdown();
    return 0;
}
