/*
 * Keeps each layer's table of nodes and its packet queues, with most calls acting on the current
 * layer: the one given to net_use, or else the game's own. net_init comes first, as it sets the
 * type and opens the socket. Sending then copies data into pool records on a queue, net_poll moves
 * datagrams both ways, and net_dispatch_received hands the arrived ones to the handler. Nodes
 * enter the table when they are heard and leave by removal or age. With sorting on, either event
 * can change the indices, so an index is no lasting identity.
 */
#include "library/network/net.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "library/debug/debug.h"
#include "library/network/ipx.h"
#include "library/network/link_clock.h"
#include "library/network/netlog.h"
#include "library/system/memory.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/net/datagram.h"

namespace {

net_layer game_layer;
bool game_layer_ready = false;
net_layer* active = nullptr;
std::unique_ptr<platform::DatagramTransport> game_transport;
bool exit_handler_added = false;
// Built for debugging and not shown.
char debug_note[64];
char label_text[16];
char monitor_lines[NET_NODES][96];

// The game's layer is set up on first use, so calls made before net_init still find a valid layer,
// though one without a transport.
net_layer& L() {
    if (active) return *active;
    if (!game_layer_ready) {
        net_layer_init(&game_layer, nullptr);
        game_layer_ready = true;
    }
    return game_layer;
}

bool index_ok(int32_t n) {
    return n >= 0 && n < NET_NODES;
}

std::string node_fields(int32_t n) {
    return "\"index\":" + std::to_string(n) + ",\"label\":" + netlog_quote(net_node_label(n));
}

// Records are allocated the first time their slot is reached and then reused through the busy
// flag; they stay allocated until net_layer_release. A full pool is counted and logged here, so
// callers need not do it again.
net_packet* packet_take(net_layer& l) {
    for (int i = 0; i < NET_PACKETS; i++) {
        net_packet*& p = l.pool[i];
        if (!p) p = static_cast<net_packet*>(MEM_ALLOC(sizeof(net_packet)));
        if (p->busy) continue;
        p->busy = 1;
        p->next = nullptr;
        p->node = -1;
        p->length = 0;
        p->time = 0;
        l.busy_count++;
        return p;
    }
    l.drops.pool_full++;
    netlog_write("drop", "\"reason\":\"pool full\"");
    return nullptr;
}

void packet_free(net_layer& l, net_packet* p) {
    p->busy = 0;
    p->next = nullptr;
    l.busy_count--;
}

void queue_append(net_packet** queue, net_packet* p) {
    // Queues hold at most the pool's records, so the walk is bounded by it.
    int steps = 0;
    while (*queue && steps++ < NET_PACKETS) queue = &(*queue)->next;
    *queue = p;
}

// Gives the records back to the pool without freeing memory, and leaves the queue empty.
void queue_free(net_layer& l, net_packet** queue) {
    for (int i = 0; *queue && i < NET_PACKETS; i++) {
        net_packet* p = *queue;
        *queue = p->next;
        packet_free(l, p);
    }
}

// The data is copied, so the caller may reuse its buffer at once. The rest is zeroed because a
// reused record still holds its last payload. Null means a bad length or a full pool; just the
// full pool is counted.
net_packet* packet_with(net_layer& l, int32_t node, const void* data, int32_t length) {
    if (length < 0 || length > NET_PACKET_DATA) return nullptr;
    net_packet* p = packet_take(l);
    if (!p) return nullptr;
    p->node = node;
    p->length = length;
    memcpy(p->data, data, static_cast<size_t>(length));
    memset(p->data + length, 0, static_cast<size_t>(NET_PACKET_DATA - length));
    return p;
}

bool node_number_after(const net_node& a, const net_node& b) {
    return memcmp(a.address + 4, b.address + 4, NET_ADDRESS_SIZE - 4) > 0;
}

// Used slots first, then by node number: every machine sorts the same set the same way, which
// makes the indices agree.
void sort_nodes(net_layer& l) {
    for (int pass = 0; pass < NET_NODES; pass++) {
        bool moved = false;
        for (int i = 0; i + 1 < NET_NODES; i++)
            if (!l.nodes[i].in_use && l.nodes[i + 1].in_use) {
                std::swap(l.nodes[i], l.nodes[i + 1]);
                moved = true;
            }
        if (!moved) break;
    }
    for (int pass = 0; pass < NET_NODES; pass++) {
        bool moved = false;
        // Stops at the first free slot, which works because the passes above have packed the used
        // ones to the front. With A before B, the slots (free, B, A) first become (B, A, free) and
        // then (A, B, free).
        for (int i = 0; i + 1 < NET_NODES && l.nodes[i + 1].in_use; i++)
            if (node_number_after(l.nodes[i], l.nodes[i + 1])) {
                // The whole record moves, so the name, the send queue and the self mark stay with
                // their node.
                std::swap(l.nodes[i], l.nodes[i + 1]);
                moved = true;
            }
        if (!moved) break;
    }
}

// Keeps at most one node marked self by clearing the others first. The early return keeps the log
// to real changes, since this runs for every own datagram that comes back.
void mark_self(net_layer& l, int32_t n) {
    if (l.nodes[n].self) return;
    for (net_node& other : l.nodes) other.self = 0;
    l.nodes[n].self = 1;
    netlog_write("self_learned", node_fields(n));
}

void remove_node(net_layer& l, int32_t n, const char* event) {
    if (!index_ok(n) || !l.nodes[n].in_use) return;
    // Logged before the record is cleared, because the label is built from its name or address.
    netlog_write(event, node_fields(n));
    net_node& node = l.nodes[n];
    MEM_FREE(node.name);
    // Unsent packets must go back to the pool before the record is overwritten, or they would stay
    // busy with no queue leading to them.
    queue_free(l, &node.send_queue);
    node = net_node{};
    l.table_changed = 1;
    // Closes the gap, so index n may name another node on return.
    if (l.keep_sorted) sort_nodes(l);
}

// Without settings in the environment this fails silently; a transport that cannot be made is
// reported on stderr. The layer gets a plain pointer, while game_transport keeps ownership.
bool make_game_transport(net_layer& l) {
    platform::udp_settings settings;
    if (!platform::udp_settings_from_env(&settings)) return false;
    std::string error;
    game_transport = platform::udp_transport_make(settings, &error);
    if (!game_transport) {
        fprintf(stderr, "network: %s\n", error.c_str());
        return false;
    }
    l.transport = game_transport.get();
    return true;
}

bool layer_wait(void* layer, int32_t ms) {
    net_layer* l = static_cast<net_layer*>(layer);
    return l->transport && l->transport->wait(ms);
}

}  // namespace

