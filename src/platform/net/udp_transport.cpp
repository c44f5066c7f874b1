// Datagrams over UDP. A node socket, bound once, sends everything and takes directed datagrams,
// so its address is the node's identity; a receive-only channel socket, shared by every copy on
// the machine through SO_REUSEPORT, takes what is sent to the whole channel.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/backend.h"
#include "platform/net/datagram.h"

namespace platform {

namespace {

bool is_loopback(uint32_t ip) {
    return (ip >> 24) == 127;
}

sockaddr_in to_sockaddr(uint32_t ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

bool parse_ip(const std::string& text, uint32_t* ip) {
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
    *ip = ntohl(a.s_addr);
    return true;
}

// Base 0 lets strtol take decimal, 0x hex and leading-zero octal: "0x1235" gives 4661 and "010"
// gives 8. *out is written only when the whole text is a number from low to high, both ends
// included.
bool parse_int(const std::string& text, long low, long high, long* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so a stale value would reject a good
    // number.
    errno = 0;
    long v = strtol(text.c_str(), &end, 0);
    if (errno || *end || v < low || v > high) return false;
    *out = v;
    return true;
}

// The interface of the default route, from the kernel's routing table.
bool default_route_iface(std::string* name) {
    std::ifstream in("/proc/net/route");
    std::string line;
    std::getline(in, line);
    for (int i = 0; i < 4096 && std::getline(in, line); i++) {
        std::istringstream f(line);
        std::string iface, dest;
        f >> iface >> dest;
        if (dest == "00000000") {
            *name = iface;
            return true;
        }
    }
    return false;
}

// The address and broadcast address of an interface, by its name or by one of its addresses.
bool iface_lookup(const std::string* name, uint32_t ip, uint32_t* out_ip, uint32_t* out_broadcast) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        uint32_t addr = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        // With a name, ip is ignored and the first IPv4 address of that interface wins; without
        // one, the address must match exactly.
        if (name ? *name != a->ifa_name : addr != ip) continue;
        uint32_t mask = a->ifa_netmask
                            ? ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr)
                            : 0xFFFFFF00u;
        *out_ip = addr;
        *out_broadcast = addr | ~mask;
        found = true;
    }
    freeifaddrs(list);
    return found;
}

int make_socket(std::string* error) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0 && error) *error = std::string("socket: ") + strerror(errno);
    return fd;
}

bool set_int(int fd, int level, int option, int value, const char* what, std::string* error) {
    if (setsockopt(fd, level, option, &value, sizeof value) == 0) return true;
    if (error) *error = std::string(what) + ": " + strerror(errno);
    return false;
}

class UdpTransport final : public DatagramTransport {
  public:
    explicit UdpTransport(const udp_settings& s) : s_(s) {
        // On the loopback interface the channel is the loopback broadcast, whatever the mode.
        if (is_loopback(s_.iface)) {
            s_.mode = net_mode::broadcast;
            s_.iface_broadcast = 0x7FFFFFFF;
        }
    }
    ~UdpTransport() override {
        close_channel();
        if (node_ >= 0) close(node_);
    }

