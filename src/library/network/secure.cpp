/*
 * Sends data over the serial line in numbered, checksummed frames and receives it byte by byte,
 * asking for a resend when a byte is wrong or the line falls silent. tx_secure builds each frame
 * in a ring slot, where it stays for resending, and writes it out. rx_secure sets up a receive and
 * repeats rx_secure_step, which passes waiting bytes to feed, the state machine. The peer's resend
 * requests are read there too, so an end answers them only while it is receiving. Both ends must
 * start from the same sequence numbers, which secure_reset sets to zero.
 */
#include "library/network/secure.h"

#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "library/network/link_clock.h"
#include "library/network/netlog.h"
#include "library/network/serial.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

namespace {

// States 1 and 2 read a frame's header, 3 to 6 the rest of a resend request, 7 and 8 look for the
// peer's answer after damage, and 9 to 12 take the data and its sum.
enum rx_state : int32_t {
    RX_WAITING = 0,
    RX_SEQUENCE = 1,
    RX_LENGTH = 2,
    RX_ASKED = 3,
    RX_ASK_SECOND = 4,
    RX_ASK_AGAIN = 5,
    RX_ASK_LAST = 6,
    RX_RESYNC = 7,
    RX_SCAN = 8,
    RX_FIRST_DATA = 9,
    RX_DATA = 10,
    RX_SUM_LOW = 11,
    RX_SUM_HIGH = 12,
};
constexpr int32_t RX_GOING_ON = 0;

secure_link game_link;
secure_link* active = nullptr;

secure_link& K() {
    return active ? *active : game_link;
}

serial_line* line_of(secure_link& k) {
    return k.line ? k.line : serial_current();
}

// Subtracts unsigned, so the age stays right when the tick counter wraps: from 0x7FFFFFFF to
// 0x80000000 is 1 tick.
int32_t since(int32_t t) {
    return static_cast<int32_t>(static_cast<uint32_t>(time_now()) - static_cast<uint32_t>(t));
}

// byte_timeout counts ticks of 5 ms and the port waits in milliseconds, so 200 becomes 1000.
void send_bytes(secure_link& k, const uint8_t* data, int32_t n) {
    // A port that cannot take them within the byte time-out drops them: the resend covers it.
    serial_write_bytes(line_of(k), data, n, k.byte_timeout * 5);
}

void send_request(secure_link& k) {
    uint8_t s = k.rx_seq;
    const uint8_t request[5] = {SECURE_RESEND_REQUEST, s, SECURE_RESEND_REQUEST, s,
                                SECURE_RESEND_REQUEST};
    send_bytes(k, request, 5);
    netlog_write("resend_request", "\"sequence\":" + std::to_string(s));
}

// "h k", then every kept frame from slot k up to the one before the next to be sent.
void resend_from(secure_link& k, uint8_t from) {
    uint8_t out[2 + SECURE_RING_SLOTS * MAX_PACKET_SIZE];
    int32_t size = 0;
    out[size++] = SECURE_RESEND_ANSWER;
    out[size++] = from;
    int32_t frames = 0;
    // Slots wrap at ten: with from 8 and tx_seq 1 the frames 8, 9 and 0 go out. When from equals
    // tx_seq there is nothing to resend and the answer is its two bytes alone.
    for (int slot = from; slot != k.tx_seq && frames < SECURE_RING_SLOTS;
         slot = (slot + 1) % SECURE_RING_SLOTS, frames++) {
        int32_t length = k.ring[slot][2] + 5;
        memcpy(out + size, k.ring[slot], static_cast<size_t>(length));
        size += length;
    }
    send_bytes(k, out, size);
    netlog_write("resend_answer",
                 "\"sequence\":" + std::to_string(from) + ",\"frames\":" + std::to_string(frames));
}

// A damaged byte: ask again and resynchronise.
void damaged(secure_link& k) {
    send_request(k);
    k.state = RX_RESYNC;
}

// The byte goes into the state's machine; answers RX_SECURE_RECEIVED when a frame is complete.
int32_t feed(secure_link& k, int32_t byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    switch (k.state) {
        case RX_WAITING:
            if (b == SECURE_FRAME_START)
                k.state = RX_SEQUENCE;
            else if (b == SECURE_RESEND_REQUEST)
                k.state = RX_ASKED;
            else
                damaged(k);
            break;
        case RX_SEQUENCE:
            // A repeat of a frame already taken carries an older number, so it ends here as damage
            // and the request names the frame still expected.
            if (b == k.rx_seq)
                k.state = RX_LENGTH;
            else
                damaged(k);
            break;
        case RX_LENGTH:
            if (b == k.want)
                k.state = k.want ? RX_FIRST_DATA : RX_SUM_LOW;
            else
                damaged(k);
            break;
        case RX_ASKED:
            // Only a number the ring can hold names frames to resend.
            if (b < SECURE_RING_SLOTS) {
                k.asked = b;
                k.state = RX_ASK_SECOND;
            } else {
                damaged(k);
            }
            break;
        case RX_ASK_SECOND:
            if (b == SECURE_RESEND_REQUEST)
                k.state = RX_ASK_AGAIN;
            else
                damaged(k);
            break;
        case RX_ASK_AGAIN:
            if (b == k.asked)
                k.state = RX_ASK_LAST;
            else
                damaged(k);
            break;
        case RX_ASK_LAST:
            if (b == SECURE_RESEND_REQUEST) {
                resend_from(k, k.asked);
                k.state = RX_WAITING;
            } else {
                damaged(k);
            }
            break;
        case RX_RESYNC:
            // A retry is counted here, once for each resynchronisation, and the window is emptied
            // so that bytes from before the damage cannot complete a pattern. The time-out path
            // feeds -1, which puts no byte in the window.
            k.retries++;
            memset(k.window, 0, sizeof k.window);
            if (byte >= 0) k.window[3] = b;
            k.state = RX_SCAN;
            break;
        case RX_SCAN: {
            // The dropped byte and the four in the window are five in a row, enough for "h s" with
            // a frame's first three bytes, or for a whole "f s f s f".
            uint8_t dropped = k.window[0];
            memmove(k.window, k.window + 1, 3);
            k.window[3] = b;
            const uint8_t* w = k.window;
            if (dropped == SECURE_RESEND_ANSWER && w[0] == k.rx_seq && w[1] == SECURE_FRAME_START &&
                w[2] == k.rx_seq && w[3] == k.want) {
                k.state = k.want ? RX_FIRST_DATA : RX_SUM_LOW;
            } else if (dropped == SECURE_RESEND_REQUEST && w[1] == SECURE_RESEND_REQUEST &&
                       w[3] == SECURE_RESEND_REQUEST && w[0] == w[2]) {
                // Answering the peer leaves the scan going, as this end still waits for its own
                // answer. Without this, two ends that both found damage could each wait for the
                // other.
                if (w[0] < SECURE_RING_SLOTS)
                    resend_from(k, w[0]);
                else
                    damaged(k);
            }
            break;
        }
        case RX_FIRST_DATA:
            k.index = 0;
            k.sum = 0;
            [[fallthrough]];
        case RX_DATA:
            if (k.index < k.want) {
                k.buffer[k.index++] = b;
                k.sum = static_cast<uint16_t>(k.sum + b);
            }
            k.state = k.index >= k.want ? RX_SUM_LOW : RX_DATA;
            break;
        case RX_SUM_LOW:
            // The low byte comes first: data FF 03 sums to 0x102, so 02 is expected here and 01
            // next.
            if (b == (k.sum & 0xFF))
                k.state = RX_SUM_HIGH;
            else
                damaged(k);
            break;
        case RX_SUM_HIGH:
            if (b == (k.sum >> 8)) return RX_SECURE_RECEIVED;
            damaged(k);
            break;
        default:
            fatal_error("unknown rxs state", __FILE__, __LINE__);
    }
    return RX_GOING_ON;
}

int32_t finish(secure_link& k, int32_t result) {
    // Only a complete frame moves the expected number on; after a failure the next receive still
    // asks for the same one.
    if (result == RX_SECURE_RECEIVED) k.rx_seq = static_cast<uint8_t>((k.rx_seq + 1) % SECURE_RING_SLOTS);
    if (netlog_on()) netlog_write("rx_secure", "\"result\":" + std::to_string(result));
    return result;
}

}  // namespace

