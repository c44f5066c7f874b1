/*
 * Runs both ends of a serial link, a and b, over a pipe that can lose or damage bytes, and checks
 * framing, numbering, resending and giving up. The link functions act on the end selected last. A
 * receive is begun once, then stepped until it returns a result, and an end answers resend
 * requests while it is itself receiving, so recovery needs both ends stepped. A frame is 0x67,
 * sequence number, length, data and a two-byte sum, low byte first. A request for frame n is 0x66
 * n 0x66 n 0x66, and its answer opens with 0x68 n.
 */
#include "library/network/secure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/network/serial.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/expect_fatal.h"
#include "support/secure_pair.h"

namespace {

std::vector<uint8_t> bytes_of(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

std::vector<uint8_t> payload(int n, int seed) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    // Byte i is seed * 31 + i * 7 cut to eight bits, so seed 1 starts 31, 38, 45. Neighbouring
    // seeds differ in every byte, which shows up a frame delivered twice or out of turn; seeds 256
    // apart give the same bytes.
    for (int i = 0; i < n; i++) v[static_cast<size_t>(i)] = static_cast<uint8_t>(seed * 31 + i * 7);
    return v;
}

// Both ends of one link in this process, on the virtual clock.
class SecureLink : public ::testing::Test, public secure_pair {
  protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
    void send(secure_link& k, const std::vector<uint8_t>& data) {
        secure_use(&k);
        tx_secure(data.data(), static_cast<int32_t>(data.size()));
    }
    // The receiver takes one frame while the peer, receiving too, answers what it is asked.
    int32_t receive(secure_link& k, std::vector<uint8_t>* out, int32_t n, secure_link* peer = nullptr,
                    int max_periods = 20000) {
        out->assign(static_cast<size_t>(n), 0);
        std::vector<uint8_t> peer_buffer(255);
        secure_use(&k);
        rx_secure_begin(out->data(), n);
        if (peer) {
            secure_use(peer);
            // The peer receives only to answer resend requests. Its buffer holds the longest
            // frame, and a receive that ends is begun again below so that it goes on answering.
            rx_secure_begin(peer_buffer.data(), 255);
        }
        for (int i = 0; i < max_periods; i++) {
            secure_use(&k);
            if (int32_t r = rx_secure_step()) return r;
            if (peer) {
                secure_use(peer);
                if (rx_secure_step()) rx_secure_begin(peer_buffer.data(), 255);
            }
            timer_advance(1);
        }
        return -1;
    }
};

TEST_F(SecureLink, AFullFramePassesAndOneByteMoreIsFatal) {
    std::vector<uint8_t> data = payload(255, 1), got;
    send(a, data);
    // 255 data bytes and 5 of framing. The length field is one byte, so 256 could not be stated.
    EXPECT_EQ(pipe.a.written.size(), 260u);
    EXPECT_EQ(receive(b, &got, 255), RX_SECURE_RECEIVED);
    EXPECT_EQ(got, data);
    std::vector<uint8_t> big = payload(256, 2);
    secure_use(&a);
    EXPECT_FATAL(tx_secure(big.data(), 256), "MAX_PACKET_SIZE exceeded");
}

TEST_F(SecureLink, NineIsFollowedByZero) {
    for (int i = 0; i < 12; i++) send(a, payload(3, i));
    for (int i = 0; i < 12; i++) {
        // Three data bytes make frames of 8, with the number in the second byte: frame 10 starts
        // at 80, and byte 81 must be 0 again, not 10.
        EXPECT_EQ(pipe.a.written[static_cast<size_t>(i * 8 + 1)], i % 10);
        std::vector<uint8_t> got;
        ASSERT_EQ(receive(b, &got, 3), RX_SECURE_RECEIVED) << "frame " << i;
        EXPECT_EQ(got, payload(3, i));
    }
}

TEST_F(SecureLink, ADamagedSumIsAskedForAgainAndDeliveredOnce) {
    // Frames 0, 1 and 2 of 4 data bytes (9 bytes each); the high sum byte of frame 1 is flipped.
    pipe.faults[0].flip_at = 9 + 8;
    for (int i = 0; i < 3; i++) send(a, payload(4, i));
    std::vector<uint8_t> got;
    ASSERT_EQ(receive(b, &got, 4), RX_SECURE_RECEIVED);
    EXPECT_EQ(got, payload(4, 0));
    // The receiver, alone, finds the damage and asks for frame 1: exactly one request.
    secure_use(&b);
    got.assign(4, 0);
    rx_secure_begin(got.data(), 4);
    EXPECT_EQ(rx_secure_step(), 0);
    EXPECT_EQ(pipe.b.written, bytes_of({0x66, 1, 0x66, 1, 0x66}));
    // The sender's next receive answers "h 1" and every frame it sent since.
    size_t before = pipe.a.written.size();
    std::vector<uint8_t> sender_buffer(4);
    secure_use(&a);
    rx_secure_begin(sender_buffer.data(), 4);
    EXPECT_EQ(rx_secure_step(), 0);
    std::vector<uint8_t> answer(pipe.a.written.begin() + static_cast<long>(before), pipe.a.written.end());
    std::vector<uint8_t> expect = {0x68, 1};
    // Bytes 9 to 26 are frames 1 and 2 as first written, 9 bytes each; frame 0 has been received
    // and must not come again.
    expect.insert(expect.end(), pipe.a.written.begin() + 9, pipe.a.written.begin() + 27);
    EXPECT_EQ(answer, expect);
    // The receiver takes frame 1 from the answer, then frame 2, each once.
    for (int i = 1; i < 3; i++) {
        secure_use(&b);
        int32_t r = 0;
        for (int step = 0; step < 10 && !r; step++) r = rx_secure_step();
        ASSERT_EQ(r, RX_SECURE_RECEIVED) << "frame " << i;
        EXPECT_EQ(got, payload(4, i));
        if (i == 1) rx_secure_begin(got.data(), 4);
    }
}

TEST_F(SecureLink, RequestsAreHeardWaitingAndScanning) {
    for (int i = 0; i < 3; i++) send(a, payload(2, i));
    struct {
        const char* state;
        std::vector<uint8_t> before;
    } cases[] = {{"waiting", {}}, {"scanning", {0x55, 0x00}}};
    for (const auto& c : cases) {
        std::vector<uint8_t> request = c.before;
        for (int x : {0x66, 1, 0x66, 1, 0x66}) request.push_back(static_cast<uint8_t>(x));
        // Written straight into b's side of the pipe, so the request reaches a without link b
        // taking part. In the second case two stray bytes come first, so a is already scanning for
        // a frame start when the request arrives.
        pipe.b.write(request.data(), static_cast<int>(request.size()), 0);
        size_t before = pipe.a.written.size();
        std::vector<uint8_t> buffer(2);
        secure_use(&a);
        rx_secure_begin(buffer.data(), 2);
        rx_secure_step();
        std::vector<uint8_t> out(pipe.a.written.begin() + static_cast<long>(before), pipe.a.written.end());
        // A bad byte first costs a request of its own.
        size_t skip = c.before.empty() ? 0 : 5;
        ASSERT_GE(out.size(), skip + 2 + 14) << c.state;
        EXPECT_EQ(out[skip], 0x68) << c.state;
        EXPECT_EQ(out[skip + 1], 1) << c.state;
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + static_cast<long>(skip) + 2, out.end()),
                  std::vector<uint8_t>(pipe.a.written.begin() + 7, pipe.a.written.begin() + 21))
            << c.state;
    }
}

