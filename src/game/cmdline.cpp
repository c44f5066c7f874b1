/*
 * Turns option words into settings. The environment reader cuts one variable's text at white space
 * and puts an empty word in front, so its words can go through the same parser as a program's
 * arguments, whose word 0 is skipped. A word led by - or / sets a number chosen by its letter, and
 * a bare word becomes the CD path.
 */
#include "game/cmdline.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/flight/control.h"
#include "library/os/file.h"
#include "library/system/joystick.h"
#include "library/system/memory.h"

namespace {

// An optional sign, then leading digits; no digits give 0. Saturates instead of overflowing.
int64_t option_number(const char* p) {
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Held at one past INT32_MAX, v can't overflow at the next digit, and -2147483648 still
        // comes out exactly.
        if (v > INT32_MAX) v = INT32_MAX + int64_t{1};
    }
    return negative ? -v : v;
}

int32_t saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

constexpr int ENV_WORDS = 127;

}  // namespace

void cmdline_parse(int count, const char* const* words) {
    for (int i = 1; i < count; i++) {
        const char* w = words[i];
        if (!w) continue;
        if (w[0] == '-' || w[0] == '/') {
            char letter = static_cast<char>(toupper(static_cast<unsigned char>(w[1])));
            if (letter == 0) continue;
            const char* value = w + 2;
            // The product is formed in 64 bits before it is saturated: J30000000 gives 2147483647.
            if (letter == 'J')
                joy_timeout = saturate(option_number(value) * 100);
            else if (letter == 'Q')
                throttle_reversal = saturate(option_number(value) % 2);
            continue;
        }
        cd_set_path(w);
    }
}

void cmdline_parse_environment(const char* variable) {
    const char* value = getenv(variable);
    if (!value) return;
    size_t n = strlen(value);
    auto* buffer = static_cast<char*>(MEM_ALLOC(n + 1));
    memcpy(buffer, value, n + 1);
    const char* words[ENV_WORDS + 1];
    words[0] = "";
    int count = 1;
    char* p = buffer;
    for (;;) {
        while (*p && isspace(static_cast<unsigned char>(*p))) p++;
        if (!*p) break;
        char* start = p;
        while (*p && !isspace(static_cast<unsigned char>(*p))) p++;
        // Words past the 127th are dropped.
        if (count <= ENV_WORDS) words[count++] = start;
        // Tested before the terminator is written, or p would step past the buffer's end.
        if (!*p) break;
        *p++ = 0;
    }
    cmdline_parse(count, words);
    MEM_FREE(buffer);
}
