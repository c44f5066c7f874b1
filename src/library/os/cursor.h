// One bounded reader for bytes from outside (files, the network): every take checks what is
// left, and a take past the end fails and stays failed, so a reader checks `ok` once at the end.
#pragma once
#include <cstdint>
#include <cstring>

#include "library/os/file.h"

struct byte_cursor {
    const uint8_t* p = nullptr;
    int32_t left = 0;
    bool ok = true;

    byte_cursor() = default;
    byte_cursor(const void* data, int32_t size)
        : p(static_cast<const uint8_t*>(data)), left(data && size > 0 ? size : 0) {}

    bool at_end() const { return left == 0; }
    // The next byte without taking it, -1 at the end.
    int peek() const { return ok && left > 0 ? *p : -1; }

    // n bytes in place, or null (and failed) when fewer are left.
    const uint8_t* take(int32_t n) {
        if (!ok || n < 0 || left < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* at = p;
        p += n;
        left -= n;
        return at;
    }
    uint8_t u8() {
        const uint8_t* b = take(1);
        return b ? b[0] : 0;
    }
    uint16_t le16() {
        const uint8_t* b = take(2);
        return b ? get_le16(b) : 0;
    }
    uint32_t le32() {
        const uint8_t* b = take(4);
        return b ? get_le32(b) : 0;
    }
    int32_t le32s() { return static_cast<int32_t>(le32()); }
    uint16_t be16() {
        const uint8_t* b = take(2);
        return b ? get_be16(b) : 0;
    }
    uint32_t be32() {
        const uint8_t* b = take(4);
        return b ? get_be32(b) : 0;
    }

    // A zero-terminated string in place (the zero is taken too), or null (and failed) when no
    // zero byte stands before the end.
    const char* cstring() {
        if (!ok) return nullptr;
        const void* zero = std::memchr(p, 0, static_cast<size_t>(left));
        if (!zero) {
            ok = false;
            return nullptr;
        }
        return reinterpret_cast<const char*>(take(static_cast<int32_t>(static_cast<const uint8_t*>(zero) - p) + 1));
    }

    // The bytes up to the next line feed (the feed is taken, not returned). False at the end or
    // when the rest holds no line feed: a last line without its feed is not a line. This is no
    // failure, so the cursor stays ok.
    bool line(const char** text, int32_t* length) {
        if (!ok || left == 0) return false;
        const void* feed = std::memchr(p, '\n', static_cast<size_t>(left));
        if (!feed) return false;
        int32_t n = static_cast<int32_t>(static_cast<const uint8_t*>(feed) - p);
        *text = reinterpret_cast<const char*>(take(n + 1));
        *length = n;
        return true;
    }
};

// The writing side, for bytes that go outside: every put checks the room left, and a put past
// the end fails and stays failed. Fields at fixed offsets are reached with `seek`.
struct byte_writer {
    uint8_t* base = nullptr;
    int32_t size = 0;
    int32_t at = 0;
    bool ok = true;

    byte_writer(void* data, int32_t room) : base(static_cast<uint8_t*>(data)), size(data && room > 0 ? room : 0) {}

    void seek(int32_t offset) {
        if (offset < 0 || offset > size)
            ok = false;
        else
            at = offset;
    }
    // Room for n bytes in place, or null (and failed) when fewer are left.
    uint8_t* put(int32_t n) {
        if (!ok || n < 0 || size - at < n) {
            ok = false;
            return nullptr;
        }
        uint8_t* p = base + at;
        at += n;
        return p;
    }
    void u8(uint8_t v) {
        if (uint8_t* p = put(1)) *p = v;
    }
    void le16(uint16_t v) {
        if (uint8_t* p = put(2)) put_le16(p, v);
    }
    void le32(uint32_t v) {
        if (uint8_t* p = put(4)) put_le32(p, v);
    }
    void bytes(const void* data, int32_t n) {
        if (uint8_t* p = put(n)) std::memcpy(p, data, static_cast<size_t>(n));
    }
};
