// A serial line in memory between two ends, on the library's clock (the virtual one in tests).
// Each direction can drop, flip or duplicate the byte at a given offset or at random, delay its
// bytes and hold them to a rate; the line can be cut and either end's DSR dropped.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "library/system/timer.h"
#include "platform/serial/serial_port.h"

struct serial_pipe_faults {
    int64_t drop_at = -1, flip_at = -1, duplicate_at = -1;  // offsets in the direction's stream
    int drop_per_mille = 0, flip_per_mille = 0, duplicate_per_mille = 0;
    int32_t delay = 0;  // 5 ms units
    int32_t rate = 0;   // bytes a second, 0: as fast as written
};

class serial_pipe;

class serial_pipe_end final : public platform::SerialPort {
  public:
    serial_pipe_end(serial_pipe* pipe, int side) : pipe_(pipe), side_(side) {}
    int write(const uint8_t* data, int length, int wait_ms) override;
    int read_byte() override;
    bool dsr() override;
    bool wait(int) override;
    std::string device() const override { return side_ ? "pipe:b" : "pipe:a"; }
    int32_t rate() const override { return 115200; }

    std::vector<uint8_t> written;  // everything this end wrote, before any fault
    bool dsr_on = true;

  private:
    friend class serial_pipe;
    struct byte_due {
        uint8_t value;
        double due;
    };
    serial_pipe* pipe_;
    int side_;
    std::deque<byte_due> inbox_;
};

class serial_pipe {
  public:
    explicit serial_pipe(uint32_t seed = 1) : a(this, 0), b(this, 1), seed_(seed) {}
    serial_pipe_end a, b;
    serial_pipe_faults faults[2];  // [0]: a to b, [1]: b to a
    bool cut = false;
    int64_t sent[2] = {0, 0};
    int dropped = 0, flipped = 0, duplicated = 0;

    uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 8;
    }

  private:
    friend class serial_pipe_end;
    uint32_t seed_;
    double last_due_[2] = {0, 0};

    void carry(int from, uint8_t value) {
        serial_pipe_faults& f = faults[from];
        serial_pipe_end& to = from ? a : b;
        int64_t at = sent[from]++;
        if (cut) return;
        if (at == f.drop_at || static_cast<int>(next() % 1000) < f.drop_per_mille) {
            dropped++;
            return;
        }
        if (at == f.flip_at || static_cast<int>(next() % 1000) < f.flip_per_mille) {
            value ^= static_cast<uint8_t>(1u << (next() % 8));
            flipped++;
        }
        int copies = 1;
        if (at == f.duplicate_at || static_cast<int>(next() % 1000) < f.duplicate_per_mille) {
            copies = 2;
            duplicated++;
        }
        for (int c = 0; c < copies; c++) {
            double due = static_cast<double>(time_now()) + f.delay;
            if (f.rate > 0 && due < last_due_[from] + 200.0 / f.rate) due = last_due_[from] + 200.0 / f.rate;
            last_due_[from] = due;
            to.inbox_.push_back({value, due});
        }
    }
};

inline int serial_pipe_end::write(const uint8_t* data, int length, int) {
    for (int i = 0; i < length; i++) {
        written.push_back(data[i]);
        pipe_->carry(side_, data[i]);
    }
    return length;
}

inline int serial_pipe_end::read_byte() {
    if (pipe_->cut || inbox_.empty() || inbox_.front().due > time_now()) return -1;
    uint8_t v = inbox_.front().value;
    inbox_.pop_front();
    return v;
}

inline bool serial_pipe_end::dsr() {
    return dsr_on && !pipe_->cut;
}

inline bool serial_pipe_end::wait(int) {
    return !pipe_->cut && !inbox_.empty() && inbox_.front().due <= time_now();
}
