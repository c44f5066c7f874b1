// Bytes from a modem and from the partner's machine into the two-player line: the reply reader
// after any last command, then the link sequencer at any step taking the same bytes as the
// partner's frames. Whatever arrives, the reader keeps to its buffer and the sequencer ends in
// a known step or a reset, never a fatal.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/netplay/modem.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "support/secure_pair.h"

namespace {
void no_port(pair_modem&, int32_t) {}
const char* const COMMANDS[4] = {"ATZ\r", "ATS0=1\r", "ATDT 555\r", "AT%C0%s%n\r"};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 2) return 0;
    secure_pair line;
    line.start();
    serial_pipe& pipe = line.pipe;
    static pair_modem m;
    m = pair_modem{};
    m.line = &line.line_a;
    m.link = &line.a;
    m.open_port = no_port;
    modem_use(&m);

    // The reply reader.
    modem_send(COMMANDS[data[0] % 4], 1000);
    pipe.b.write(data + 2, static_cast<int>(size - 2), 0);
    for (size_t i = 0; i < size + 2; i++) {
        int32_t r = serial_receive_checked();
        if (m.reply_at < 0 || m.reply_at >= MODEM_REPLY_SIZE) abort();
        modem_show_reply(r, (i & 1) != 0);
    }
    while (serial_read_byte() >= 0) {
    }

    // The sequencer: the bytes as the partner's frames of one byte and of seven.
    m.job = JOB_LINK;
    m.link_step = data[1] % 10;
    m.settings.game_type = 1 + (data[1] >> 4) % 2;
    m.settings.player_two = (data[1] >> 5) & 1;
    m.networked = 1;
    for (size_t at = 2; at < size && m.job == JOB_LINK;) {
        secure_use(&line.b);
        int32_t n = (data[at] & 1) ? MENU_RECORD_SIZE : 1;
        uint8_t frame[MENU_RECORD_SIZE] = {};
        for (int32_t i = 0; i < n && at < size; i++) frame[i] = data[at++];
        tx_secure(frame, n);
        modem_use(&m);
        for (int pass = 0; pass < 4 && m.job == JOB_LINK; pass++) modem_thread_pass();
        if (m.link_step < 0 || m.link_step > 9) abort();
    }
    modem_use(nullptr);
    line.stop();
    return 0;
}
