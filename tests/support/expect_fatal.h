// Turns a fatal error into an exception that carries its text, so a test can check it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "library/debug/debug.h"

struct fatal_thrown {
    std::string text;
};

inline void fatal_throw_hook(int, const char* text) {
    throw fatal_thrown{text};
}

// Runs fn and returns the text of the fatal error it raised ("" when it raised none).
template <class Fn>
std::string fatal_text_of(Fn&& fn) {
    debug_reset_for_tests();
    debug_init();
    debug_set_exit_hook(fatal_throw_hook);
    std::string text;
    try {
        fn();
    } catch (const fatal_thrown& f) {
        text = f.text;
    }
    debug_set_exit_hook(nullptr);
    debug_reset_for_tests();
    return text;
}

#define EXPECT_FATAL(stmt, message) \
    EXPECT_NE(fatal_text_of([&] { stmt; }).find(message), std::string::npos) << #stmt