    // Must succeed before the transport is used, which udp_transport_make sees to. error must not
    // be null here. A failure partway leaves node_ open for the destructor to close.
    bool start(std::string* error) {
        node_ = make_socket(error);
        if (node_ < 0) return false;
        sockaddr_in a = to_sockaddr(s_.iface, static_cast<uint16_t>(s_.node_port));
        if (bind(node_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            *error = "bind " + net_endpoint_text({s_.iface, static_cast<uint16_t>(s_.node_port)}) +
                     ": " + strerror(errno);
            return false;
        }
        socklen_t len = sizeof a;
        // With node_port 0 the kernel picks the port during bind, so the real one has to be read
        // back; self_ would otherwise carry port 0, and peers mode sends this node's own copy to
        // self_.
        if (getsockname(node_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            *error = std::string("getsockname: ") + strerror(errno);
            return false;
        }
        self_ = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
        if (s_.mode == net_mode::multicast) {
            in_addr out{htonl(s_.iface)};
            if (setsockopt(node_, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) != 0) {
                *error = std::string("IP_MULTICAST_IF: ") + strerror(errno);
                return false;
            }
            // A TTL of 1 keeps the datagrams on the local network; the loop option brings them
            // back to this machine, so that the copies of the game on it, this one included, can
            // hear them.
            if (!set_int(node_, IPPROTO_IP, IP_MULTICAST_TTL, 1, "IP_MULTICAST_TTL", error) ||
                !set_int(node_, IPPROTO_IP, IP_MULTICAST_LOOP, 1, "IP_MULTICAST_LOOP", error))
                return false;
        } else if (s_.mode == net_mode::broadcast) {
            // Without SO_BROADCAST the kernel refuses a send to a broadcast address. IP_TTL also
            // covers directed datagrams from this socket, so those stay on the local network too.
            if (!set_int(node_, SOL_SOCKET, SO_BROADCAST, 1, "SO_BROADCAST", error) ||
                !set_int(node_, IPPROTO_IP, IP_TTL, 1, "IP_TTL", error))
                return false;
        }
        return true;
    }

    bool open_channel(int socket_number) override {
        close_channel();
        // Socket number 0x1235 lands on port_base and other numbers keep their distance from it:
        // with base 5000, number 0x1237 gives port 5002. The range is checked in long, before the
        // narrowing to 16 bits could wrap it.
        long port = static_cast<long>(s_.port_base) + socket_number - 0x1235;
        if (port < 1 || port > 65535) return false;
        port_ = static_cast<uint16_t>(port);
        std::string error;
        channel_ = make_socket(&error);
        if (channel_ < 0) return false;
        // Every copy on the machine holds the channel port; what it binds to picks what it hears.
        uint32_t bind_ip = s_.mode == net_mode::multicast   ? s_.group
                           : s_.mode == net_mode::broadcast ? s_.iface_broadcast
                                                            : s_.iface;
        sockaddr_in a = to_sockaddr(bind_ip, port_);
        // Both options must be set before bind, or a second copy on the machine could not take the
        // same port.
        bool ok = set_int(channel_, SOL_SOCKET, SO_REUSEADDR, 1, "SO_REUSEADDR", &error) &&
                  set_int(channel_, SOL_SOCKET, SO_REUSEPORT, 1, "SO_REUSEPORT", &error) &&
                  bind(channel_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // Binding to the group only filters by destination; joining it on the interface is what
        // makes the kernel take in the group's datagrams.
        if (ok && s_.mode == net_mode::multicast) {
            ip_mreq m{};
            m.imr_multiaddr.s_addr = htonl(s_.group);
            m.imr_interface.s_addr = htonl(s_.iface);
            ok = setsockopt(channel_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) == 0;
        }
        if (!ok) {
            close_channel();
            return false;
        }
        return true;
    }

    void close_channel() override {
        if (channel_ >= 0) close(channel_);
        channel_ = -1;
    }

    net_endpoint self() const override { return self_; }
    uint32_t network_id() const override { return s_.network_id; }

    // Sends from the node socket even for channel traffic, so that receivers see this node's own
    // address as the source. Only an interrupted call is tried again, three attempts in all; a
    // full send buffer counts as a failure.
    bool send_to(const net_endpoint& to, const uint8_t* data, int length) override {
        sockaddr_in a = to_sockaddr(to.ip, to.port);
        for (int tries = 0; tries < 3; tries++) {
            ssize_t n = sendto(node_, data, static_cast<size_t>(length), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&a), sizeof a);
            if (n == length) return true;
            if (n < 0 && errno == EINTR) continue;
            return false;
        }
        return false;
    }

    bool broadcast(const uint8_t* data, int length) override {
        if (channel_ < 0) return false;
        switch (s_.mode) {
            case net_mode::multicast:
                return send_to({s_.group, port_}, data, length);
            case net_mode::broadcast:
                return send_to({s_.iface_broadcast, port_}, data, length);
            case net_mode::peers: {
                // Each peer's node gets a copy, and so does this one, which learns itself by it.
                bool ok = send_to(self_, data, length);
                // The send stands before "&& ok", so one failed peer does not keep the others from
                // getting their copy. This node's own address in the list is skipped, as it was
                // served above.
                for (const net_endpoint& p : s_.peers)
                    if (!(p == self_)) ok = send_to(p, data, length) && ok;
                return ok;
            }
        }
        return false;
    }

    void begin_receive() override { taken_[0] = taken_[1] = 0; }

    // Drains the node socket before the channel, one datagram a call. A socket that has given 64
    // since begin_receive is passed over, so a steady stream cannot keep a poll going for ever;
    // the rest waits for the next poll.
    int receive(uint8_t* buffer, int capacity, net_endpoint* from) override {
        int fds[2] = {node_, channel_};
        for (int i = 0; i < 2; i++) {
            if (fds[i] < 0) continue;
            while (taken_[i] < DATAGRAM_RECEIVE_LIMIT) {
                sockaddr_in a{};
                socklen_t len = sizeof a;
                // MSG_TRUNC makes recvfrom return the datagram's full length: 3000 bytes into a
                // buffer of 2048 gives 3000, with 2048 stored. The caller must compare the result
                // with capacity before reading that many bytes.
                ssize_t n = recvfrom(fds[i], buffer, static_cast<size_t>(capacity),
                                     MSG_DONTWAIT | MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &len);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    break;  // nothing left (or an error report from an earlier send): next socket
                }
                taken_[i]++;
                *from = {ntohl(a.sin_addr.s_addr), ntohs(a.sin_port)};
                return static_cast<int>(n);
            }
        }
        return -1;
    }

    bool wait(int ms) override {
        pollfd p[2];
        int n = 0;
        if (node_ >= 0) p[n++] = {node_, POLLIN, 0};
        if (channel_ >= 0) p[n++] = {channel_, POLLIN, 0};
        return poll(p, static_cast<nfds_t>(n), ms) > 0;
    }

  private:
    udp_settings s_;
    int node_ = -1, channel_ = -1;
    uint16_t port_ = 0;
    net_endpoint self_;
    int taken_[2] = {0, 0};
};

}  // namespace

