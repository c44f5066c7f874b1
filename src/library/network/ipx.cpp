// The datagram level: the header on every datagram, node learning from what arrives, and the
// queued packets sent on each poll.
#include "library/network/ipx.h"

#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "library/network/netlog.h"
#include "library/os/cursor.h"
#include "library/system/timer.h"
#include "platform/net/datagram.h"

// Magic, version, a zero byte, socket, length, network id and nonce add up to 20 bytes.
// ipx_header_write puts the fields at fixed offsets instead of copying the struct, whose padding
// would not match this layout.
static_assert(IPX_HEADER_SIZE == 2 + 1 + 1 + 2 + 2 + 4 + 8);
static_assert(NET_ADDRESS_SIZE == 4 + 4 + 2);

namespace {

// Indexed by ipx_verdict, so the order must follow the enum; the counter table in drop depends on
// the same order.
const char* const verdict_names[] = {"accepted", "magic", "version", "channel", "network", "length"};

void check_socket(int32_t socket) {
    if (socket < IPX_SOCKET_LOW || socket > IPX_SOCKET_HIGH)
        fatal_error("IPX Socket number RESERVED", __FILE__, __LINE__);
}

// Must not be called with IPX_ACCEPT: its slot in the table is null, there only to keep the other
// verdicts at their own index.
void drop(net_layer& l, ipx_verdict v) {
    int32_t* counts[] = {nullptr,           &l.drops.magic,   &l.drops.version,
                         &l.drops.channel,  &l.drops.network, &l.drops.length};
    (*counts[v])++;
    netlog_write("drop", std::string("\"reason\":\"") + verdict_names[v] + "\"");
}

// Big-endian on purpose: sort_nodes compares these bytes with memcmp, and high bytes first make
// that order the numeric order of IP address and then port.
void make_address(uint32_t network_id, const platform::net_endpoint& e,
                  uint8_t out[NET_ADDRESS_SIZE]) {
    put_be32(out, network_id);
    put_be32(out + 4, e.ip);
    put_be16(out + 8, e.port);
}

int32_t first_word(const uint8_t* data, int32_t length) {
    byte_cursor r(data, length);
    int32_t w = static_cast<int32_t>(r.le32());
    return r.ok ? w : 0;
}

void log_datagram(const char* event, int32_t node, const uint8_t* data, int32_t length) {
    if (!netlog_on()) return;
    netlog_write(event, "\"node\":" + std::to_string(node) + ",\"length\":" +
                            std::to_string(length) +
                            ",\"word\":" + std::to_string(first_word(data, length)));
}

// Header and payload into one datagram; false when the payload cannot travel.
int32_t frame(const net_layer& l, const void* data, int32_t length,
              uint8_t out[IPX_HEADER_SIZE + NET_PACKET_DATA]) {
    // A result of 0 can stand for refusal because even an empty payload frames to 20 bytes. Sizes
    // up to NET_PACKET_DATA are framed here, but the receiving check takes only those in
    // ipx_payload_length_ok.
    if (length < 0 || length > NET_PACKET_DATA) return 0;
    ipx_header h{};
    memcpy(h.magic, IPX_MAGIC, 2);
    h.version = IPX_VERSION;
    h.socket = static_cast<uint16_t>(l.open_socket);
    h.length = static_cast<uint16_t>(length);
    h.network_id = l.transport->network_id();
    memcpy(h.nonce, l.nonce, 8);
    ipx_header_write(h, out);
    memcpy(out + IPX_HEADER_SIZE, data, static_cast<size_t>(length));
    return IPX_HEADER_SIZE + length;
}

void count_send(net_layer& l, bool ok, int32_t node, const void* data, int32_t length) {
    if (ok) {
        l.sent++;
        log_datagram("sent", node, static_cast<const uint8_t*>(data), length);
    } else {
        l.drops.send_error++;
        netlog_write("drop", "\"reason\":\"send error\"");
    }
}

}  // namespace

const char* ipx_verdict_name(ipx_verdict v) {
    return verdict_names[v];
}

bool ipx_payload_length_ok(int32_t length) {
    return length == 24 || length == 476 || length == 516;
}

void ipx_header_write(const ipx_header& h, uint8_t out[IPX_HEADER_SIZE]) {
    out[0] = h.magic[0];
    out[1] = h.magic[1];
    out[2] = h.version;
    out[3] = 0;
    put_le16(out + 4, h.socket);
    put_le16(out + 6, h.length);
    put_le32(out + 8, h.network_id);
    memcpy(out + 12, h.nonce, 8);
}

// The order of the tests decides which drop counter grows. Fewer than two bytes, or a foreign
// start, count as magic; a right magic with an incomplete header counts as length; then come
// version, channel, network and the payload size. The header is copied to out only on acceptance,
// so a caller must not read it after any other verdict.
ipx_verdict ipx_header_check(const net_layer& layer, const uint8_t* datagram, int32_t received,
                             ipx_header* out) {
    if (received < 0) received = 0;
    byte_cursor r(datagram, received);
    ipx_header h{};
    const uint8_t* magic = r.take(2);
    if (!magic || memcmp(magic, IPX_MAGIC, 2) != 0) return IPX_DROP_MAGIC;
    memcpy(h.magic, magic, 2);
    h.version = r.u8();
    r.u8();
    h.socket = r.le16();
    h.length = r.le16();
    h.network_id = r.le32();
    const uint8_t* nonce = r.take(8);
    // One test covers all the reads above, and it has to come before the copy, since the nonce
    // pointer cannot be used when the datagram ended early.
    if (!r.ok) return IPX_DROP_LENGTH;
    memcpy(h.nonce, nonce, 8);
    if (h.version != IPX_VERSION) return IPX_DROP_VERSION;
    if (h.socket != layer.open_socket) return IPX_DROP_CHANNEL;
    if (!layer.transport || h.network_id != layer.transport->network_id()) return IPX_DROP_NETWORK;
    // The stated length must be a known size and also match what arrived: 44 bytes received leave
    // 44 - 20 = 24, so a header saying 24 passes and one saying 476 is dropped.
    if (!ipx_payload_length_ok(h.length) || h.length != received - IPX_HEADER_SIZE)
        return IPX_DROP_LENGTH;
    if (out) *out = h;
    return IPX_ACCEPT;
}

