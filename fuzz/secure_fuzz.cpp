// A byte stream into the reliable link's receiver on the in-memory line, while the peer sends
// frames and answers what it is asked: the input's bytes go onto the line among the peer's.
// Whatever arrives, the receiver stays in its states and writes nothing outside its buffer.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/serial_pipe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    static bool clock_set = false;
    if (!clock_set) {
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        timer_start();
        clock_set = true;
    }
    if (size < 1) return 0;
    serial_pipe pipe;
    serial_line line_a{}, line_b{};
    serial_line_attach(&line_a, &pipe.a, SERIAL_LINE_DIRECT);
    serial_line_attach(&line_b, &pipe.b, SERIAL_LINE_DIRECT);
    secure_link a{}, b{};
    a.line = &line_a;
    b.line = &line_b;
    for (secure_link* k : {&a, &b}) {
        secure_use(k);
        secure_reset();
    }
    int32_t n = 1 + data[0] % 96;
    std::vector<uint8_t> frame(static_cast<size_t>(n), 0x5A), got_a(static_cast<size_t>(n)),
        got_b(static_cast<size_t>(n));
    secure_use(&a);
    rx_secure_begin(got_a.data(), n);
    secure_use(&b);
    rx_secure_begin(got_b.data(), n);
    size_t at = 1;
    for (int step = 0; step < 400; step++) {
        if (at < size) {
            size_t chunk = 1 + data[at] % 16;
            if (chunk > size - at) chunk = size - at;
            pipe.a.write(data + at, static_cast<int>(chunk), 0);
            at += chunk;
        }
        if (step % 40 == 0) {
            secure_use(&a);
            tx_secure(frame.data(), n);
        }
        secure_use(&b);
        if (rx_secure_step()) rx_secure_begin(got_b.data(), n);
        secure_use(&a);
        if (rx_secure_step()) rx_secure_begin(got_a.data(), n);
        timer_advance(1);
    }
    secure_use(nullptr);
    return 0;
}