void net_use(net_layer* layer) {
    active = layer;
}

net_layer* net_current() {
    return &L();
}

// Overwrites the layer without freeing anything, so one already in use has to go through
// net_layer_release first. The transport is borrowed and may be null.
void net_layer_init(net_layer* layer, platform::DatagramTransport* transport) {
    *layer = net_layer{};
    layer->socket_to_use = NET_SOCKET_DEFAULT;
    layer->keep_sorted = 1;
    layer->transport = transport;
    // Marks this run's own datagrams when they come back.
    std::random_device rd;
    // Two 32-bit random values fill the 8-byte nonce.
    for (int i = 0; i < 8; i += 4) {
        uint32_t r = rd();
        memcpy(layer->nonce + i, &r, 4);
    }
}

// Leaves the link clock first, since that holds a pointer to the layer. Freeing the pool also
// covers every queued packet, because queues link pool records. The transport is not deleted.
void net_layer_release(net_layer* layer) {
    link_clock_close(layer);
    for (net_node& n : layer->nodes) MEM_FREE(n.name);
    for (net_packet*& p : layer->pool) {
        MEM_FREE(p);
        p = nullptr;
    }
    *layer = net_layer{};
}

int32_t net_network_type() {
    return L().type;
}

void net_network_type_clear() {
    L().type = NET_TYPE_NONE;
}

