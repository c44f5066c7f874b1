// Datagrams between any number of endpoints in one process, on one deterministic clock of the
// hub's own, with loss, duplication, reordering and delay chosen by the test. Each endpoint
// stands where the UDP transport stands: a node address of its own and a channel shared by all.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/net/datagram.h"

// Carries datagrams in memory: a sending endpoint hands its bytes to the hub, which settles loss,
// copies, delay and place in the queue, then moves what is due into the receivers' inboxes. Only
// advance moves the clock, but sends, receives and waits also deliver what is due, so without a
// delay a datagram arrives at once. The faults come from a seeded generator, so the same seed and
// the same calls replay the same run. The hub owns its endpoints and must outlive their use.
struct fake_hub_faults {
    int loss_percent = 0;
    int duplicate_percent = 0;
    int reorder_percent = 0;  // a datagram overtakes the ones still on their way
    int delay_min = 0, delay_max = 0;  // hub ticks
};

class fake_hub;

// The hub fills inbox_ at the back and receive empties it from the front. A channel_ of 0 means
// closed, yet a closed endpoint still gets datagrams sent to its own address.
class fake_endpoint final : public platform::DatagramTransport {
  public:
    fake_endpoint(fake_hub* hub, platform::net_endpoint self, uint32_t network_id)
        : hub_(hub), self_(self), network_id_(network_id) {}
    bool open_channel(int socket_number) override {
        channel_ = socket_number;
        return can_open;
    }
    void close_channel() override { channel_ = 0; }
    platform::net_endpoint self() const override { return self_; }
    uint32_t network_id() const override { return network_id_; }
    bool send_to(const platform::net_endpoint& to, const uint8_t* data, int length) override;
    bool broadcast(const uint8_t* data, int length) override;
    // Starts a new round: receive hands out at most DATAGRAM_RECEIVE_LIMIT datagrams until this is
    // called again.
    void begin_receive() override { taken_ = 0; }
    int receive(uint8_t* buffer, int capacity, platform::net_endpoint* from) override;
    bool wait(int) override;

    int channel() const { return channel_; }
    // Puts a datagram straight into this endpoint's queue, as if it came from `from`.
    void inject(platform::net_endpoint from, std::vector<uint8_t> bytes) {
        inbox_.push_back({from, std::move(bytes)});
    }
    bool can_open = true;
    bool sends_fail = false;

  private:
    friend class fake_hub;
    struct arrived {
        platform::net_endpoint from;
        std::vector<uint8_t> bytes;
    };
    fake_hub* hub_;
    platform::net_endpoint self_;
    uint32_t network_id_;
    int channel_ = 0;
    int taken_ = 0;
    std::deque<arrived> inbox_;
};

class fake_hub {
  public:
    explicit fake_hub(uint32_t seed = 1, fake_hub_faults faults = {}) : seed_(seed), faults_(faults) {}

    fake_endpoint* add(platform::net_endpoint self, uint32_t network_id = 0) {
        endpoints_.push_back(std::make_unique<fake_endpoint>(this, self, network_id));
        return endpoints_.back().get();
    }
    void set_faults(fake_hub_faults f) { faults_ = f; }
    void advance(int ticks) {
        now_ += ticks;
        deliver();
    }
    int32_t now() const { return now_; }
    size_t in_flight() const { return flight_.size(); }
    int lost = 0, duplicated = 0;

    // to_channel: every endpoint on that socket number hears it; otherwise the one at `to`.
    void send(const fake_endpoint* from, bool to_channel, platform::net_endpoint to, int channel,
              const uint8_t* data, int length) {
        int copies = 1;
        if (roll() < faults_.loss_percent) {
            lost++;
            return;
        }
        if (roll() < faults_.duplicate_percent) {
            copies = 2;
            duplicated++;
        }
        for (int c = 0; c < copies; c++) {
            int span = faults_.delay_max - faults_.delay_min;
            // Each copy draws its own delay. With delays 2 to 5 the span is 3 and next() % 4 adds
            // 0 to 3; a maximum not above the minimum gives the minimum.
            int delay = faults_.delay_min + (span > 0 ? static_cast<int>(next() % (span + 1)) : 0);
            flight f{now_ + delay, to_channel, to, channel, from->self(),
                     std::vector<uint8_t>(data, data + length)};
            size_t at = flight_.size();
            // With 3 on their way the new one lands at index 0 to 2, ahead of at least the last;
            // an empty queue has nothing to overtake and draws no roll.
            if (at && roll() < faults_.reorder_percent) at = next() % at;
            flight_.insert(flight_.begin() + static_cast<long>(at), std::move(f));
        }
        deliver();
    }

    // Moves every datagram that is due into its receivers' queues.
    void deliver() {
        // The index stays put after an erase, because the next datagram slides into its place.
        // Among those due, queue order decides and not the due time; one that nobody hears is
        // dropped.
        for (size_t i = 0; i < flight_.size();) {
            if (flight_[i].due > now_) {
                i++;
                continue;
            }
            flight f = std::move(flight_[i]);
            flight_.erase(flight_.begin() + static_cast<long>(i));
            for (auto& e : endpoints_) {
                // Channels are compared on arrival, not at sending, and a sender still on the
                // channel hears its own broadcast.
                bool hears = f.to_channel ? e->channel_ != 0 && e->channel_ == f.channel
                                          : e->self_ == f.to;
                if (hears) e->inbox_.push_back({f.from, f.bytes});
            }
        }
    }

  private:
    struct flight {
        int32_t due;
        bool to_channel;
        platform::net_endpoint to;
        int channel;
        platform::net_endpoint from;
        std::vector<uint8_t> bytes;
    };
    uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 8;
    }
    int roll() { return static_cast<int>(next() % 100); }

    uint32_t seed_;
    fake_hub_faults faults_;
    int32_t now_ = 0;
    std::vector<flight> flight_;
    std::vector<std::unique_ptr<fake_endpoint>> endpoints_;
};

inline bool fake_endpoint::send_to(const platform::net_endpoint& to, const uint8_t* data, int length) {
    if (sends_fail) return false;
    // The result is true even when the hub loses the datagram, as with UDP.
    hub_->send(this, false, to, 0, data, length);
    return true;
}

inline bool fake_endpoint::broadcast(const uint8_t* data, int length) {
    if (sends_fail || !channel_) return false;
    hub_->send(this, true, {}, channel_, data, length);
    return true;
}

inline int fake_endpoint::receive(uint8_t* buffer, int capacity, platform::net_endpoint* from) {
    hub_->deliver();
    if (inbox_.empty() || taken_ >= platform::DATAGRAM_RECEIVE_LIMIT) return -1;
    arrived a = std::move(inbox_.front());
    inbox_.pop_front();
    taken_++;
    int n = static_cast<int>(a.bytes.size());
    for (int i = 0; i < n && i < capacity; i++) buffer[i] = a.bytes[static_cast<size_t>(i)];
    *from = a.from;
    // The whole length is returned even when capacity cut the copy short; the bytes left over are
    // gone.
    return n;
}

inline bool fake_endpoint::wait(int) {
    // Does not block or move the clock, so a datagram still delayed needs an advance by the test.
    hub_->deliver();
    return !inbox_.empty();
}
