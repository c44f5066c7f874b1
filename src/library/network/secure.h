// The reliable serial link: numbered, checksummed frames with resend on request. A frame is
// 0x67, the sequence number 0..9, the data length n, the data and the 16-bit sum of the data
// (low byte first). A receiver that finds damage asks "f s f s f" for the sequence number s it
// expects; the sender answers "h s" and the frames it kept from s on.
#pragma once
#include <cstdint>

struct serial_line;

constexpr int32_t MAX_PACKET_SIZE = 260;
constexpr int32_t SECURE_RING_SLOTS = 10;
constexpr int32_t SECURE_RETRIES = 10;
constexpr int32_t SECURE_TIMEOUT_SHORT = 200;  // ticks of 5 ms: 1 s
constexpr int32_t SECURE_TIMEOUT_LONG = 2000;  // 10 s
constexpr uint8_t SECURE_FRAME_START = 0x67;
constexpr uint8_t SECURE_RESEND_REQUEST = 0x66;
constexpr uint8_t SECURE_RESEND_ANSWER = 0x68;

constexpr int32_t RX_SECURE_RECEIVED = 0x100;
constexpr int32_t RX_SECURE_GAVE_UP = 0x101;
constexpr int32_t RX_SECURE_LINE_LOST = 0x102;

struct secure_link {
    serial_line* line;  // null: the game's line
    uint8_t tx_seq, rx_seq;
    int32_t byte_timeout;
    uint8_t ring[SECURE_RING_SLOTS][MAX_PACKET_SIZE];
    // The receiver between its steps.
    int32_t state;
    int32_t retries;
    uint8_t window[4];
    uint8_t asked;  // the number a resend request names
    int32_t last_event;
    uint8_t* buffer;
    int32_t want;
    int32_t index;
    uint16_t sum;
};
static_assert(sizeof(secure_link::ring) == 10 * 260);

// The record the functions below act on; null chooses the game's own.
void secure_use(secure_link* link);
secure_link* secure_current();

void secure_reset();
void secure_timeout_long();
void secure_timeout_short();
void tx_secure(const void* data, int32_t n);
// Receives the next frame of exactly n data bytes; yields between polls when yield is set.
int32_t rx_secure(void* buffer, int32_t n, int32_t yield);

// The receive as steps, so that one process can run both ends of a link: begin, then step
// until it answers a result (0 while it goes on). A step takes every byte that waits and
// looks at the clock once.
void rx_secure_begin(void* buffer, int32_t n);
int32_t rx_secure_step();