// Works on the current layer. Success shows in open_socket, which net_reopen tests afterwards
// because nothing is returned here.
void ipx_open(int32_t socket) {
    check_socket(socket);
    net_layer& l = *net_current();
    if (!l.transport || !l.transport->open_channel(socket)) {
        // No channel, no network: every call does nothing from now on.
        l.open_socket = 0;
        l.type = NET_TYPE_NONE;
        return;
    }
    l.open_socket = socket;
    make_address(l.transport->network_id(), l.transport->self(), l.own_address);
    netlog_write("net_open",
                 "\"channel\":" + std::to_string(socket - NET_SOCKET_DEFAULT) + ",\"address\":" +
                     netlog_quote(platform::net_endpoint_text(l.transport->self()).c_str()));
}

// Does nothing unless this very socket is the open one. The layer's type stays as it was, which
// lets net_reopen close one socket and open the next.
void ipx_close(int32_t socket) {
    check_socket(socket);
    net_layer& l = *net_current();
    if (l.open_socket != socket || !l.transport) return;
    l.transport->close_channel();
    l.open_socket = 0;
    netlog_write("net_close", "\"channel\":" + std::to_string(socket - NET_SOCKET_DEFAULT));
}

void ipx_send(const uint8_t address[NET_ADDRESS_SIZE], const void* data, int32_t length) {
    net_layer& l = *net_current();
    if (!l.transport || !l.open_socket) return;
    uint8_t out[IPX_HEADER_SIZE + NET_PACKET_DATA];
    int32_t size = frame(l, data, length, out);
    if (!size) return;
    // The first four address bytes, the network id, are skipped: frame takes that id from the
    // transport, and the endpoint needs just the IP address and port.
    byte_cursor r(address + 4, NET_ADDRESS_SIZE - 4);
    platform::net_endpoint to;
    to.ip = r.be32();
    to.port = r.be16();
    // The table lookup serves the log alone; an address that is not in the table is still sent to,
    // and logged as node -1.
    int32_t node = -1;
    for (int i = 0; i < NET_NODES; i++)
        if (l.nodes[i].in_use && memcmp(l.nodes[i].address, address, NET_ADDRESS_SIZE) == 0) node = i;
    count_send(l, l.transport->send_to(to, out, size), node, data, length);
}

void ipx_broadcast(const void* data, int32_t length) {
    net_layer& l = *net_current();
    if (!l.transport || !l.open_socket) return;
    uint8_t out[IPX_HEADER_SIZE + NET_PACKET_DATA];
    int32_t size = frame(l, data, length, out);
    if (!size) return;
    count_send(l, l.transport->broadcast(out, size), -1, data, length);
}

// Receives first and then empties the send queues. Received payloads are merely queued here; the
// handler sees them when net_dispatch_received runs.
void ipx_poll() {
    net_layer& l = *net_current();
    if (!l.transport) return;
    platform::DatagramTransport& t = *l.transport;
    uint8_t buffer[platform::DATAGRAM_MAX];
    t.begin_receive();
    // The transport takes at most its limit from each of its two sockets.
    for (int i = 0; i < 2 * platform::DATAGRAM_RECEIVE_LIMIT; i++) {
        platform::net_endpoint from;
        int32_t n = t.receive(buffer, sizeof buffer, &from);
        // A negative count ends the receiving. An empty datagram gives 0, goes on to the check and
        // is dropped there for its missing magic.
        if (n < 0) break;
        ipx_header h;
        ipx_verdict v = ipx_header_check(l, buffer, n, &h);
        if (v != IPX_ACCEPT) {
            drop(l, v);
            continue;
        }
        uint8_t address[NET_ADDRESS_SIZE];
        make_address(h.network_id, from, address);
        // A matching nonce means the datagram is this layer's own, so its sender is marked self.
        // The index is good for immediate use only, because the next node learnt may sort the
        // table.
        int32_t node = net_learn_node(address, memcmp(h.nonce, l.nonce, 8) == 0);
        if (node < 0) {
            // Never filed under another node: node 0 is the server of a client-server game.
            l.drops.table_full++;
            netlog_write("drop", "\"reason\":\"table full\"");
            continue;
        }
        int32_t now = time_now();
        // Set before the payload is queued, so a node that is heard while the pool is full loses
        // the payload but does not age.
        l.nodes[node].last_heard = now;
        if (!net_queue_received(node, buffer + IPX_HEADER_SIZE, h.length, now)) continue;
        l.received++;
        log_datagram("received", node, buffer + IPX_HEADER_SIZE, h.length);
    }
    for (int i = 0; i < NET_NODES; i++) {
        net_node& node = l.nodes[i];
        for (int k = 0; k < NET_PACKETS && node.send_queue; k++) {
            net_packet* p = node.send_queue;
            // Unlinked before sending and freed whatever the result: a failed send is counted by
            // count_send and not tried again.
            node.send_queue = p->next;
            ipx_send(node.address, p->data, p->length);
            net_packet_free(p);
        }
    }
    for (int k = 0; k < NET_PACKETS && l.broadcast_queue; k++) {
        net_packet* p = l.broadcast_queue;
        l.broadcast_queue = p->next;
        ipx_broadcast(p->data, p->length);
        net_packet_free(p);
    }
}
