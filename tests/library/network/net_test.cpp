/*
 * Runs several network layers in one process, each bound to its own endpoint on one fake hub, and
 * checks what they learn of each other, deliver and drop. The layer functions act on whichever
 * layer was selected last, so the selection must be right before each step. Polling moves packets
 * between layer and hub, and dispatching hands received ones to a handler that appends them to a
 * list shared by all machines. The header test skips all that and passes hand-built datagrams
 * straight to the check.
 */
#include "library/network/net.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "library/network/ipx.h"
#include "library/os/cursor.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/expect_fatal.h"
#include "support/fake_hub.h"

namespace {

constexpr uint32_t LOOPBACK = 0x7F000001;

// A game message of the usual size with its type word.
std::vector<uint8_t> message(int32_t type, int32_t length = 476) {
    std::vector<uint8_t> m(static_cast<size_t>(length), 0);
    put_le32(m.data(), static_cast<uint32_t>(type));
    return m;
}

struct received_packet {
    net_layer* layer;
    int32_t node, length, type;
    bool tail_zero;
};
// Global because the receive handler is a plain function with no argument for a test's own data.
// Tests that look at it clear it before the step they measure.
std::vector<received_packet> received;

void keep_packet(net_packet* p) {
    bool zero = true;
    // Looks at the buffer beyond the stated length, so a byte left by an earlier, longer packet
    // shows up. A packet that fills the buffer passes, with nothing left to look at.
    for (int i = p->length; i < NET_PACKET_DATA; i++) zero = zero && p->data[i] == 0;
    byte_cursor r(p->data, 4);
    received.push_back({net_current(), p->node, p->length, static_cast<int32_t>(r.le32()), zero});
}

// Machines on one fake hub, each with its network layer open on the default channel.
struct machines {
    fake_hub hub;
    std::vector<fake_endpoint*> ends;
    // Held by pointer so that a layer keeps its address when the vector grows: the current
    // selection and the received list both hold such addresses.
    std::vector<std::unique_ptr<net_layer>> layers;

    explicit machines(uint32_t seed = 1, fake_hub_faults faults = {}) : hub(seed, faults) {}
    ~machines() {
        // Shutdown works on the selected layer, so each is selected first. The hub is still alive
        // here, as members are destroyed only after this body.
        for (auto& l : layers) {
            net_use(l.get());
            net_shutdown();
            net_layer_release(l.get());
        }
        net_use(nullptr);
    }
    net_layer* add(uint16_t port, uint32_t network_id = 0) {
        ends.push_back(hub.add({LOOPBACK, port}, network_id));
        layers.push_back(std::make_unique<net_layer>());
        net_layer* l = layers.back().get();
        // Order matters: the layer is bound to its endpoint, then selected, and only then do
        // net_init() and the handler call act on it. The new machine stays selected on return.
        net_layer_init(l, ends.back());
        net_use(l);
        net_init();
        net_set_receive_handler(keep_packet);
        return l;
    }
    void on(size_t i) { net_use(layers[i].get()); }
    void broadcast_from(size_t i) {
        on(i);
        std::vector<uint8_t> m = message(2);
        net_broadcast(m.data(), static_cast<int32_t>(m.size()));
        net_poll();
    }
    // Every machine polls, for as many rounds as asked, with the hub's clock moving on.
    void settle(int rounds = 20) {
        for (int r = 0; r < rounds; r++) {
            hub.advance(1);
            for (size_t i = 0; i < layers.size(); i++) {
                // The selection must hold through both calls, since keep_packet() files a packet
                // under the current layer. The last machine is left selected, so tests select
                // theirs again after settling.
                on(i);
                net_poll();
                net_dispatch_received();
            }
        }
    }
    // The node ports in index order as machine i sees them.
    std::vector<uint16_t> table(size_t i) {
        on(i);
        std::vector<uint16_t> ports;
        for (int n = 0; n < NET_NODES; n++)
            if (net_node_used(n)) {
                // The port is big-endian in bytes 8 and 9 of the address, so 40001 is stored as
                // 0x9C 0x41. Free slots are skipped, so a hole in the table does not show in the
                // result.
                byte_cursor r(layers[i]->nodes[n].address + 8, 2);
                ports.push_back(r.be16());
            }
        return ports;
    }
};

class NetLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        received.clear();
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        timer_start();
    }
    void TearDown() override {
        timer_stop();
        timer_set_virtual(false, nullptr);
        net_use(nullptr);
    }
};

