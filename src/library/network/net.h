// The network layer: fixed-size game messages between up to 16 machines on one network. It
// keeps the machines heard from (nodes) sorted by address, so that every machine gives each the
// same index, queues packets per node and for broadcast, sends them on the next poll and hands
// what arrived to the game's receive handler. It knows nothing of the messages' contents.
//
// Its state is a record, so that tests run many machines in one process; the functions act on
// the record in use (the game's own unless a test chose another).
#pragma once
#include <cstdint>

namespace platform {
class DatagramTransport;
}

constexpr int32_t NET_NODES = 16;
constexpr int32_t NET_PACKETS = 500;
constexpr int32_t NET_PACKET_DATA = 548;
constexpr int32_t NET_ADDRESS_SIZE = 10;
constexpr int32_t NET_SOCKET_DEFAULT = 0x1235;
constexpr int32_t NET_TYPE_NONE = 0;
constexpr int32_t NET_TYPE_IPX = 1;

struct net_packet {
    net_packet* next;
    int32_t busy;
    int32_t node;  // -1 for broadcast
    uint8_t data[NET_PACKET_DATA];
    int32_t length;  // bytes to send, or bytes received (the rest of data is zero)
    int32_t time;    // time_now when received
};
static_assert(sizeof(net_packet::data) == 548);

struct net_node {
    int32_t in_use;
    int32_t self;
    // Network id (4 bytes), then the node number: IPv4 address (4) and port (2), big-endian.
    uint8_t address[NET_ADDRESS_SIZE];
    char* name;  // owned copy, or null
    net_packet* send_queue;
    int32_t last_heard;
    int32_t held;  // kept through expiry: a machine known to be away in a flight, which is silent
};

// Datagrams dropped, by reason.
struct net_drops {
    int32_t magic, version, channel, network, length, table_full, pool_full, send_error;
};

using net_receive_fn = void (*)(net_packet* packet);

struct net_layer {
    int32_t type;  // NET_TYPE_NONE or NET_TYPE_IPX
    int32_t started;
    int32_t started_ok;
    int32_t open_socket;  // 0 when none
    int32_t socket_to_use;
    net_node nodes[NET_NODES];
    net_packet* pool[NET_PACKETS];
    int32_t busy_count;
    net_packet* broadcast_queue;
    net_packet* receive_queue;
    net_receive_fn handler;
    int32_t table_changed;
    int32_t keep_sorted;
    uint8_t own_address[NET_ADDRESS_SIZE];
    uint8_t nonce[8];
    platform::DatagramTransport* transport;
    net_drops drops;
    int32_t sent, received;
};

// The record the functions below act on; null chooses the game's own.
void net_use(net_layer* layer);
net_layer* net_current();
// A fresh record over a transport of the caller's (tests, tools): nothing open yet, sorting on.
void net_layer_init(net_layer* layer, platform::DatagramTransport* transport);
// Frees the record's packets and names (tests: the game's own live for the whole run).
void net_layer_release(net_layer* layer);

// The network type word (0 none, 1 IPX), which remote players read to tell network play from
// link play, and the front end clears.
int32_t net_network_type();
void net_network_type_clear();

void net_init();
void net_set_socket(int32_t channel);
int32_t net_reopen(int32_t socket);
void net_close(int32_t socket);
void net_shutdown();
void net_send(int32_t node, const void* data, int32_t length);
void net_send_all(const void* data, int32_t length);
void net_broadcast(const void* data, int32_t length);
void net_poll();
void net_set_receive_handler(net_receive_fn handler);
void net_dispatch_received();
void net_remove_node(int32_t n);
void net_expire_nodes(int32_t age);
// Removes the first node not heard from within age ticks: its index then, or -1 when none.
int32_t net_expire_one(int32_t age);
void net_node_touch(int32_t n);
// A held node is never expired, however long it is silent; it stays held through sorting.
void net_node_hold(int32_t n, int32_t on);
int32_t net_node_held(int32_t n);
void net_set_node_name(int32_t n, const char* text);
const char* net_node_label(int32_t n);
int32_t net_node_has_name(int32_t n);
int32_t net_node_used(int32_t n);
int32_t net_self_index();
int32_t net_count_remote();
int32_t net_broadcast_pending();
void net_set_node_sorting(int32_t on);

// Waits at most ms for a datagram on the open network; true when one waits.
bool net_wait(int32_t ms);

// The "Network Monitor" debug thread's body and its 16 lines; nothing starts it.
void net_monitor_thread();
const char* net_monitor_line(int32_t n);

// Start-up hook of the library: the network needs nothing then.
void net_stub();
