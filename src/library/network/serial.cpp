/*
 * Opens a serial port from table indexes, keeps it in a serial_line and passes bytes to and from
 * it. serial_init closes what was open, checks and records the settings, opens the device and
 * starts the link clock on it; serial_close ends both. The functions without a line argument act
 * on the line serial_use chose, the others on the one given. A null port means closed: reads then
 * give -1 and writes do nothing.
 */
#include "library/network/serial.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "library/network/link_clock.h"
#include "library/network/netlog.h"
#include "platform/serial/serial_port.h"

const char* const serial_port_names[4] = {"COM1", "COM2", "COM3", "COM4"};
const char* const serial_baud_names[8] = {"2400",  "9600",  "14400", "19200",
                                          "28800", "38400", "57600", "115200"};
const int32_t serial_baud_rates[8] = {2400, 9600, 14400, 19200, 28800, 38400, 57600, 115200};
const char* const serial_line_mode_names[2] = {"DIRECT", "MODEM"};
const char* const serial_irq_names[6] = {"IRQ2", "IRQ3", "IRQ4", "IRQ5", "IRQ7", "IRQ9"};

namespace {

const int32_t io_addresses[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
const int32_t default_irq[4] = {2, 1, 2, 1};  // COM1, COM3: IRQ4; COM2, COM4: IRQ3
constexpr int32_t IRQ9 = 5;
// Built for debugging and not shown.
char debug_note[96];

serial_line game_line;
serial_line* active = nullptr;

serial_line& S() {
    return active ? *active : game_line;
}

// owner is the serial_line that serial_init hands to link_clock_open; a closed line answers false
// without waiting.
bool line_wait(void* owner, int32_t ms) {
    serial_line* l = static_cast<serial_line*>(owner);
    return l->port && l->port->wait(ms);
}

}  // namespace

void serial_use(serial_line* line) {
    active = line;
}

serial_line* serial_current() {
    return &S();
}

// Sets only the plain pointer, not owned, so the port stays the caller's to destroy.
void serial_line_attach(serial_line* line, platform::SerialPort* port, int32_t line_mode) {
    line->settings = serial_settings{};
    line->settings.line_mode = line_mode;
    line->port = port;
}

void serial_init(int32_t port, int32_t baud, int32_t line_mode, int32_t interrupt) {
    serial_line& l = S();
    serial_close();
    // The old port is already closed here, so refused settings leave the line closed with its
    // earlier settings still recorded. Nothing is returned: apart from the message, a failure
    // shows only as a null port.
    if (port < 0 || port > 3 || baud < 0 || baud > 7 || line_mode < 0 || line_mode > 1 ||
        interrupt < 0 || interrupt > SERIAL_IRQ_DEFAULT) {
        fprintf(stderr, "serial: settings out of range (%d, %d, %d, %d)\n", port, baud, line_mode,
                interrupt);
        return;
    }
    snprintf(debug_note, sizeof debug_note, "Initialise serial comms (%s, %s, %s, %s)",
             serial_port_names[port], serial_baud_names[baud], serial_line_mode_names[line_mode],
             interrupt == SERIAL_IRQ_DEFAULT ? "default" : serial_irq_names[interrupt]);
    // This has to come before the look-ups below, as 6 is one past the end of serial_irq_names.
    // For COM2 it becomes index 1, IRQ3.
    if (interrupt == SERIAL_IRQ_DEFAULT) {
        interrupt = default_irq[port];
        snprintf(debug_note, sizeof debug_note, "Defaulted to %s", serial_irq_names[interrupt]);
    }
    l.settings = {port, baud, line_mode, interrupt, io_addresses[port],
                  interrupt == IRQ9 ? 0xA0 : 0x20};
    snprintf(debug_note, sizeof debug_note, "baud=%s parity=N data=8 stop=1",
             serial_baud_names[baud]);
    std::string device = platform::serial_device_of(port);
    std::string error;
    l.owned = platform::serial_open_device(device, serial_baud_rates[baud], &error);
    l.port = l.owned.get();
    if (!l.port) {
        fprintf(stderr, "serial: %s\n", error.c_str());
        return;
    }
    netlog_write("port_open", "\"device\":" + netlog_quote(device.c_str()) +
                                  ",\"rate\":" + std::to_string(l.port->rate()));
    link_clock_open(&l, line_wait, &l == &game_line);
}

void serial_close() {
    serial_line& l = S();
    if (!l.port) return;
    netlog_write("port_close", "\"device\":" + netlog_quote(l.port->device().c_str()));
    // The clock is closed while the port still exists, because line_wait reaches the port through
    // the line.
    link_clock_close(&l);
    l.port = nullptr;
    l.owned.reset();
}

void serial_write_bytes(serial_line* line, const uint8_t* data, int32_t length, int32_t wait_ms) {
    if (line->port && length > 0) line->port->write(data, length, wait_ms);
}

int32_t serial_line_read(serial_line* line) {
    return line->port ? line->port->read_byte() : -1;
}

bool serial_line_up(serial_line* line) {
    // A direct line counts as up even when closed; only a modem line is tested, by the port's DSR
    // signal.
    if (line->settings.line_mode != SERIAL_LINE_MODEM) return true;
    return line->port && line->port->dsr();
}

// Sends the low 8 bits only: 0x141 goes out as 0x41.
void serial_write_byte(int32_t byte) {
    uint8_t b = static_cast<uint8_t>(byte);
    serial_write_bytes(&S(), &b, 1, 1000);
}

void serial_write_string(const char* text) {
    if (!text) return;
    serial_write_bytes(&S(), reinterpret_cast<const uint8_t*>(text),
                       static_cast<int32_t>(strlen(text)), 1000);
}

int32_t serial_read_byte() {
    return serial_line_read(&S());
}

int32_t serial_line_ok() {
    return serial_line_up(&S());
}

int32_t serial_event_mask() {
    // Nothing in this system sets an event mask.
    return 0;
}