TEST_F(NetLayer, EveryArrivalOrderGivesEveryMachineTheSameIndices) {
    struct {
        int count;
        fake_hub_faults faults;
    } cases[] = {
        {3, {}},
        {3, {0, 50, 50, 0, 3}},
        {5, {0, 30, 70, 0, 5}},
        {16, {0, 20, 50, 0, 4}},
        {16, {}},
    };
    for (uint32_t seed = 1; seed <= 4; seed++) {
        for (const auto& c : cases) {
            machines m(seed, c.faults);
            std::vector<uint16_t> ports(static_cast<size_t>(c.count));
            std::iota(ports.begin(), ports.end(), 40000);
            std::mt19937 shuffle(seed);
            std::shuffle(ports.begin(), ports.end(), shuffle);
            for (uint16_t p : ports) m.add(p);
            for (size_t i = 0; i < ports.size(); i++) {
                m.on(i);
                EXPECT_EQ(net_self_index(), -1) << "no echo yet";
            }
            // They speak up in a shuffled order, some more than once.
            std::vector<size_t> order(ports.size() * 2);
            // Each machine appears twice: for three machines 0, 1, 2, 0, 1, 2 before the shuffle.
            // The second broadcast must not add a second entry, as the tables are compared exactly
            // below.
            for (size_t i = 0; i < order.size(); i++) order[i] = i % ports.size();
            std::shuffle(order.begin(), order.end(), shuffle);
            for (size_t i : order) m.broadcast_from(i);
            m.settle();
            std::vector<uint16_t> sorted = ports;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < ports.size(); i++) {
                EXPECT_EQ(m.table(i), sorted) << "machine " << i << " seed " << seed;
                m.on(i);
                int32_t self = net_self_index();
                // Stops the test on failure, since self is used as an index next. With ports added
                // as 40002, 40000, 40001, machine 0 must find itself at index 2.
                ASSERT_GE(self, 0);
                EXPECT_EQ(sorted[static_cast<size_t>(self)], ports[i]);
                EXPECT_EQ(net_count_remote(), c.count - 1);
            }
        }
    }
}

TEST_F(NetLayer, SelfComesOnlyFromTheOwnEcho) {
    machines m;
    m.add(40001);
    m.add(40002);
    // Machine 0 files 40002 at index 0 first. Its own echo must later go in front, as 40001 sorts
    // lower, which is why self ends up as 0.
    m.broadcast_from(1);
    m.settle(2);
    m.on(0);
    EXPECT_EQ(net_count_remote(), 1);
    EXPECT_EQ(net_self_index(), -1) << "heard another, not itself";
    m.broadcast_from(0);
    m.settle(2);
    m.on(0);
    EXPECT_EQ(net_self_index(), 0);
}

TEST_F(NetLayer, AnotherNetworkIsNeverSeen) {
    machines m;
    m.add(40001, 7);
    net_layer* stranger = m.add(40002, 8);
    m.broadcast_from(1);
    m.settle(3);
    EXPECT_TRUE(m.table(0).empty());
    EXPECT_EQ(m.layers[0]->drops.network, 1);
    EXPECT_EQ(stranger->drops.network, 0);
}