TEST_F(SecureLink, DamageOfEveryKindIsAskedForAgain) {
    struct {
        const char* what;
        std::vector<uint8_t> incoming;
    } cases[] = {
        {"a frame of another length", bytes_of({0x67, 0, 3, 1, 2, 3, 6, 0})},
        {"another sequence number", bytes_of({0x67, 4, 2, 1, 2, 3, 0})},
        {"a resend request for 10", bytes_of({0x66, 10, 0x66, 10, 0x66})},
        {"a resend request for 200", bytes_of({0x66, 200, 0x66, 200, 0x66})},
        {"noise", bytes_of({0x01})},
    };
    for (const auto& c : cases) {
        SetUp();
        pipe.b.written.clear();
        // Link b waits for frame 0 with 2 data bytes. The two frames carry right sums, 1+2+3 = 6
        // and 1+2 = 3, so only the length or the number is wrong; 10 and 200 lie outside the
        // numbers 0 to 9.
        pipe.a.write(c.incoming.data(), static_cast<int>(c.incoming.size()), 0);
        std::vector<uint8_t> buffer(2);
        secure_use(&b);
        rx_secure_begin(buffer.data(), 2);
        EXPECT_EQ(rx_secure_step(), 0) << c.what;
        ASSERT_GE(pipe.b.written.size(), 5u) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(pipe.b.written.begin(), pipe.b.written.begin() + 5),
                  bytes_of({0x66, 0, 0x66, 0, 0x66}))
            << c.what;
        for (uint8_t x : pipe.b.written) EXPECT_NE(x, 0x68) << c.what << ": nothing resent";
        TearDown();
    }
}