void net_init() {
    net_layer& l = L();
    l.type = NET_TYPE_NONE;
    // The start is tried once, and later calls reuse its result, even a failure. A transport is
    // made for the game's layer alone; any other layer must bring its own.
    if (!l.started) {
        l.started = 1;
        l.started_ok = l.transport || (&l == &game_layer && make_game_transport(l));
    }
    if (!l.started_ok) return;
    l.type = NET_TYPE_IPX;
    // Each start begins with an empty node table; names and unsent packets are released before the
    // records are reset.
    for (int i = 0; i < NET_NODES; i++) {
        MEM_FREE(l.nodes[i].name);
        queue_free(l, &l.nodes[i].send_queue);
        l.nodes[i] = net_node{};
    }
    l.open_socket = 0;
    if (&l == &game_layer && !exit_handler_added) {
        exit_add_handler(net_shutdown);
        exit_handler_added = true;
    }
    snprintf(debug_note, sizeof debug_note, "initialising the network on socket %d",
             l.socket_to_use);
    net_reopen(l.socket_to_use);
}

// Takes a channel relative to NET_SOCKET_DEFAULT and just stores the socket: channel 2 gives
// NET_SOCKET_DEFAULT + 2. The next net_init uses it, and an open socket is not switched.
void net_set_socket(int32_t channel) {
    L().socket_to_use = NET_SOCKET_DEFAULT + channel;
}

// Takes a full socket number, not a channel, and returns 1 when it is open. When opening fails,
// ipx_open sets the type to none, so further calls return 0 until net_init sets it again.
int32_t net_reopen(int32_t socket) {
    net_layer& l = L();
    if (l.type != NET_TYPE_IPX) return 0;
    snprintf(debug_note, sizeof debug_note, "reseting socket to %d", socket);
    // Read before ipx_close clears open_socket; it tells a first opening from a change of socket,
    // which gets its own log entry.
    bool again = l.open_socket != 0;
    if (again) ipx_close(l.open_socket);
    ipx_open(socket);
    if (l.open_socket == 0) return 0;
    if (again) {
        platform::net_endpoint self = l.transport->self();
        netlog_write("net_reopen", "\"channel\":" + std::to_string(socket - NET_SOCKET_DEFAULT) +
                                       ",\"address\":" +
                                       netlog_quote(platform::net_endpoint_text(self).c_str()));
    }
    // Only the game's own layer paces the clock; other layers are waited on without holding it
    // back.
    link_clock_open(&l, layer_wait, &l == &game_layer);
    return 1;
}

void net_close(int32_t socket) {
    if (L().type == NET_TYPE_IPX) ipx_close(socket);
}

void net_shutdown() {
    net_layer& l = L();
    int32_t keep = l.keep_sorted;
    // Sorting is off during the loop because it would move nodes past the index: with nodes in
    // slots 0 and 1, removing the first would shift the second to slot 0, and the step to 1 would
    // miss it.
    l.keep_sorted = 0;
    for (int i = 0; i < NET_NODES; i++) remove_node(l, i, "node_removed");
    l.keep_sorted = keep;
    if (l.open_socket) ipx_close(l.open_socket);
    link_clock_close(&l);
}

// Queues a copy for the next poll. An unknown node, this machine itself, a bad length or a full
// pool all end without a word to the caller.
void net_send(int32_t node, const void* data, int32_t length) {
    net_layer& l = L();
    if (!index_ok(node) || !l.nodes[node].in_use || l.nodes[node].self) return;
    if (net_packet* p = packet_with(l, node, data, length)) queue_append(&l.nodes[node].send_queue, p);
}

// Takes one pool record for each remote node, where net_broadcast takes a single record for
// everyone.
void net_send_all(const void* data, int32_t length) {
    for (int i = 0; i < NET_NODES; i++)
        if (L().nodes[i].in_use) net_send(i, data, length);
}