TEST_F(NetLayer, SendsToSelfOrAFreeSlotDoNothing) {
    machines m;
    m.add(40001);
    m.add(40002);
    m.broadcast_from(0);
    m.broadcast_from(1);
    m.settle(3);
    m.on(0);
    ASSERT_EQ(net_self_index(), 0);
    // An unchanged count shows that none of the four sends took a packet from the pool: 0 is the
    // sender itself, 5 a free slot, and -1 and 16 lie just outside the table.
    int32_t busy = m.layers[0]->busy_count;
    std::vector<uint8_t> msg = message(12);
    net_send(0, msg.data(), 476);
    net_send(5, msg.data(), 476);
    net_send(-1, msg.data(), 476);
    net_send(16, msg.data(), 476);
    EXPECT_EQ(m.layers[0]->busy_count, busy);
    received.clear();
    net_send_all(msg.data(), 476);
    m.settle(2);
    ASSERT_EQ(received.size(), 1u) << "only the other machine";
    EXPECT_EQ(received[0].layer, m.layers[1].get());
    EXPECT_EQ(received[0].type, 12);
    EXPECT_EQ(received[0].node, 0) << "filed under the sender";
}

TEST_F(NetLayer, RemovalCompactsOnlyWhileSorting) {
    for (int sorting : {1, 0}) {
        machines m;
        for (uint16_t p : {40001, 40002, 40003, 40004}) m.add(p);
        for (size_t i = 0; i < 4; i++) m.broadcast_from(i);
        m.settle(3);
        m.on(0);
        net_set_node_sorting(sorting);
        // With sorting on, removing 40002 moves the later nodes down, leaving slots 0 to 2 used
        // and 3 free. With sorting off, slot 1 becomes a hole and slot 3 stays used. table() skips
        // holes, so both list the same ports.
        net_remove_node(1);
        EXPECT_EQ(m.table(0), (std::vector<uint16_t>{40001, 40003, 40004}));
        m.on(0);
        EXPECT_EQ(net_node_used(1), sorting) << "sorting " << sorting;
        EXPECT_EQ(net_node_used(3), !sorting) << "sorting " << sorting;
        // A node learnt while sorting is off takes the free slot as it is.
        m.broadcast_from(1);
        m.settle(2);
        m.on(0);
        // Used either way: with sorting on, 40002 goes back in at 1 and pushes 40004 to 3; with
        // sorting off it fills the hole at 1 and 40004 never moved.
        EXPECT_EQ(net_node_used(3), 1);
    }
}

TEST_F(NetLayer, NodesNotHeardWithinTheAgeExpire) {
    machines m;
    for (uint16_t p : {40001, 40002, 40003}) m.add(p);
    for (size_t i = 0; i < 3; i++) m.broadcast_from(i);
    m.settle(2);
    timer_advance(300);  // 600 units
    m.broadcast_from(0);
    m.broadcast_from(2);
    m.settle(2);
    m.on(0);
    net_expire_nodes(400);
    EXPECT_EQ(m.table(0), (std::vector<uint16_t>{40001, 40003}));
    m.on(0);
    EXPECT_EQ(net_self_index(), 0);
    // Even an age of 0 is above -1, so this clears every node, the machine's own included.
    net_expire_nodes(-1);
    EXPECT_TRUE(m.table(0).empty());
}

TEST_F(NetLayer, ASeventeenthMachineIsDroppedAndCountedByAll) {
    machines m;
    for (uint16_t p = 40001; p <= 40016; p++) m.add(p);
    for (size_t i = 0; i < 16; i++) m.broadcast_from(i);
    m.settle(3);
    m.add(40000);  // the lowest address: it would take index 0 if filed
    received.clear();
    m.broadcast_from(16);
    m.settle(3);
    for (size_t i = 0; i < 16; i++) {
        std::vector<uint16_t> t = m.table(i);
        ASSERT_EQ(t.size(), 16u);
        EXPECT_EQ(t.front(), 40001);
        EXPECT_EQ(m.layers[i]->drops.table_full, 1) << "machine " << i;
    }
    // The newcomer's own table was still empty, so it could file itself; the sixteen full ones
    // must deliver nothing from it.
    for (const received_packet& r : received)
        EXPECT_EQ(r.layer, m.layers[16].get()) << "filed under node " << r.node;
}

