// Datagrams between copies of the game: what the library's network layer asks of the platform.
// One transport carries the raw bytes of whole datagrams; the layer above frames and checks them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// An IPv4 address and UDP port, host order.
struct net_endpoint {
    uint32_t ip = 0;
    uint16_t port = 0;
    bool operator==(const net_endpoint&) const = default;
};

// The largest datagram a receive takes whole; longer ones arrive cut, with their true length.
enum { DATAGRAM_MAX = 2048, DATAGRAM_RECEIVE_LIMIT = 64 };

class DatagramTransport {
  public:
    virtual ~DatagramTransport() = default;
    // Opens the receive side of a socket number (the node side stays as it is, so the own
    // address never changes); moving to another number closes the old one first.
    virtual bool open_channel(int socket_number) = 0;
    virtual void close_channel() = 0;
    // The address every send leaves from: this node's identity.
    virtual net_endpoint self() const = 0;
    // The network id that keeps games on one network apart.
    virtual uint32_t network_id() const = 0;
    // False on a send error (a refusal, an unreachable network); never blocks.
    virtual bool send_to(const net_endpoint& to, const uint8_t* data, int length) = 0;
    // To every copy on the open channel, this one included.
    virtual bool broadcast(const uint8_t* data, int length) = 0;
    // Starts a poll: from now on each socket gives at most DATAGRAM_RECEIVE_LIMIT datagrams.
    virtual void begin_receive() = 0;
    // The next waiting datagram: its whole length (the bytes beyond capacity are cut), or -1.
    virtual int receive(uint8_t* buffer, int capacity, net_endpoint* from) = 0;
    // Waits at most ms for a datagram; true when one is waiting.
    virtual bool wait(int ms) = 0;
};

enum class net_mode { multicast, broadcast, peers };

struct udp_settings {
    uint32_t iface = 0x7F000001;  // the interface's address
    uint32_t iface_broadcast = 0x7FFFFFFF;
    net_mode mode = net_mode::multicast;
    uint32_t group = 0xEFFF1235;  // 239.255.18.53
    std::vector<net_endpoint> peers;
    int port_base = 0x1235;
    int node_port = 0;  // 0: ephemeral
    uint32_t network_id = 0;
};

// The settings from VYR_NET_IFACE, VYR_NET_MODE, VYR_NET_GROUP, VYR_NET_PEERS,
// VYR_NET_PORT_BASE, VYR_NET_NODE_PORT and VYR_NET_ID; false with a line on stderr when one
// cannot be understood.
bool udp_settings_from_env(udp_settings* out);
// A transport over UDP with its node socket bound; null when a socket cannot be made, bound or
// set up (why goes into *error).
std::unique_ptr<DatagramTransport> udp_transport_make(const udp_settings& settings,
                                                      std::string* error);

// "127.0.0.1:4662"
std::string net_endpoint_text(const net_endpoint& e);

}  // namespace platform
