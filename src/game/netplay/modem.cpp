// The modem dialogue: commands written as text, replies read one byte a pass, the hang-up
// sequence, the jobs the screen's buttons start, and the profiles.
#include "game/netplay/modem.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/state.h"
#include "game/netplay/netplay.h"
#include "library/config/prefs.h"
#include "library/network/netlog.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

// The index is the result code. Codes 0 to 8 are words recognised in the modem's replies; the
// later entries are only shown as messages. Moving an entry changes what a code means.
const char* const modem_replies[20] = {
    "OK",           "CONNECT",      "RING",        "NO CARRIER",
    "ERROR",        "CONNECT 1200", "NO DIALTONE", "BUSY",
    "NO ANSWER",    " ",            "Data link lost - Resetting modem",
    "No modem connection - Aborting", "Checksum Error!", "Unexpected reply",
    " ",            "Transmission error!", "Unknown error!", "Timeout error!",
    "Esc pressed, aborted", "No reply",
};

// A name and then the set-up commands, each closed by a bar. The last bar is needed too, since
// modem_initialise drops a part that has none. The carriage return is added there.
const char* const modem_profiles[5] = {
    "Hayes Compatible|AT&FE0&C1%C0|ATS0=0|",
    "US Robotics|AT&F1E0&C1&K0|ATS0=0|",
    "Practical Peripherals|AT&F1E0&C1&K3S46=0|ATS0=0|AT%LCD=\"Quorin\"|",
    "Hayes DSVD|AT&FE0&C1%C0|AT-SSE=1#VLS=5|ATS0=0|",
    "ZyXEL|AT&FE0X7&K1|ATS0=0|",
};

const char* const pair_game_type_names[3] = {"Single Player", "Combat", "Single Missions"};
const char* const pair_weather_names[4] = {"Clear", "Overcast", "Light Fog", "Thick Fog"};