TEST_F(SecureLink, SilenceGivesUpAfterFiveTimeOuts) {
    struct {
        void (*set)();
        int32_t ticks;
    } cases[] = {{secure_timeout_short, 1000}, {secure_timeout_long, 10000}};
    for (const auto& c : cases) {
        secure_use(&b);
        c.set();
        pipe.b.written.clear();
        int32_t start = time_now();
        std::vector<uint8_t> got(8);
        EXPECT_EQ(rx_secure(got.data(), 8, 0), RX_SECURE_GAVE_UP);
        int32_t took = time_now() - start;
        EXPECT_GE(took, c.ticks);
        // Five time-outs make up the total, so 200 ticks each for the short setting and 2000 for
        // the long, with a twentieth allowed on top: 1050 and 10500.
        EXPECT_LE(took, c.ticks + c.ticks / 20);
        EXPECT_EQ(pipe.b.written.size(), 25u) << "five requests";
    }
}

// A peer that streams bytes without pause, none of them the answer asked for, is given up as a
// silent one is, about five time-outs after the first bad byte.
TEST_F(SecureLink, AStreamThatNeverAnswersGivesUpAsSilenceDoes) {
    struct {
        const char* what;
        std::vector<uint8_t> repeated;
    } cases[] = {
        {"zeros", bytes_of({0})},
        {"frames of another sequence number", bytes_of({0x67, 5, 1, 9, 9, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        secure_use(&b);
        std::vector<uint8_t> got(8);
        rx_secure_begin(got.data(), 8);
        int32_t start = time_now(), result = 0;
        for (int i = 0; i < 4000 && result == 0; i++) {
            // One byte a step, over and over, so the receiver never meets silence. The second
            // pattern is a whole frame with a right sum but number 5 where 0 is awaited. Bad input
            // must not start the count of time-outs afresh, or the receive would last as long as
            // the stream.
            pipe.a.write(&c.repeated[static_cast<size_t>(i) % c.repeated.size()], 1, 0);
            timer_advance(1);
            result = rx_secure_step();
        }
        EXPECT_EQ(result, RX_SECURE_GAVE_UP);
        // Five short time-outs are 1000 ticks; the rest is margin.
        EXPECT_LE(time_now() - start, 1100);
        TearDown();
    }
}

TEST_F(SecureLink, LosingDsrOnAModemLineEndsAtOnce) {
    line_b.settings.line_mode = SERIAL_LINE_MODEM;
    // Stays off to the end, so the line mode alone makes the two results differ.
    pipe.b.dsr_on = false;
    int32_t start = time_now();
    std::vector<uint8_t> got(8);
    secure_use(&b);
    EXPECT_EQ(rx_secure(got.data(), 8, 0), RX_SECURE_LINE_LOST);
    EXPECT_EQ(time_now(), start);
    // A direct line is never tested: the receiver waits out its time-outs.
    line_b.settings.line_mode = SERIAL_LINE_DIRECT;
    EXPECT_EQ(rx_secure(got.data(), 8, 0), RX_SECURE_GAVE_UP);
}

TEST_F(SecureLink, AReceiverTenFramesBehindGivesUp) {
    pipe.cut = true;
    // All ten are lost while the pipe is cut, and the sender's next number is 0 again, the very
    // one the receiver waits for, so a request for 0 cannot tell ten missing frames from none.
    // After nine the next number is 9, and 0 still names the oldest lost frame.
    for (int i = 0; i < 10; i++) send(a, payload(5, i));
    pipe.cut = false;
    std::vector<uint8_t> got;
    EXPECT_EQ(receive(b, &got, 5, &a), RX_SECURE_GAVE_UP);
    // Nine behind still recovers.
    SetUp();
    pipe.cut = true;
    for (int i = 0; i < 9; i++) send(a, payload(5, i));
    pipe.cut = false;
    for (int i = 0; i < 9; i++) {
        ASSERT_EQ(receive(b, &got, 5, &a), RX_SECURE_RECEIVED) << "frame " << i;
        EXPECT_EQ(got, payload(5, i));
    }
}

// Frames both ways, each end sending its next frame and then receiving the other's, as a linked
// flight does, over a line that loses, damages and repeats bytes now and then.
TEST_F(SecureLink, ANoisyLineDeliversEveryFrameInOrder) {
    for (serial_pipe_faults& f : pipe.faults) {
        f.drop_per_mille = 1;
        f.flip_per_mille = 1;
        f.duplicate_per_mille = 1;
        f.rate = 11520;
    }
    constexpr int FRAMES = 300;
    struct end {
        secure_link* link;
        int offset;  // what the other end's frames hold
        int sent = 0, got = 0;
        bool receiving = false;
        std::vector<uint8_t> buffer = std::vector<uint8_t>(96);
    } ends[2] = {{&a, 1000}, {&b, 0}};
    for (int i = 0; i < 2000000 && (ends[0].got < FRAMES || ends[1].got < FRAMES); i++) {
        for (end& e : ends) {
            secure_use(e.link);
            if (!e.receiving) {
                // Past its last frame an end still receives, to answer what it is asked.
                if (e.sent < FRAMES) {
                    // An end sends the seeds the other expects: a sends from 0 and expects from
                    // 1000, b the reverse, so an end that got its own frames back would fail.
                    tx_secure(payload(96, e.sent + 1000 - e.offset).data(), 96);
                    e.sent++;
                }
                rx_secure_begin(e.buffer.data(), 96);
                e.receiving = true;
            }
            int32_t r = rx_secure_step();
            if (!r) continue;
            e.receiving = false;
            // An end that has all its frames goes on receiving for the other's sake. It may then
            // give up, as nothing new is coming, so the result is not checked.
            if (e.got >= FRAMES) continue;
            ASSERT_EQ(r, RX_SECURE_RECEIVED) << "frame " << e.got;
            ASSERT_EQ(e.buffer, payload(96, e.got + e.offset)) << "frame " << e.got;
            e.got++;
        }
        timer_advance(1);
    }
    EXPECT_EQ(ends[0].got, FRAMES);
    EXPECT_EQ(ends[1].got, FRAMES);
    // Shows that the line did misbehave: 300 frames of 101 bytes each way are 60600 bytes before
    // any resending, so a lower count would mean the faults were hardly applied.
    EXPECT_GT(pipe.dropped + pipe.flipped + pipe.duplicated, 20);
}

}  // namespace
