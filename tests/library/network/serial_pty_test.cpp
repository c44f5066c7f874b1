// The serial layer over a real termios device: one side of a pty pair, as a cable would be.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/serial/serial_port.h"

namespace {

// Holds the master descriptor and only the path of the slave, because the serial layer opens the
// slave itself. If openpty fails the path stays empty, and SetUp turns that into a failed test.
struct pty_pair {
    int master = -1;
    std::string slave_path;
    pty_pair() {
        int slave = -1;
        char name[256];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) return;
        slave_path = name;
        close(slave);
        // Non-blocking, so a read with nothing waiting returns at once instead of hanging the
        // test.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~pty_pair() {
        if (master >= 0) close(master);
    }
    // What the master reads within a short while.
    std::vector<uint8_t> drain(size_t want) {
        std::vector<uint8_t> got;
        // Up to 200 polls of 10 ms give about two seconds on a silent line. The result may be
        // shorter than asked, and may be longer, since one read takes up to 512 bytes.
        for (int i = 0; i < 200 && got.size() < want; i++) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t buf[512];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
};

class SerialPty : public ::testing::Test {
  protected:
    pty_pair pty;
    void SetUp() override {
        ASSERT_FALSE(pty.slave_path.empty());
        // Must be set before serial_init, which the tests call with port index 1, that is COM2.
        setenv("VYR_COM2", pty.slave_path.c_str(), 1);
    }
    void TearDown() override {
        serial_close();
        unsetenv("VYR_COM2");
    }
};

TEST_F(SerialPty, EveryByteValuePassesBothWaysUnchanged) {
    serial_init(1, 7, SERIAL_LINE_DIRECT, SERIAL_IRQ_DEFAULT);
    ASSERT_TRUE(serial_current()->port);
    EXPECT_EQ(serial_current()->settings.interrupt, 1) << "COM2 defaults to IRQ3";
    EXPECT_EQ(serial_current()->settings.io_address, 0x2F8);
    std::vector<uint8_t> all(256);
    // With all 256 values, any terminal processing left on, such as newline translation or
    // XON/XOFF (0x11, 0x13), would show up as a changed or missing byte.
    for (int i = 0; i < 256; i++) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    for (int i = 0; i < 256; i++) serial_write_byte(i);
    EXPECT_EQ(pty.drain(256), all);
    ASSERT_EQ(write(pty.master, all.data(), all.size()), 256);
    std::vector<uint8_t> got;
    for (int i = 0; i < 2000 && got.size() < 256; i++) {
        int32_t b = serial_read_byte();
        // A negative result means no byte has come yet, so it cannot be confused with the values 0
        // to 255.
        if (b < 0)
            serial_current()->port->wait(1);
        else
            got.push_back(static_cast<uint8_t>(b));
    }
    EXPECT_EQ(got, all);
}

TEST_F(SerialPty, AnEmptyLineAnswersAtOnce) {
    serial_init(1, 1, SERIAL_LINE_DIRECT, 1);
    auto start = std::chrono::steady_clock::now();
    // A hundred reads in under 50 ms leave half a millisecond each, so a read that waited even 1
    // ms would fail the limit below.
    for (int i = 0; i < 100; i++) EXPECT_EQ(serial_read_byte(), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(serial_event_mask(), 0);
}

TEST_F(SerialPty, AClosedFarSideIsALostModemLine) {
    serial_init(1, 1, SERIAL_LINE_MODEM, 1);
    ASSERT_TRUE(serial_current()->port);
    EXPECT_TRUE(serial_line_ok());
    close(pty.master);
    // Keeps the destructor from closing the same descriptor number twice.
    pty.master = -1;
    EXPECT_FALSE(serial_line_ok());
    global_app_active = 1;
    secure_use(nullptr);
    secure_reset();
    std::vector<uint8_t> got(8);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rx_secure(got.data(), 8, 0), RX_SECURE_LINE_LOST);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(SerialPty, EveryRateOfTheTableOpens) {
    for (int baud = 0; baud < 8; baud++) {
        serial_init(1, baud, SERIAL_LINE_DIRECT, SERIAL_IRQ_DEFAULT);
        ASSERT_TRUE(serial_current()->port) << serial_baud_names[baud];
        EXPECT_EQ(serial_current()->port->rate(), serial_baud_rates[baud]) << serial_baud_names[baud];
        serial_close();
    }
}

TEST(SerialDevice, ComPortsNameTheirDevices) {
    // Cleared first, so that a setting from the surrounding environment cannot hide the default
    // name.
    unsetenv("VYR_COM3");
    EXPECT_EQ(platform::serial_device_of(2), "/dev/ttyS2");
    setenv("VYR_COM3", "/tmp/line", 1);
    EXPECT_EQ(platform::serial_device_of(2), "/tmp/line");
    unsetenv("VYR_COM3");
    EXPECT_EQ(platform::serial_device_of(4), "");
}

}  // namespace