void net_broadcast(const void* data, int32_t length) {
    net_layer& l = L();
    if (l.type != NET_TYPE_IPX) return;
    if (net_packet* p = packet_with(l, -1, data, length)) queue_append(&l.broadcast_queue, p);
}

void net_poll() {
    if (L().type == NET_TYPE_IPX) ipx_poll();
}

void net_set_receive_handler(net_receive_fn handler) {
    L().handler = handler;
}

// A packet belongs to the handler only during its call; the record returns to the pool straight
// after, so anything needed later must be copied.
void net_dispatch_received() {
    net_layer& l = L();
    // A handler may poll, which queues more: one call takes at most a pool's worth.
    for (int i = 0; i < NET_PACKETS && l.handler && l.receive_queue; i++) {
        net_packet* head = l.receive_queue;
        l.handler(head);
        // The head stays linked while the handler runs, so packets queued by a poll inside it are
        // appended behind. Its next pointer is therefore read after the call; an earlier copy
        // could be null and lose them.
        l.receive_queue = head->next;
        packet_free(l, head);
    }
}

void net_remove_node(int32_t n) {
    remove_node(L(), n, "node_removed");
}

// Removes the first node silent for longer than age and returns the index it had, or -1. Held
// nodes are passed over. The difference is taken unsigned so that it survives the timer's wrap:
// 0x80000002 - 0x7FFFFFFE still gives 4.
int32_t net_expire_one(int32_t age) {
    net_layer& l = L();
    int32_t now = time_now();
    for (int i = 0; i < NET_NODES; i++)
        if (l.nodes[i].in_use && !l.nodes[i].held &&
            static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(l.nodes[i].last_heard)) > age) {
            remove_node(l, i, "node_expired");
            return i;
        }
    return -1;
}

void net_expire_nodes(int32_t age) {
    // Removal may move the nodes after it, so each pass starts again; each pass removes one.
    for (int pass = 0; pass < NET_NODES && net_expire_one(age) >= 0; pass++) {
    }
}

void net_node_touch(int32_t n) {
    if (index_ok(n)) L().nodes[n].last_heard = time_now();
}

void net_node_hold(int32_t n, int32_t on) {
    if (!index_ok(n) || !L().nodes[n].in_use) return;
    net_node& node = L().nodes[n];
    // Let go, it has the usual 5 s from now, not from before it was held.
    if (node.held && !on) node.last_heard = time_now();
    node.held = on ? 1 : 0;
}

int32_t net_node_held(int32_t n) {
    return index_ok(n) && L().nodes[n].in_use && L().nodes[n].held;
}

// Null or empty text removes the name, after which the label falls back to the address.
void net_set_node_name(int32_t n, const char* text) {
    if (!index_ok(n) || !L().nodes[n].in_use) return;
    net_node& node = L().nodes[n];
    const char* now = node.name ? node.name : "";
    if (!text) text = "";
    // Besides saving work, this covers a caller passing the node's current name pointer, which
    // would otherwise be freed before it is copied.
    if (strcmp(now, text) == 0) return;
    MEM_FREE(node.name);
    node.name = nullptr;
    if (*text) {
        size_t size = strlen(text) + 1;
        node.name = static_cast<char*>(MEM_ALLOC(size));
        memcpy(node.name, text, size);
    }
}

const char* net_node_label(int32_t n) {
    if (!index_ok(n)) return "";
    const net_node& node = L().nodes[n];
    if (node.in_use && node.name) return node.name;
    const uint8_t* a = node.address + 4;
    snprintf(label_text, sizeof label_text, "%02x%02x%02x%02x%02x%02x", a[0], a[1], a[2], a[3],
             a[4], a[5]);
    return label_text;
}

int32_t net_node_has_name(int32_t n) {
    return index_ok(n) && L().nodes[n].in_use && L().nodes[n].name != nullptr;
}

