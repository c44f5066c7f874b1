// Three network layers in one process over real UDP on the loopback interface.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "library/network/net.h"
#include "library/os/cursor.h"
#include "platform/net/datagram.h"

namespace {

struct heard {
    net_layer* layer;
    int32_t node, type;
};
// One log for all three layers; each entry names its layer, and the test clears the log between
// phases.
std::vector<heard> heard_packets;

// The handler is not told which layer received the packet, so it asks net_current(). That holds
// because poll_until selects a layer before dispatching its packets.
void keep(net_packet* p) {
    byte_cursor r(p->data, 4);
    heard_packets.push_back({net_current(), p->node, static_cast<int32_t>(r.le32())});
}

struct udp_machines {
    // Declared before the layers and so destroyed after them, since each layer is initialised with
    // a raw pointer to its transport.
    std::vector<std::unique_ptr<platform::DatagramTransport>> transports;
    std::vector<std::unique_ptr<net_layer>> layers;
    int base;

    udp_machines() {
        // A port range of this run's own, so that parallel runs never hear each other.
        std::random_device rd;
        // Gives a multiple of ten from 20000 to 28990.
        base = 20000 + static_cast<int>(rd() % 900) * 10;
        uint32_t network_id = rd();
        for (int i = 0; i < 3; i++) {
            platform::udp_settings s;
            s.iface = 0x7F000001;
            s.mode = platform::net_mode::multicast;  // loopback: the broadcast address all the same
            s.port_base = base;
            // The three layers share one IP address, so the port alone makes them different nodes.
            s.node_port = base + 100 + i;
            s.network_id = network_id;
            std::string error;
            transports.push_back(platform::udp_transport_make(s, &error));
            EXPECT_TRUE(transports.back()) << error;
            layers.push_back(std::make_unique<net_layer>());
            net_layer_init(layers.back().get(), transports.back().get());
            // The net_ calls act on the selected layer, so it has to be selected before net_init.
            net_use(layers.back().get());
            net_init();
            net_set_receive_handler(keep);
        }
    }
    ~udp_machines() {
        for (auto& l : layers) {
            // Shutdown also acts on the selected layer. The final net_use(nullptr) keeps the
            // global selection from pointing at a destroyed layer.
            net_use(l.get());
            net_shutdown();
            net_layer_release(l.get());
        }
        net_use(nullptr);
    }
    void on(int i) { net_use(layers[static_cast<size_t>(i)].get()); }
    // A target of -2 means broadcast; other values go to net_send as a node index. The type fills
    // the first four bytes, where keep reads it back.
    void send_type(int i, int32_t type, int to = -2) {
        on(i);
        std::vector<uint8_t> m(476, 0);
        put_le32(m.data(), static_cast<uint32_t>(type));
        if (to == -2)
            net_broadcast(m.data(), 476);
        else
            net_send(to, m.data(), 476);
        net_poll();
    }
    // Polls every layer until done() holds, at most a second of real time.
    template <class Done>
    bool poll_until(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(1000)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            for (int i = 0; i < 3; i++) {
                on(i);
                net_wait(1);
                net_poll();
                net_dispatch_received();
            }
            if (done()) return true;
        }
        return false;
    }
    int heard_by(int i, int32_t type) {
        int n = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matching packets.
        for (const heard& h : heard_packets) n += h.layer == layers[static_cast<size_t>(i)].get() && h.type == type;
        return n;
    }
};

TEST(UdpLoopback, ThreeLayersLearnEachOtherAndThemselves) {
    heard_packets.clear();
    udp_machines m;
    for (int i = 0; i < 3; i++) m.send_type(i, 2);
    ASSERT_TRUE(m.poll_until([&] {
        for (int i = 0; i < 3; i++) {
            m.on(i);
            if (net_count_remote() != 2 || net_self_index() != i) return false;
        }
        return true;
    }));
    char label[16];
    for (int i = 0; i < 3; i++) {
        m.on(i);
        for (int n = 0; n < 3; n++) {
            // The label is the address and then the port, both in hex: with base 20000, node 0 has
            // port 20100 and the label "7f0000014e84".
            snprintf(label, sizeof label, "7f000001%04x", m.base + 100 + n);
            EXPECT_STREQ(net_node_label(n), label);
        }
    }

    // A directed send reaches only its node; a broadcast reaches all three.
    heard_packets.clear();
    m.send_type(0, 12, 2);
    m.send_type(1, 13);
    ASSERT_TRUE(m.poll_until([&] { return m.heard_by(0, 13) && m.heard_by(1, 13) && m.heard_by(2, 13); }));
    // A condition that never holds makes poll_until run its full 150 ms. Only waiting can show
    // that a packet did not go to the wrong layer or arrive twice.
    m.poll_until([] { return false; }, std::chrono::milliseconds(150));  // let anything stray arrive
    EXPECT_EQ(m.heard_by(2, 12), 1);
    EXPECT_EQ(m.heard_by(0, 12) + m.heard_by(1, 12), 0);

    // Another channel: the own address stays, the old channel is no longer heard.
    m.on(0);
    // Only layer 0 changes channel, so the checks below look for silence in both directions
    // between it and the other two.
    ASSERT_EQ(net_reopen(0x1236), 1);
    heard_packets.clear();
    m.send_type(1, 14);
    m.send_type(0, 15);
    ASSERT_TRUE(m.poll_until([&] { return m.heard_by(0, 15) == 1; }));
    m.poll_until([] { return false; }, std::chrono::milliseconds(150));
    EXPECT_EQ(m.heard_by(0, 14), 0);
    EXPECT_EQ(m.heard_by(1, 15) + m.heard_by(2, 15), 0);
    m.on(0);
    EXPECT_EQ(net_self_index(), 0) << "the node address did not change";
    EXPECT_EQ(net_count_remote(), 2);
}

}  // namespace
