// Both ends of one reliable serial link in this process, over an in-memory line on the virtual
// clock: `a` and `b` are the two machines' link records.
#pragma once
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/serial_pipe.h"

struct secure_pair {
    serial_pipe pipe;
    serial_line line_a{}, line_b{};
    secure_link a{}, b{};

    void start() {
        global_app_active = 1;
        timer_set_virtual(true, nullptr);
        // A test before may have left the clock paced by a link: these ends are in memory.
        timer_set_link_pacing(nullptr);
        timer_start();
        serial_line_attach(&line_a, &pipe.a, SERIAL_LINE_DIRECT);
        serial_line_attach(&line_b, &pipe.b, SERIAL_LINE_DIRECT);
        a.line = &line_a;
        b.line = &line_b;
        for (secure_link* k : {&a, &b}) {
            secure_use(k);
            secure_reset();
        }
    }
    void stop() {
        secure_use(nullptr);
        timer_stop();
        timer_set_virtual(false, nullptr);
    }
};