int32_t net_node_used(int32_t n) {
    return index_ok(n) && L().nodes[n].in_use;
}

// Gives -1 until one of this machine's own datagrams has come back, as that is what marks a node
// self.
int32_t net_self_index() {
    for (int i = 0; i < NET_NODES; i++)
        if (L().nodes[i].in_use && L().nodes[i].self) return i;
    return -1;
}

int32_t net_count_remote() {
    int32_t count = 0;
    for (const net_node& n : L().nodes) count += n.in_use && !n.self;
    return count;
}

int32_t net_broadcast_pending() {
    return L().broadcast_queue != nullptr;
}

// Turning sorting on does not sort at once; the order is restored when the next node is learnt or
// removed.
void net_set_node_sorting(int32_t on) {
    L().keep_sorted = on;
}

bool net_wait(int32_t ms) {
    net_layer& l = L();
    return l.type == NET_TYPE_IPX && l.transport && l.transport->wait(ms);
}

bool net_queue_received(int32_t node, const uint8_t* data, int32_t length, int32_t time) {
    net_layer& l = L();
    net_packet* p = packet_with(l, node, data, length);
    if (!p) return false;
    p->time = time;
    queue_append(&l.receive_queue, p);
    return true;
}

void net_packet_free(net_packet* p) {
    packet_free(L(), p);
}

// Finds the node by its full address, network id included, or fills the first free slot. A full
// table gives -1 and no node is pushed out.
int32_t net_learn_node(const uint8_t address[NET_ADDRESS_SIZE], bool self) {
    net_layer& l = L();
    int32_t found = -1;
    for (int i = 0; i < NET_NODES && found < 0; i++)
        if (l.nodes[i].in_use && memcmp(l.nodes[i].address, address, NET_ADDRESS_SIZE) == 0)
            found = i;
    if (found < 0) {
        for (int i = 0; i < NET_NODES && found < 0; i++)
            if (!l.nodes[i].in_use) found = i;
        if (found < 0) return -1;
        net_node& node = l.nodes[found];
        node = net_node{};
        node.in_use = 1;
        memcpy(node.address, address, NET_ADDRESS_SIZE);
        node.last_heard = time_now();
        l.table_changed = 1;
        if (l.keep_sorted) sort_nodes(l);
        // Sorting may have moved the new node, so its index is looked up again by address before
        // it is logged, marked or returned.
        for (int i = 0; i < NET_NODES; i++)
            if (l.nodes[i].in_use && memcmp(l.nodes[i].address, address, NET_ADDRESS_SIZE) == 0)
                found = i;
        netlog_write("node_learned", node_fields(found));
    }
    if (self) mark_self(l, found);
    return found;
}

// Never returns, so it needs a thread of its own. Each round rewrites the text lines in place, and
// the last line pointer handed out by net_monitor_line shows the new text.
void net_monitor_thread() {
    thread_set_stride(STRIDE_LOWER);
    thread_no_gfx_context();
    for (;;) {
        net_layer& l = L();
        int32_t now = time_now();
        for (int i = 0; i < NET_NODES; i++) {
            const net_node& n = l.nodes[i];
            const uint8_t* a = n.address;
            if (!n.in_use)
                snprintf(monitor_lines[i], sizeof monitor_lines[i], "%2d:", i);
            else
                snprintf(monitor_lines[i], sizeof monitor_lines[i],
                         "%2d: %s %d %02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x %.16s", i,
                         n.self ? "Self" : "    ",
                         static_cast<int32_t>(static_cast<uint32_t>(now) -
                                              static_cast<uint32_t>(n.last_heard)), a[0], a[1], a[2], a[3],
                         a[4], a[5], a[6], a[7], a[8], a[9], net_node_label(i));
        }
        thread_sleep(100);
    }
}

const char* net_monitor_line(int32_t n) {
    return index_ok(n) ? monitor_lines[n] : "";
}

void net_stub() {}