namespace {

// Placeholders let the dialogue call any screen hook without testing for null.
void nothing() {}
void nothing_code(int32_t) {}
// The one default that does something: it acts as if the start button had been pressed.
void restart_exchange() {
    modem_start_game_pressed();
}

void no_setup(const int32_t*) {}

// The entries are matched to the members of modem_screen_calls by position, so a new hook has to
// be added at the same place in both.
constexpr modem_screen_calls DEFAULT_SCREEN = {
    nothing, nothing, nothing, nothing, nothing, nothing, restart_exchange, nothing,
    nothing_code, nothing, nothing_code, nothing, nothing, nothing, nothing, no_setup,
};

pair_modem game_modem;
// While this is null, everything here works on game_modem.
pair_modem* active = nullptr;

constexpr int32_t HANG_UP_TICKS = 240;       // 1.2 s a hang-up command
constexpr int32_t SET_UP_TICKS = 2000;       // 10 s a set-up command
constexpr int32_t CALL_TICKS = 60000;        // 5 min waiting for a call
constexpr int32_t ANSWER_TICKS = 18000;      // 90 s answering or dialling
// Limits text matching to the first nine entries of modem_replies, so a modem cannot produce the
// program's own messages.
constexpr int32_t WORDS = 9;                 // result words 0..8

pair_modem& M() {
    return active ? *active : game_modem;
}

// The fields are ready-made name and value pairs, so any text in them has to be quoted by the
// caller.
void log_event(const char* event, const std::string& fields) {
    if (netlog_on()) netlog_write(event, fields);
}

// Bounded copy of text into a fixed buffer.
void copy_text(char* to, size_t room, const char* from) {
    // A null text gives an empty string; a long one is cut and still terminated.
    std::snprintf(to, room, "%s", from ? from : "");
}

// The command as a message line: its CR shown as nothing.
void show_command(const char* command) {
    char shown[MODEM_LINE_LENGTH + 1];
    size_t n = 0;
    for (const char* c = command; *c && n < sizeof shown - 1; c++)
        if (*c != '\r') shown[n++] = *c;
    shown[n] = 0;
    modemprf_message_line(shown);
}

bool all_digits(const char* s, int32_t n) {
    for (int32_t i = 0; i < n; i++)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// Also forgets the CR and LF seen so far, since these flags decide where a reply begins and ends.
void restart_reply(pair_modem& m) {
    m.reply_at = 0;
    m.reply[0] = 0;
    m.cr_seen = m.lf_seen = m.text_reply = false;
}

// A modem with its own open_port uses that in place of the serial port; close_line then only
// clears the flag.
void open_line(pair_modem& m, int32_t line_mode) {
    if (m.open_port) {
        m.open_port(m, line_mode);
    } else {
        serial_init(m.settings.com_port, m.settings.baud, line_mode, m.settings.interrupt);
    }
    m.port_open = true;
}

void close_line(pair_modem& m) {
    // Makes closing twice harmless, and lets modem_initialise call it before the first opening.
    if (!m.port_open) return;
    if (!m.open_port) serial_close();
    m.port_open = false;
}

// Sends the command when no reply is awaited, else reads the reply and shows it: the result,
// or 18 while none has come (and right after the send).
int32_t command_reply(pair_modem& m, const char* command, int32_t timeout, bool first_reply) {
    // Called once a pass with the same command: the first call sends it, later ones read a byte
    // each until a result comes.
    if (!m.waiting) {
        modem_send(command, timeout);
        return MODEM_NOTHING_YET;
    }
    int32_t r = serial_receive_checked();
    modem_show_reply(r, first_reply);
    // Every result ends the wait, a time-out or port error too, so the next call sends again.
    if (r != MODEM_NOTHING_YET) m.waiting = false;
    return r;
}

// The job of waiting for, answering or dialling a call: its line, command and time-out.
struct call_job {
    const char* line;
    int32_t timeout;
};

// Back to phase 0, so the next call job begins with a hang-up. The job itself is left for the
// caller to set.
void call_job_ended(pair_modem& m) {
    modem_screen.show_connection_buttons();
    m.answer_mode = ANSWER_NONE;
    m.phase = 0;
    m.waiting = false;
}

// Works through three phases over many passes: 0 hangs up whatever was there, 1 sends the command
// and waits for a connection, 2 hands each pass to link_test.
void run_call_job(pair_modem& m, int32_t job) {
    if (m.phase == 0) {
        modem_hang_up_commands(false);
        // The hang-up takes several passes; until it is done this job does nothing else.
        if (!m.hang_done) return;
        if (!m.hang_failed) {
            m.phase = 1;
        } else {
            modem_screen.show_connection_buttons();
            if (job == JOB_DIAL) modem_screen.dial_button_off();
            m.job = JOB_IDLE;
        }
        return;
    }
    if (m.phase == 2) {
        link_test();
        return;
    }
    if (!m.waiting) {
        m.timeout_shown = false;
        char command[MODEM_COMMAND_SIZE];
        if (job == JOB_AWAIT_CALL) {
            modemprf_message_line("Awaiting phone call");
            copy_text(command, sizeof command, "ATS0=1\r");
            // Remembers that the modem now picks up by itself, so that a later hang-up also sends
            // "ATS0=0".
            m.auto_answer = true;
            // The first reply to this command should be OK, and anything else gets an extra error
            // line. The RING and CONNECT that follow are normal, so the flag is cleared after one
            // reply.
            m.first_reply = true;
            modem_send(command, CALL_TICKS);
        } else if (job == JOB_ANSWER) {
            modemprf_message_line("Answering phone call");
            m.first_reply = false;
            modem_send("ATA\r", ANSWER_TICKS);
        } else {
            modemprf_message_line("Dialing phone number");
            // Phone type 1 dials by pulse, all others by tone.
            std::snprintf(command, sizeof command, m.settings.phone_type == 1 ? "ATDP %s\r" : "ATDT %s\r",
                          m.settings.phone);
            m.first_reply = false;
            modem_send(command, ANSWER_TICKS);
        }
        return;
    }
    int32_t r = serial_receive_checked();
    if (r == MODEM_NOTHING_YET) return;
    if (r == MODEM_TIMED_OUT) {
        // Shown once; the job then waits until the user hangs up or picks another.
        if (!m.timeout_shown) modem_show_reply(r, m.first_reply);
        m.timeout_shown = true;
        return;
    }
    modem_show_reply(r, m.first_reply);
    // Several replies may answer one command, such as OK, RING and CONNECT. This empties the
    // buffer for the next one while the wait goes on.
    m.fresh_reply = true;
    if (job == JOB_AWAIT_CALL) m.first_reply = false;
    if (r == MODEM_CONNECT) {
        modem_networked() = 1;
        if (job == JOB_DIAL) modem_screen.start_button_shown();
    }
    if (modem_networked()) {
        m.waiting = false;
        m.phase = 2;
        return;
    }
    // These end the call. Other results, such as OK or RING, fall through and the job keeps
    // listening.
    if (r == MODEM_NO_CARRIER || r == MODEM_ERROR || r == MODEM_NO_DIALTONE || r == MODEM_BUSY ||
        r == MODEM_NO_ANSWER) {
        call_job_ended(m);
        if (job == JOB_AWAIT_CALL) {
            // Only "ATS0=0\r" goes before the modem is idle again.
            m.step = 2;
            m.hang_done = false;
            m.job = JOB_HANG_UP;
        } else {
            if (job == JOB_DIAL) modem_screen.dial_button_off();
            m.job = JOB_IDLE;
        }
    }
}

// Hangs up first and then sends the profile's commands one at a time. Both parts count in m.step,
// so it is set back to 0 between them.
void reset_retry(pair_modem& m) {
    if (m.phase == 0) {
        modem_hang_up_commands(false);
        if (!m.hang_done) return;
        // A port error as the last result stops the set-up even when the hang-up itself was
        // completed.
        if (!m.hang_failed && m.last_result != MODEM_PORT_ERROR) {
            m.step = 0;
            if (m.command_count > 0)
                m.phase = 1;
            else
                m.job = JOB_IDLE;
        } else {
            int32_t r = m.last_result;
            if (r == MODEM_TIMED_OUT || r == MODEM_PORT_ERROR) r = MODEM_NOTHING_YET;
            char line[MODEM_LINE_LENGTH + 1];
            std::snprintf(line, sizeof line, "%s, reset modem and retry", modem_replies[r >= 0 && r < 20 ? r : 15]);
            modemprf_message_line(line);
            m.job = JOB_IDLE;
        }
        return;
    }
    // Guards the index into the command list before it is used.
    if (m.step < 0 || m.step >= m.command_count) {
        m.job = JOB_IDLE;
        return;
    }
    if (command_reply(m, m.commands[m.step], SET_UP_TICKS, true) == MODEM_NOTHING_YET) return;
    // Replies do not stop the list: an error or a time-out goes on to the next command.
    if (++m.step >= m.command_count) m.job = JOB_IDLE;
}

void send_typed_command(pair_modem& m) {
    // An empty command is not sent. Once one is under way the text no longer matters, and its
    // reply is still awaited.
    if (!m.waiting && m.settings.command[0] == 0) return;
    char command[MODEM_COMMAND_SIZE];
    // Built again on each pass, but command_reply sends it only on the first.
    std::snprintf(command, sizeof command, "%s\r", m.settings.command);
    if (command_reply(m, command, ANSWER_TICKS, false) == MODEM_NOTHING_YET) return;
    modem_screen.command_button_off();
    m.phase = 0;
    m.job = JOB_IDLE;
}

}  // namespace

modem_screen_calls modem_screen = DEFAULT_SCREEN;
void (*modem_yield)() = thread_yield;

void modem_screen_use_defaults() {
    modem_screen = DEFAULT_SCREEN;
}

// The serial and secure layers have to switch together with the active modem, or one modem's bytes
// would go through another's line. Null goes back to the game's own modem.
void modem_use(pair_modem* m) {
    active = m;
    pair_modem& c = M();
    serial_use(c.line);
    secure_use(c.link);
}

pair_modem& modem_current() {
    return M();
}

// Returns a reference because callers also set it. With no modem selected it is the game-wide
// flag.
int32_t& modem_networked() {
    return active ? active->networked : networked;
}

// ---- message lines ----

void modemprf_message_line_once(const char* text) {
    const pair_modem& m = M();
    // Only the newest line is compared, so the same text may appear again after a different one.
    if (m.line_count > 0 && std::strncmp(m.lines[m.line_count - 1], text, MODEM_LINE_LENGTH) == 0) return;
    modemprf_message_line(text);
}

void modemprf_message_line(const char* text) {
    pair_modem& m = M();
    // When the list is full the oldest line drops out and the others move up, so the newest is
    // always last.
    if (m.line_count == MODEM_LINES) {
        std::memmove(m.lines[0], m.lines[1], sizeof m.lines[0] * (MODEM_LINES - 1));
        m.line_count--;
    }
    copy_text(m.lines[m.line_count], sizeof m.lines[0], text);
    m.line_count++;
    log_event("modem_line", "\"text\":" + netlog_quote(text ? text : ""));
    modem_screen.lines_changed();
}

void modemprf_clear_messages() {
    pair_modem& m = M();
    std::memset(m.lines, 0, sizeof m.lines);
    m.line_count = 0;
    modem_screen.lines_changed();
}

// ---- commands and replies ----

void modem_send(const char* command, int32_t timeout) {
    pair_modem& m = M();
    // The copy is kept because serial_receive_checked compares the modem's echo with it.
    copy_text(m.last_command, sizeof m.last_command, command);
    serial_write_string(m.last_command);
    log_event("modem_command", "\"text\":" + netlog_quote(m.last_command));
    show_command(m.last_command);
    m.reply_timeout = timeout;
    m.start_time = time_now();
    // The elapsed time is otherwise only renewed by a thread pass, so an old value could time out
    // the new command at once.
    m.elapsed = 0;
    // The reply buffer is emptied at the next receive.
    m.fresh_reply = true;
    m.waiting = true;
}

// Takes at most one byte a call and returns a result once a reply is complete. Short numeric
// replies end at a CR, worded ones at their second LF.
int32_t serial_receive_checked() {
    pair_modem& m = M();
    // Clearing waits until the next receive so that modem_show_reply can still print and log the
    // finished reply.
    if (m.fresh_reply) {
        restart_reply(m);
        m.fresh_reply = false;
    }
    // Tested before reading, so a byte that arrives after the limit does not rescue the command.
    if (m.elapsed > m.reply_timeout) return MODEM_TIMED_OUT;
    int32_t byte = serial_read_byte();
    if (byte < 0) return MODEM_NOTHING_YET;
    // Keeps one place free for the terminator written after each byte.
    if (m.reply_at >= MODEM_REPLY_SIZE - 1) {
        // A line longer than the buffer is no reply of a modem.
        restart_reply(m);
        return MODEM_UNEXPECTED;
    }
    m.reply[m.reply_at++] = static_cast<char>(byte);
    m.reply[m.reply_at] = 0;
    if (int32_t mask = serial_event_mask()) {
        modemprf_message_line(" ");
        const char* errors[6] = {"UART Overrun Error!",       "UART Parity Error!",       "UART Framing Error!",
                                 "UART Break Command!",       "Transmit Buffer Overflow!", "Receive Buffer Overflow!"};
        // Error i is bit i + 1 of the mask: a mask of 6 shows the overrun and the parity line.
        for (int32_t bit = 0; bit < 6; bit++)
            if (mask & (2 << bit)) modemprf_message_line(errors[bit]);
        return MODEM_PORT_ERROR;
    }
    if (byte == '\r') {
        // Only the first CR of a reply is examined; the one that closes a worded reply is passed
        // over.
        if (m.cr_seen) return MODEM_NOTHING_YET;
        m.cr_seen = true;
        // The characters before the CR. One digit is the code itself; two are read as hexadecimal
        // digits, so "10" gives 16.
        int32_t before = m.reply_at - 1;
        if ((before == 1 || before == 2) && all_digits(m.reply, before))
            return before == 1 ? m.reply[0] - '0' : 16 * (m.reply[0] - '0') + (m.reply[1] - '0');
        // The kept command ends in its CR, so a full echo matches exactly here. Starting over also
        // forgets that CR, and the real reply is then read from its beginning.
        size_t n = std::strlen(m.last_command);
        if (n > 0 && std::strncmp(m.reply, m.last_command, n) == 0) {
            // The modem's echo of the command.
            restart_reply(m);
        }
        return MODEM_NOTHING_YET;
    }
    if (byte == '\n') {
        // In "\r\nOK\r\n" the first LF comes before the word and the second after it, so only the
        // second completes the reply.
        if (!m.lf_seen) {
            m.lf_seen = true;
            return MODEM_NOTHING_YET;
        }
        // Tells modem_show_reply to print the modem's own words, such as a CONNECT with its speed,
        // and not the table's entry.
        m.text_reply = true;
        const char* text = m.reply;
        while (*text == '\r' || *text == '\n') text++;
        // Compares only the length of each word, in table order, so "CONNECT 9600" is code 1.
        for (int32_t code = 0; code < WORDS; code++)
            if (std::strncmp(text, modem_replies[code], std::strlen(modem_replies[code])) == 0) return code;
        return MODEM_UNEXPECTED;
    }
    return MODEM_NOTHING_YET;
}

void modem_show_reply(int32_t result, bool first_reply) {
    pair_modem& m = M();
    if (result == MODEM_NOTHING_YET) return;
    // Kept for reset_retry, which looks at it after the hang-up. Passes without a result do not
    // overwrite it.
    m.last_result = result;
    log_event("modem_reply", "\"result\":" + std::to_string(result) + ",\"text\":" + netlog_quote(m.reply));
    if (result >= 0 && result <= 8) {
        if (m.text_reply) {
            char line[MODEM_LINE_LENGTH + 1];
            size_t n = 0;
            for (const char* c = m.reply; *c && n < sizeof line - 1; c++)
                if (*c != '\r' && *c != '\n') line[n++] = *c;
            line[n] = 0;
            modemprf_message_line(line);
        } else {
            modemprf_message_line(modem_replies[result]);
        }
        // On the first reply to a command anything but OK adds this line.
        if (result != 0 && first_reply) modemprf_message_line(modem_replies[12]);
    } else if (result >= 9 && result <= 19) {
        modemprf_message_line(modem_replies[result]);
    } else {
        // Codes outside the table, which two-digit replies can produce, share one message.
        modemprf_message_line(modem_replies[15]);
    }
}

// ---- hang-up ----

void modem_hang_up_commands(bool standalone) {
    // One step a pass: 0 sends the escape and waits, 1 hangs up, 2 switches automatic answering
    // off. Callers repeat it until hang_done is set, after modem_hang_up has prepared the fields.
    pair_modem& m = M();
    switch (m.step) {
        case 0:
            if (!m.waiting) {
                // The escape goes without a CR and needs silence after it to bring the modem from
                // data to command mode.
                modem_send("+++", HANG_UP_TICKS);
                return;
            }
            // The guard time: whatever comes meanwhile is read and let go.
            if (m.elapsed <= HANG_UP_TICKS) {
                while (serial_read_byte() >= 0) {
                }
                return;
            }
            // Lets the next step send its command, since command_reply only reads while a reply is
            // awaited.
            m.waiting = false;
            m.step = 1;
            return;
        case 1: {
            int32_t r = command_reply(m, "ATH0\r", HANG_UP_TICKS, true);
            if (r == MODEM_NOTHING_YET) return;
            if (r == MODEM_OK) {
                m.hang_failed = false;
                // Step 2 is needed only when the modem was told to answer by itself.
                if (m.auto_answer) {
                    m.step = 2;
                } else {
                    m.step = 0;
                    m.hang_done = true;
                }
            } else if (r == MODEM_TIMED_OUT || r == MODEM_PORT_ERROR) {
                // No answer may mean the modem is still in data mode, so the escape is sent again.
                // With the 3 tries modem_hang_up gives, the third failure ends the attempt.
                m.step = 0;
                if (--m.retries <= 0) {
                    m.hang_done = true;
                    m.hang_failed = true;
                }
            } else {
                // Any other reply also starts over, but does not use up a try.
                m.step = 0;
            }
            break;
        }
        case 2: {
            int32_t r = command_reply(m, "ATS0=0\r", HANG_UP_TICKS, false);
            if (r == MODEM_NOTHING_YET) return;
            // The hang-up counts as done without an OK too; the flag then stays set and the next
            // hang-up sends the command again.
            if (r == MODEM_OK) m.auto_answer = false;
            m.phase = 0;
            m.step = 0;
            m.hang_done = true;
            break;
        }
        default:
            m.step = 0;
            return;
    }
    // Call and set-up jobs pass false, because they go on with their own phases when hang_done is
    // set.
    if (m.hang_done && standalone) {
        modem_screen.hang_up_button_off();
        m.job = JOB_IDLE;
    }
}

// Sends nothing itself: it resets the fields that modem_hang_up_commands works through on later
// passes.
void modem_hang_up(bool show_message, bool start_job) {
    pair_modem& m = M();
    m.answer_mode = ANSWER_NONE;
    // Has to come before the flag is cleared below, as the buttons return only when there was a
    // connection.
    if (modem_networked() && m.settings.connection == CONNECT_MODEM) modem_screen.show_connection_buttons();
    modem_networked() = 0;
    m.retries = 3;
    m.step = 0;
    m.hang_done = m.hang_failed = false;
    m.waiting = false;
    if (show_message) modemprf_message_line("Hangup Phone");
    // Without this the caller starts a job of its own whose phase 0 does the hang-up.
    if (start_job) m.job = JOB_HANG_UP;
}

void modem_initialise() {
    pair_modem& m = M();
    close_line(m);
    open_line(m, SERIAL_LINE_MODEM);
    // A type out of range falls back to the first profile.
    int32_t type = m.settings.modem_type >= 0 && m.settings.modem_type < MODEM_PROFILES ? m.settings.modem_type : 0;
    m.command_count = 0;
    const char* p = m.profiles[type];
    // Cuts the profile at its bars: "AT&FE0&C1%C0|ATS0=0|" gives two commands. An empty profile
    // gives none, and the job then ends after the hang-up.
    while (m.command_count < MODEM_COMMANDS_MAX) {
        const char* bar = std::strchr(p, '|');
        if (!bar) break;
        size_t n = static_cast<size_t>(bar - p);
        // Leaves room for the CR and the terminator; a longer command is cut.
        if (n > MODEM_COMMAND_SIZE - 2) n = MODEM_COMMAND_SIZE - 2;
        std::memcpy(m.commands[m.command_count], p, n);
        m.commands[m.command_count][n] = '\r';
        m.commands[m.command_count][n + 1] = 0;
        m.command_count++;
        p = bar + 1;
    }
    modemprf_message_line("Initialise Modem");
    modem_hang_up(false, false);
    m.phase = 0;
    m.job = JOB_INITIALISE;
}

// ---- the thread ----

void modem_thread_pass() {
    pair_modem& m = M();
    if (m.job == JOB_IDLE) return;
    // Time moves on only here, once a pass, so all time-outs are measured in passes of this
    // function.
    if (m.waiting) m.elapsed = time_now() - m.start_time;
    switch (m.job) {
        case JOB_INITIALISE:
            reset_retry(m);
            break;
        case JOB_AWAIT_CALL:
        case JOB_ANSWER:
        case JOB_DIAL:
            run_call_job(m, m.job);
            break;
        case JOB_HANG_UP:
            modem_hang_up_commands(true);
            break;
        case JOB_COMMAND:
            send_typed_command(m);
            break;
        case JOB_LINK:
            link_exchange_menu_data();
            break;
        default:
            // No such job: the line is left idle.
            std::fprintf(stderr, "modem: invalid job %d\n", m.job);
            m.job = JOB_IDLE;
    }
}

void modem_thread() {
    thread_set_stride(1000);
    for (;;) {
        pair_modem& m = M();
        // A job that is still running is carried on even when the connection is no longer a modem.
        // Only an idle thread sleeps longer.
        if (m.settings.connection != CONNECT_MODEM && m.job == JOB_IDLE) {
            thread_sleep(100);
            continue;
        }
        if (m.job == JOB_IDLE) {
            thread_yield();
            continue;
        }
        modem_thread_pass();
        thread_yield();
    }
}

// ---- profiles ----

void modemprf_load_profiles() {
    pair_modem& m = M();
    for (int32_t n = 0; n < MODEM_PROFILES; n++) {
        char key[16];
        std::snprintf(key, sizeof key, "MODEM%d", n);
        char text[MODEM_PROFILE_LENGTH + 1] = {};
        bool found = prefs_get_string(key, text, sizeof text) != 0;
        // Emptied first, so that every early continue below leaves an empty slot.
        m.profiles[n][0] = 0;
        if (!found) {
            // Only the first five slots have a built-in profile, which is also saved to the
            // preferences.
            if (n >= 5) continue;
            prefs_set_string(key, modem_profiles[n]);
            copy_text(text, sizeof text, modem_profiles[n]);
        } else if (n <= 1 && std::strchr(text, '-')) {
            // In the first two slots a stored text with a hyphen is replaced by the built-in one,
            // and the slot's connection entry is blanked with it.
            prefs_set_string(key, modem_profiles[n]);
            prefs_get_string(key, text, sizeof text);
            char connection_key[24];
            std::snprintf(connection_key, sizeof connection_key, "MODEM_CONNECTION%d", n);
            prefs_set_string(connection_key, "");
        }
        const char* bar = std::strchr(text, '|');
        if (!bar) continue;  // no name and commands: the slot stays empty
        // Only the part after the name is kept, which is the form modem_initialise cuts up.
        copy_text(m.profiles[n], sizeof m.profiles[n], bar + 1);
    }
    int32_t type = 0;
    // Only types 0 to 4 are accepted. A bad stored value is corrected in the preferences too, so
    // the message does not return at the next start.
    if (prefs_get_int("MODEM_TYPE", &type) && (type < 0 || type > 4)) {
        std::fprintf(stderr, "modem: MODEM_TYPE %d is no modem type; Hayes Compatible is used\n", type);
        type = 0;
        prefs_set_int("MODEM_TYPE", type);
    }
    m.settings.modem_type = type;
}