TEST_F(NetLayer, AFullPoolLosesPacketsWithoutHarm) {
    machines m;
    m.add(40001);
    m.add(40002);
    m.broadcast_from(0);
    m.broadcast_from(1);
    m.settle(2);
    m.on(0);
    std::vector<uint8_t> msg = message(12);
    // No poll runs between the sends, so no buffer comes back: the first NET_PACKETS sends take
    // the whole pool and the last 20 are refused and counted. The exact numbers need the pool
    // emptied by the settling above.
    for (int i = 0; i < NET_PACKETS + 20; i++) net_send(1, msg.data(), 476);
    EXPECT_EQ(m.layers[0]->busy_count, NET_PACKETS);
    EXPECT_EQ(m.layers[0]->drops.pool_full, 20);
    // The receiver keeps nothing back: it takes its limit a poll and the rest waits.
    m.on(1);
    net_set_receive_handler(nullptr);
    m.on(0);
    net_poll();
    m.on(1);
    for (int i = 0; i < 10; i++) net_poll();
    EXPECT_EQ(m.layers[1]->busy_count, NET_PACKETS);
    EXPECT_EQ(m.layers[1]->drops.pool_full, 0) << "packets wait in the transport first";
    received.clear();
    net_set_receive_handler(keep_packet);
    net_dispatch_received();
    EXPECT_EQ(received.size(), static_cast<size_t>(NET_PACKETS));
    EXPECT_EQ(m.layers[1]->busy_count, 0);
    // The 20 refused sends never left machine 0, so another poll finds nothing and the total stays
    // as it was.
    net_poll();
    net_dispatch_received();
    EXPECT_EQ(received.size(), static_cast<size_t>(NET_PACKETS)) << "the rest were lost";
}

TEST_F(NetLayer, ReceivedPacketsKeepTheirLengthAndNothingElse) {
    machines m;
    m.add(40001);
    m.add(40002);
    m.broadcast_from(0);
    m.settle(2);
    m.on(0);
    std::vector<uint8_t> big = message(30, 516);
    // The fill spares the type word and is never zero, so any of it left behind the 24 bytes of
    // the next packet would clear tail_zero.
    std::fill(big.begin() + 4, big.end(), 0xAB);
    net_broadcast(big.data(), 516);
    net_poll();
    std::vector<uint8_t> small = message(40, 24);
    net_broadcast(small.data(), 24);
    net_poll();
    received.clear();
    m.settle(2);
    std::vector<received_packet> at1;
    for (const received_packet& r : received)
        if (r.layer == m.layers[1].get()) at1.push_back(r);
    ASSERT_EQ(at1.size(), 2u);
    EXPECT_EQ(at1[0].length, 516);
    EXPECT_EQ(at1[1].length, 24);
    EXPECT_TRUE(at1[1].tail_zero) << "no bytes of the earlier datagram";
}

TEST_F(NetLayer, NamesAndLabels) {
    machines m;
    m.add(0x1236);
    m.broadcast_from(0);
    m.settle(1);
    m.on(0);
    // Without a name the label is twelve hex digits, the host address 7f000001 followed by the
    // port 1236.
    EXPECT_STREQ(net_node_label(0), "7f0000011236");
    EXPECT_FALSE(net_node_has_name(0));
    net_set_node_name(0, "MAVERICK");
    EXPECT_STREQ(net_node_label(0), "MAVERICK");
    net_set_node_name(0, "");
    EXPECT_FALSE(net_node_has_name(0));
    net_set_node_name(3, "FREE");
    EXPECT_FALSE(net_node_has_name(3));
    EXPECT_STREQ(net_node_label(3), "000000000000");
}

TEST_F(NetLayer, NoTransportMeansNoNetwork) {
    machines m;
    net_layer* l = m.add(40001);
    EXPECT_EQ(l->type, NET_TYPE_IPX);
    // Set after a first successful open, so the failed reopen must also take back the network type
    // the layer already had.
    m.ends[0]->can_open = false;
    m.on(0);
    EXPECT_EQ(net_reopen(0x1236), 0);
    EXPECT_EQ(net_network_type(), NET_TYPE_NONE);
    std::vector<uint8_t> msg = message(2);
    net_broadcast(msg.data(), 476);
    EXPECT_FALSE(net_broadcast_pending());
}