std::string net_endpoint_text(const net_endpoint& e) {
    char text[32];
    snprintf(text, sizeof text, "%u.%u.%u.%u:%u", e.ip >> 24, (e.ip >> 16) & 255, (e.ip >> 8) & 255,
             e.ip & 255, e.port);
    return text;
}

// Builds the settings in a local copy and stores them only at the end, so *out is untouched when a
// variable is refused.
bool udp_settings_from_env(udp_settings* out) {
    udp_settings s;
    auto bad = [](const char* name, const std::string& value) {
        fprintf(stderr, "%s: cannot use \"%s\"\n", name, value.c_str());
        return false;
    };
    std::string iface = env_get("VYR_NET_IFACE", "127.0.0.1");
    if (iface == "auto") {
        std::string name;
        if (!default_route_iface(&name) || !iface_lookup(&name, 0, &s.iface, &s.iface_broadcast))
            return bad("VYR_NET_IFACE", iface);
    } else {
        if (!parse_ip(iface, &s.iface)) return bad("VYR_NET_IFACE", iface);
        if (is_loopback(s.iface))
            s.iface_broadcast = 0x7FFFFFFF;
        else if (!iface_lookup(nullptr, s.iface, &s.iface, &s.iface_broadcast))
            return bad("VYR_NET_IFACE", iface);
    }
    std::string mode = env_get("VYR_NET_MODE", "multicast");
    if (mode == "multicast")
        s.mode = net_mode::multicast;
    else if (mode == "broadcast")
        s.mode = net_mode::broadcast;
    else if (mode == "peers")
        s.mode = net_mode::peers;
    else
        return bad("VYR_NET_MODE", mode);
    std::string group = env_get("VYR_NET_GROUP", "239.255.18.53");
    if (!parse_ip(group, &s.group) || (s.group >> 28) != 0xE) return bad("VYR_NET_GROUP", group);
    std::string peers = env_get("VYR_NET_PEERS");
    std::istringstream list(peers);
    std::string one;
    // An empty list runs no round and leaves no peers; an empty item between two commas fails for
    // want of a colon, and a 65th peer is refused as well.
    while (std::getline(list, one, ',')) {
        size_t colon = one.rfind(':');
        net_endpoint e;
        long port = 0;
        if (colon == std::string::npos || !parse_ip(one.substr(0, colon), &e.ip) ||
            !parse_int(one.substr(colon + 1), 1, 65535, &port) || s.peers.size() >= 64)
            return bad("VYR_NET_PEERS", peers);
        e.port = static_cast<uint16_t>(port);
        s.peers.push_back(e);
    }
    long v = 0;
    std::string base = env_get("VYR_NET_PORT_BASE", "4661");
    // The top is 65525, which leaves room for socket numbers up to 0x1235 + 10: open_channel then
    // gets 65525 + 10 = 65535, the last valid port.
    if (!parse_int(base, 1, 65535 - 10, &v)) return bad("VYR_NET_PORT_BASE", base);
    s.port_base = static_cast<int>(v);
    std::string node = env_get("VYR_NET_NODE_PORT", "0");
    if (!parse_int(node, 0, 65535, &v)) return bad("VYR_NET_NODE_PORT", node);
    s.node_port = static_cast<int>(v);
    std::string id = env_get("VYR_NET_ID", "0");
    if (!parse_int(id, 0, 0xFFFFFFFFL, &v)) return bad("VYR_NET_ID", id);
    s.network_id = static_cast<uint32_t>(v);
    *out = s;
    return true;
}

std::unique_ptr<DatagramTransport> udp_transport_make(const udp_settings& settings,
                                                      std::string* error) {
    auto t = std::make_unique<UdpTransport>(settings);
    std::string why;
    // On failure t goes out of scope and its destructor closes what start had opened. why gives
    // start a string to write to even when the caller passes no error.
    if (!t->start(&why)) {
        if (error) *error = why;
        return nullptr;
    }
    return t;
}

}  // namespace platform
