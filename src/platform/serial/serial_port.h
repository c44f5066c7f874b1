// A serial port: what the library's serial layer asks of the platform. A termios device here;
// tests put an in-memory line in its place.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class SerialPort {
  public:
    virtual ~SerialPort() = default;
    // Writes in order; bytes the port will not take within wait_ms are dropped. Answers how
    // many went.
    virtual int write(const uint8_t* data, int length, int wait_ms) = 0;
    // The next received byte 0..255, or -1 when none waits. Never waits.
    virtual int read_byte() = 0;
    // The modem's DSR line; where the device has none (a pty), whether the line still stands.
    virtual bool dsr() = 0;
    // Waits at most ms for a byte; true when one waits.
    virtual bool wait(int ms) = 0;
    virtual std::string device() const = 0;
    virtual int32_t rate() const = 0;  // the rate in force
};

// The device of COM1..COM4 (index 0..3): VYR_COM1..VYR_COM4 when set, else /dev/ttyS0..3.
std::string serial_device_of(int index);
// Opens a device or pty at the rate (8 data bits, no parity, 1 stop bit, raw, no flow control,
// DTR raised); a rate the device refuses falls back to the next lower standard one. Null when
// it cannot be opened (why goes into *error).
std::unique_ptr<SerialPort> serial_open_device(const std::string& path, int32_t rate,
                                               std::string* error);

}  // namespace platform