TEST_F(NetLayer, SendErrorsAreCountedNotFatal) {
    machines m;
    m.add(40001);
    m.broadcast_from(0);
    m.settle(1);
    m.ends[0]->sends_fail = true;
    m.broadcast_from(0);
    EXPECT_EQ(m.layers[0]->drops.send_error, 1);
}

TEST_F(NetLayer, ReservedSocketNumbersAreFatal) {
    machines m;
    m.add(40001);
    // The two numbers tried here lie just outside the range; the reopens below succeed on its
    // ends, so 0xC00 and 0x8000 are both allowed.
    EXPECT_FATAL(ipx_open(0xBFF), "IPX Socket number RESERVED");
    EXPECT_FATAL(ipx_close(0x8001), "IPX Socket number RESERVED");
    m.on(0);
    EXPECT_EQ(net_reopen(0xC00), 1);
    EXPECT_EQ(net_reopen(0x8000), 1);
}

// Every field of the header, and every length that matters, against the check.
TEST(IpxHeader, EachFaultHasItsReason) {
    fake_hub hub;
    fake_endpoint* end = hub.add({LOOPBACK, 40001}, 0x01020304);
    net_layer layer;
    net_layer_init(&layer, end);
    // Set by hand because this layer never goes through net_init(); the channel check compares
    // against it.
    layer.open_socket = 0x1236;
    auto datagram = [&](int payload) {
        ipx_header h{};
        memcpy(h.magic, IPX_MAGIC, 2);
        h.version = IPX_VERSION;
        h.socket = 0x1236;
        h.length = static_cast<uint16_t>(payload);
        h.network_id = 0x01020304;
        std::vector<uint8_t> d(static_cast<size_t>(IPX_HEADER_SIZE + payload), 0x55);
        ipx_header_write(h, d.data());
        return d;
    };
    // One row is one datagram and its verdict. Payloads of 24, 476 and 516 bytes pass, and the
    // rows one byte either side show that the size must match exactly.
    struct fault {
        const char* what;
        int payload;
        int offset;  // byte changed, -1 none
        uint8_t value;
        int cut;  // bytes taken off the end
        ipx_verdict verdict;
    } cases[] = {
        {"whole 476", 476, -1, 0, 0, IPX_ACCEPT},
        {"whole 24", 24, -1, 0, 0, IPX_ACCEPT},
        {"whole 516", 516, -1, 0, 0, IPX_ACCEPT},
        {"magic", 476, 0, 'X', 0, IPX_DROP_MAGIC},
        {"magic second byte", 476, 1, 'X', 0, IPX_DROP_MAGIC},
        {"version", 476, 2, 2, 0, IPX_DROP_VERSION},
        {"channel", 476, 4, 0x37, 0, IPX_DROP_CHANNEL},
        {"network", 476, 8, 0x05, 0, IPX_DROP_NETWORK},
        {"length 0", 0, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 23", 23, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 25", 25, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 475", 475, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 477", 477, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 515", 515, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 517", 517, -1, 0, 0, IPX_DROP_LENGTH},
        {"length 1500", 1500, -1, 0, 0, IPX_DROP_LENGTH},
        {"stated 476, one byte short", 476, -1, 0, 1, IPX_DROP_LENGTH},
        {"stated 24, arrived 476", 476, 6, 24, 0, IPX_DROP_LENGTH},
        {"header cut", 0, -1, 0, 5, IPX_DROP_LENGTH},
        {"nothing", 0, -1, 0, IPX_HEADER_SIZE, IPX_DROP_MAGIC},
    };
    for (const fault& f : cases) {
        std::vector<uint8_t> d = datagram(f.payload);
        // The byte is changed before the cut. A bare header cut by 5 bytes still has its magic and
        // fails on length, while an empty datagram fails on magic.
        if (f.offset >= 0) d[static_cast<size_t>(f.offset)] = f.value;
        d.resize(d.size() - static_cast<size_t>(f.cut));
        EXPECT_EQ(ipx_header_check(layer, d.data(), static_cast<int32_t>(d.size()), nullptr),
                  f.verdict)
            << f.what;
    }
    net_layer_release(&layer);
}

}  // namespace
