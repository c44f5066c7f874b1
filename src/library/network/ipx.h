// The datagram level under the network layer. Every datagram starts with a 20-byte header that
// keeps games, channels and networks apart; the own nonce tells this machine's own echo.
#pragma once
#include <cstdint>

#include "library/network/net.h"

constexpr int32_t IPX_HEADER_SIZE = 20;
constexpr int32_t IPX_VERSION = 1;
constexpr int32_t IPX_SOCKET_LOW = 0xC00;
constexpr int32_t IPX_SOCKET_HIGH = 0x8000;
constexpr uint8_t IPX_MAGIC[2] = {'V', 'N'};

struct ipx_header {
    uint8_t magic[2];
    uint8_t version;
    uint16_t socket;  // the channel's socket number
    uint16_t length;  // payload bytes after the header
    uint32_t network_id;
    uint8_t nonce[8];
};

enum ipx_verdict : int32_t {
    IPX_ACCEPT = 0,
    IPX_DROP_MAGIC,
    IPX_DROP_VERSION,
    IPX_DROP_CHANNEL,
    IPX_DROP_NETWORK,
    IPX_DROP_LENGTH,
};
const char* ipx_verdict_name(ipx_verdict v);

// The message sizes that travel: the short set-up message, the usual one and the score table.
bool ipx_payload_length_ok(int32_t length);
void ipx_header_write(const ipx_header& h, uint8_t out[IPX_HEADER_SIZE]);
// Checks a received datagram of `received` bytes against the layer's socket and network.
ipx_verdict ipx_header_check(const net_layer& layer, const uint8_t* datagram, int32_t received,
                             ipx_header* out);

void ipx_open(int32_t socket);
void ipx_close(int32_t socket);
void ipx_send(const uint8_t address[NET_ADDRESS_SIZE], const void* data, int32_t length);
void ipx_broadcast(const void* data, int32_t length);
void ipx_poll();

// Node learning: the index of the node with this address, learnt when new (-1 when the table
// is full); marks it self when asked.
int32_t net_learn_node(const uint8_t address[NET_ADDRESS_SIZE], bool self);
// A received payload onto the receive queue, the rest of the record zeroed; false when the
// pool is full (the datagram is lost and counted).
bool net_queue_received(int32_t node, const uint8_t* data, int32_t length, int32_t time);
void net_packet_free(net_packet* p);
