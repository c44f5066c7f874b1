// A rogue node: joins a channel on the loopback interface and sends datagrams that a network
// layer must drop: wrong magic, version, channel and network id, every length from 0 to 1500
// around a well-formed header, a stated length that differs from the sent one, random bytes,
// and datagrams from a file (each after its 16-bit little-endian length). It prints how many it
// sent of each drop reason, as the layer counts them, one JSON object on stdout.
//
// With --messages it is a machine that the layer takes: each record of the file (16-bit
// little-endian length, then the bytes) goes out whole in a well-formed header from node port
// p, so that the game above judges it; it prints how many it sent.
//
//   net_rogue --port-base b --channel c --network-id n [--seed s] [--file f]
//   net_rogue --port-base b --channel c --network-id n --messages f --node-port p
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "library/network/ipx.h"
#include "platform/net/datagram.h"

namespace {

// Only the network id matters to the header check.
class id_only final : public platform::DatagramTransport {
  public:
    explicit id_only(uint32_t id) : id_(id) {}
    bool open_channel(int) override { return true; }
    void close_channel() override {}
    platform::net_endpoint self() const override { return {}; }
    uint32_t network_id() const override { return id_; }
    bool send_to(const platform::net_endpoint&, const uint8_t*, int) override { return false; }
    bool broadcast(const uint8_t*, int) override { return false; }
    void begin_receive() override {}
    int receive(uint8_t*, int, platform::net_endpoint*) override { return -1; }
    bool wait(int) override { return false; }

  private:
    uint32_t id_;
};

// Records of a file: a 16-bit little-endian length, then that many bytes.
std::vector<std::vector<uint8_t>> records_of(const std::string& file) {
    std::vector<std::vector<uint8_t>> out;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t at = 0; at + 2 <= bytes.size();) {
        size_t n = bytes[at] | bytes[at + 1] << 8;
        at += 2;
        if (n > bytes.size() - at) break;
        out.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + n));
        at += n;
    }
    return out;
}

std::vector<uint8_t> framed(int socket, uint32_t id, int payload, int stated, std::mt19937& rng) {
    ipx_header h{};
    memcpy(h.magic, IPX_MAGIC, 2);
    h.version = IPX_VERSION;
    h.socket = static_cast<uint16_t>(socket);
    h.length = static_cast<uint16_t>(stated);
    h.network_id = id;
    for (uint8_t& b : h.nonce) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> d(static_cast<size_t>(IPX_HEADER_SIZE + payload));
    ipx_header_write(h, d.data());
    for (size_t i = IPX_HEADER_SIZE; i < d.size(); i++) d[i] = static_cast<uint8_t>(rng());
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    int base = 4661, channel = 0, node_port = 0;
    uint32_t id = 0, seed = 1;
    std::string file, messages;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--port-base")) base = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--channel")) channel = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "--network-id")) id = static_cast<uint32_t>(strtoul(argv[i + 1], nullptr, 0));
        if (!strcmp(argv[i], "--seed")) seed = static_cast<uint32_t>(atoi(argv[i + 1]));
        if (!strcmp(argv[i], "--file")) file = argv[i + 1];
        if (!strcmp(argv[i], "--messages")) messages = argv[i + 1];
        if (!strcmp(argv[i], "--node-port")) node_port = atoi(argv[i + 1]);
    }
    int socket_number = 0x1235 + channel;
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> table;
    auto add = [&](std::vector<uint8_t> d, int offset = -1, uint8_t value = 0) {
        if (offset >= 0) d[static_cast<size_t>(offset)] = value;
        table.push_back(std::move(d));
    };
    add(framed(socket_number, id, 476, 476, rng), 0, 'X');
    add(framed(socket_number, id, 476, 476, rng), 2, IPX_VERSION + 1);
    add(framed(socket_number + 1, id, 476, 476, rng));
    add(framed(socket_number, id + 1, 476, 476, rng));
    add(framed(socket_number, id, 100, 476, rng));
    for (int total = 0; total <= 1500; total++) {
        if (total < IPX_HEADER_SIZE) {
            std::vector<uint8_t> d = framed(socket_number, id, 0, 0, rng);
            d.resize(static_cast<size_t>(total));
            add(d);
        } else {
            add(framed(socket_number, id, total - IPX_HEADER_SIZE, total - IPX_HEADER_SIZE, rng));
        }
    }
    for (int i = 0; i < 300; i++) {
        std::vector<uint8_t> d(rng() % 1501);
        for (uint8_t& b : d) b = static_cast<uint8_t>(rng());
        add(d);
    }
    if (!file.empty())
        for (std::vector<uint8_t>& d : records_of(file)) add(std::move(d));
    std::vector<std::vector<uint8_t>> accepted;
    for (const std::vector<uint8_t>& m : records_of(messages)) {
        std::vector<uint8_t> d = framed(socket_number, id, static_cast<int>(m.size()), static_cast<int>(m.size()), rng);
        std::copy(m.begin(), m.end(), d.begin() + IPX_HEADER_SIZE);
        accepted.push_back(std::move(d));
    }

    id_only transport(id);
    net_layer layer{};
    layer.transport = &transport;
    layer.open_socket = socket_number;
    std::map<std::string, int> counts;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000001);
    from.sin_port = htons(static_cast<uint16_t>(node_port));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        perror("net_rogue");
        return 2;
    }
    // Only to the loopback broadcast of the channel.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(0x7FFFFFFF);
    to.sin_port = htons(static_cast<uint16_t>(base + channel));
    int sent = 0;
    if (!messages.empty()) {
        for (const std::vector<uint8_t>& d : accepted) {
            if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                static_cast<ssize_t>(d.size()))
                sent++;
            if (sent % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fd);
        printf("{\"sent\":%d}\n", sent);
        return 0;
    }
    for (const std::vector<uint8_t>& d : table) {
        ipx_verdict v = ipx_header_check(layer, d.data(), static_cast<int32_t>(d.size()), nullptr);
        if (v == IPX_ACCEPT) continue;  // a message the layer would take: not a rogue's
        if (sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(d.size()))
            continue;
        counts[ipx_verdict_name(v)]++;
        // Slowly enough that the receiver's buffer never overflows.
        if (++sent % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    close(fd);
    std::string out = "{";
    for (const char* reason : {"magic", "version", "channel", "network", "length"})
        out += std::string(out.size() > 1 ? "," : "") + "\"" + reason + "\":" + std::to_string(counts[reason]);
    printf("%s}\n", out.c_str());
    return 0;
}
