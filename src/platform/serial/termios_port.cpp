// Serial ports through termios: a real device, a USB adapter or a pty.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/backend.h"
#include "platform/serial/serial_port.h"

// The kernel's arbitrary-rate interface; its header clashes with <termios.h>, so the two
// requests and the record are spelt out here as the kernel defines them.
namespace {

// Both request numbers encode this record's size: four 4-byte flag words, 1 + 19 control bytes and
// two 4-byte speeds, 44 in all. Another size would give requests the kernel does not know.
struct termios2_rec {
    tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed, c_ospeed;
};
constexpr unsigned long REQ_TCGETS2 = _IOR('T', 0x2A, termios2_rec);
constexpr unsigned long REQ_TCSETS2 = _IOW('T', 0x2B, termios2_rec);
constexpr tcflag_t CBAUD_MASK = 0010017;
constexpr tcflag_t BOTHER_FLAG = 0010000;

struct standard_rate {
    int32_t rate;
    speed_t code;
};
// Highest first: the fallback in serial_open_device takes the first lower rate that works, so the
// order makes it the nearest one.
const standard_rate standard_rates[] = {
    {115200, B115200}, {57600, B57600}, {38400, B38400}, {19200, B19200},
    {9600, B9600},     {4800, B4800},   {2400, B2400},   {1200, B1200},
};

// Reads the settings in force and changes only the rate, so raw mode must already be set on fd.
bool set_exact_rate(int fd, int32_t rate) {
    termios2_rec t{};
    if (ioctl(fd, REQ_TCGETS2, &t) != 0) return false;
    t.c_cflag &= ~CBAUD_MASK;
    t.c_cflag |= BOTHER_FLAG;
    t.c_cflag &= ~(CBAUD_MASK << 16);  // the input rate follows the output one
    t.c_ispeed = t.c_ospeed = static_cast<speed_t>(rate);
    return ioctl(fd, REQ_TCSETS2, &t) == 0;
}

bool set_standard_rate(int fd, termios* t, speed_t code) {
    cfsetispeed(t, code);
    cfsetospeed(t, code);
    return tcsetattr(fd, TCSANOW, t) == 0;
}

// Owns the descriptor and closes it at the end. Received bytes pass through buffer_; broken_
// remembers a hang-up or error, and dsr() answers from it when there are no modem lines.
class TermiosPort final : public platform::SerialPort {
  public:
    TermiosPort(int fd, std::string path, int32_t rate) : fd_(fd), path_(std::move(path)), rate_(rate) {}
    ~TermiosPort() override { close(fd_); }

    int write(const uint8_t* data, int length, int wait_ms) override {
        int done = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
        // A short write moves done on: of 10 bytes with 6 taken, the next round offers the last 4.
        // With wait_ms 0 a full port ends the loop at once.
        for (int rounds = 0; done < length && rounds < 100000; rounds++) {
            ssize_t n = ::write(fd_, data + done, static_cast<size_t>(length - done));
            if (n > 0) {
                done += static_cast<int>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                broken_ = errno == EIO;
                break;
            }
            // The port is full: wait for room, at most until the time is up.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, static_cast<int>(left.count()));
        }
        return done;
    }

    // Asks the kernel only when buffer_ is used up. With 5000 bytes waiting, one read takes 4096
    // and a later refill the other 904. Bytes are unsigned, so 0xFF comes out as 255, distinct
    // from -1.
    int read_byte() override {
        if (head_ == tail_) {
            int waiting = 0;
            if (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting <= 0) {
                // A pty whose far side has gone reports no count: the read tells.
                if (!broken_) probe();
                return -1;
            }
            head_ = tail_ = 0;
            size_t want = waiting < static_cast<int>(sizeof buffer_) ? static_cast<size_t>(waiting)
                                                                      : sizeof buffer_;
            ssize_t n = read(fd_, buffer_, want);
            if (n <= 0) {
                if (n == 0 || errno == EIO) broken_ = true;
                return -1;
            }
            tail_ = static_cast<int>(n);
        }
        return buffer_[head_++];
    }

    bool dsr() override {
        int lines = 0;
        if (ioctl(fd_, TIOCMGET, &lines) == 0) return (lines & TIOCM_DSR) != 0;
        // No modem lines (a pty): the line stands until hang-up or an error.
        if (!broken_) probe();
        return !broken_;
    }

    bool wait(int ms) override {
        // Bytes in buffer_ have left the kernel, so poll would not see them and could wait out ms
        // with data at hand.
        if (head_ != tail_) return true;
        pollfd p{fd_, POLLIN, 0};
        int r = poll(&p, 1, ms);
        // A hang-up can arrive with bytes still unread: broken_ is set, yet the answer stays true
        // so they get read.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR))) broken_ = true;
        return r > 0 && (p.revents & POLLIN);
    }

    std::string device() const override { return path_; }
    int32_t rate() const override { return rate_; }

  private:
    void probe() {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)))
            broken_ = true;
    }
    int fd_;
    std::string path_;
    int32_t rate_;
    bool broken_ = false;
    uint8_t buffer_[4096];
    int head_ = 0, tail_ = 0;
};

}  // namespace

namespace platform {

// COM numbers start at 1, ttyS at 0: index 2 looks up VYR_COM3, else gives /dev/ttyS2. An index
// out of range gives an empty path.
std::string serial_device_of(int index) {
    if (index < 0 || index > 3) return "";
    std::string name = "VYR_COM" + std::to_string(index + 1);
    std::string set = env_get(name.c_str());
    return set.empty() ? "/dev/ttyS" + std::to_string(index) : set;
}

std::unique_ptr<SerialPort> serial_open_device(const std::string& path, int32_t rate,
                                               std::string* error) {
    auto fail = [&](const char* what, int fd) -> std::unique_ptr<SerialPort> {
        // The message is built before close, which may overwrite errno.
        if (error) *error = path + ": " + what + ": " + strerror(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    };
    // O_NONBLOCK keeps open from waiting for a carrier and makes a full port answer EAGAIN, which
    // write() turns into a timed wait.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fail("open", -1);
    if (ioctl(fd, TIOCEXCL) != 0) return fail("TIOCEXCL", fd);
    termios t{};
    if (tcgetattr(fd, &t) != 0) return fail("tcgetattr", fd);
    cfmakeraw(&t);
    t.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    // 0 means no rate taken yet, and the later stages run only while it holds. Asked for 14400, no
    // table entry matches, so the exact rate is tried; if that is refused, 9600 comes next, then
    // 4800.
    int32_t in_force = 0;
    for (const standard_rate& s : standard_rates)
        if (s.rate == rate && set_standard_rate(fd, &t, s.code)) in_force = rate;
    if (!in_force && tcsetattr(fd, TCSANOW, &t) == 0 && set_exact_rate(fd, rate)) in_force = rate;
    // Refused: the next lower standard rate the device takes.
    for (const standard_rate& s : standard_rates)
        if (!in_force && s.rate < rate && set_standard_rate(fd, &t, s.code)) in_force = s.rate;
    if (!in_force) return fail("no rate", fd);
    int dtr = TIOCM_DTR;
    ioctl(fd, TIOCMBIS, &dtr);  // a pty has no modem lines: nothing to raise
    // Discards bytes received or queued before this point, so the first read_byte() does not
    // return stale input.
    tcflush(fd, TCIOFLUSH);
    return std::make_unique<TermiosPort>(fd, path, in_force);
}

}  // namespace platform