void secure_use(secure_link* link) {
    active = link;
}

secure_link* secure_current() {
    return &K();
}

void secure_reset() {
    secure_link& k = K();
    memset(k.ring, 0, sizeof k.ring);
    k.tx_seq = k.rx_seq = 0;
    k.byte_timeout = SECURE_TIMEOUT_SHORT;
}

void secure_timeout_long() {
    K().byte_timeout = SECURE_TIMEOUT_LONG;
}

void secure_timeout_short() {
    K().byte_timeout = SECURE_TIMEOUT_SHORT;
}

void tx_secure(const void* data, int32_t n) {
    // This holds n to 255, the most the single length byte can carry, and so keeps the sum within
    // 16 bits (255 times 255 is 65025).
    if (n < 0 || n + 5 > MAX_PACKET_SIZE) {
        fatal_error("MAX_PACKET_SIZE exceeded", __FILE__, __LINE__);
        return;
    }
    secure_link& k = K();
    if (k.byte_timeout <= 0) k.byte_timeout = SECURE_TIMEOUT_SHORT;
    // The slot's old frame, sent ten frames ago, is overwritten and can no longer be resent.
    uint8_t* frame = k.ring[k.tx_seq];
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint16_t sum = 0;
    frame[0] = SECURE_FRAME_START;
    frame[1] = k.tx_seq;
    frame[2] = static_cast<uint8_t>(n);
    for (int32_t i = 0; i < n; i++) {
        frame[3 + i] = bytes[i];
        sum = static_cast<uint16_t>(sum + bytes[i]);
    }
    frame[3 + n] = static_cast<uint8_t>(sum);
    frame[4 + n] = static_cast<uint8_t>(sum >> 8);
    send_bytes(k, frame, n + 5);
    k.tx_seq = static_cast<uint8_t>((k.tx_seq + 1) % SECURE_RING_SLOTS);
}

