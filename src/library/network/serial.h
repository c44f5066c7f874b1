// The serial port of two-player games over a null-modem cable or a pair of modems: open,
// configure, byte read and write, and the line test. The reliable link (secure.h) runs on it.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/serial/serial_port.h"

constexpr int32_t SERIAL_LINE_DIRECT = 0;
constexpr int32_t SERIAL_LINE_MODEM = 1;
constexpr int32_t SERIAL_IRQ_DEFAULT = 6;

struct serial_settings {
    int32_t port;       // 0..3: "COM1".."COM4"
    int32_t baud;       // 0..7: "2400" .. "115200"
    int32_t line_mode;  // SERIAL_LINE_DIRECT or SERIAL_LINE_MODEM
    int32_t interrupt;  // 0..5: "IRQ2" .. "IRQ9" (the port's default in place of 6)
    // Recorded with the settings; nothing on this platform uses them.
    int32_t io_address;
    int32_t pic_port;
};

struct serial_line {
    serial_settings settings;
    platform::SerialPort* port;  // null while closed
    std::unique_ptr<platform::SerialPort> owned;
};

// The line the functions below act on; null chooses the game's own.
void serial_use(serial_line* line);
serial_line* serial_current();

extern const char* const serial_port_names[4];
extern const char* const serial_baud_names[8];
extern const int32_t serial_baud_rates[8];
extern const char* const serial_line_mode_names[2];
extern const char* const serial_irq_names[6];

void serial_init(int32_t port, int32_t baud, int32_t line_mode, int32_t interrupt);
void serial_close();
void serial_write_byte(int32_t byte);
void serial_write_string(const char* text);
int32_t serial_read_byte();
int32_t serial_line_ok();
int32_t serial_event_mask();

// The port's bytes for the reliable link, in order, as one write; bytes that cannot go within
// the wait are dropped and left to its resend protocol.
void serial_write_bytes(serial_line* line, const uint8_t* data, int32_t length, int32_t wait_ms);
int32_t serial_line_read(serial_line* line);
bool serial_line_up(serial_line* line);
// Tests and tools: a line over a port of the caller's, in DIRECT or MODEM mode.
void serial_line_attach(serial_line* line, platform::SerialPort* port, int32_t line_mode);
