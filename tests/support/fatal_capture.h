// Keeps fatal errors from ending a unit test: the call returns and the text is kept.
#pragma once
#include <string>

#include "library/debug/debug.h"

struct fatal_capture {
    static inline int count = 0;
    static inline std::string text;

    fatal_capture() {
        debug_reset_for_tests();
        debug_init();
        count = 0;
        text.clear();
        debug_set_exit_hook(hook);
    }
    ~fatal_capture() {
        debug_set_exit_hook(nullptr);
        debug_reset_for_tests();
    }
    static void hook(int, const char* t) {
        count++;
        text = t;
    }
    // The fatal text begins with "FATAL *** " and the message.
    static bool said(const std::string& message) { return text.rfind("FATAL *** " + message, 0) == 0; }
};