// buffer must stay valid until a step answers a result. Its bytes are stored before the sum is
// checked, so they count only after RX_SECURE_RECEIVED.
void rx_secure_begin(void* buffer, int32_t n) {
    secure_link& k = K();
    if (k.byte_timeout <= 0) k.byte_timeout = SECURE_TIMEOUT_SHORT;
    k.buffer = static_cast<uint8_t*>(buffer);
    k.want = n < 0 ? 0 : n > MAX_PACKET_SIZE - 5 ? MAX_PACKET_SIZE - 5 : n;
    k.state = RX_WAITING;
    k.retries = 0;
    k.last_event = time_now();
}

int32_t rx_secure_step() {
    secure_link& k = K();
    serial_line* line = line_of(k);
    // A burst is bounded, so that a flooding peer cannot hold the receiver from its clock.
    for (int i = 0; i < 4096 && k.retries < SECURE_RETRIES; i++) {
        if (!serial_line_up(line)) return finish(k, RX_SECURE_LINE_LOST);
        int32_t byte = serial_line_read(line);
        if (byte < 0) break;
        // A byte the scan passes over is no sign of the peer's answer: a peer that streams
        // without pause would otherwise hold the scan for good.
        if (k.state != RX_SCAN) k.last_event = time_now();
        if (feed(k, byte) == RX_SECURE_RECEIVED) return finish(k, RX_SECURE_RECEIVED);
    }
    if (!serial_line_up(line)) return finish(k, RX_SECURE_LINE_LOST);
    // A silence costs two retries, one here and one in RX_RESYNC, so five time-outs in a row reach
    // SECURE_RETRIES; with the short time-out that is about 5 s.
    if (k.retries < SECURE_RETRIES && since(k.last_event) > k.byte_timeout) {
        k.last_event = time_now();
        k.retries++;
        send_request(k);
        k.state = RX_RESYNC;
        feed(k, -1);
    }
    if (k.retries >= SECURE_RETRIES) return finish(k, RX_SECURE_GAVE_UP);
    return RX_GOING_ON;
}

int32_t rx_secure(void* buffer, int32_t n, int32_t yield) {
    rx_secure_begin(buffer, n);
    // Each pass at most waits 1 ms; the retries bound the whole.
    for (;;) {
        int32_t result = rx_secure_step();
        if (result != RX_GOING_ON) return result;
        if (yield) thread_yield();
        link_clock_wait();
    }
}
