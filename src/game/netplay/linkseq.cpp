// The link sequencer of two machines joined by a cable or a pair of modems: the link test, the
// exchange of the menu settings with its clash checks and merge, the start of the game, player
// 1's mission choices passed on one code byte at a time, and the reset when the link is lost.
// Every receive goes on over passes, so the thread never waits in one.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/state.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "library/network/netlog.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

static_assert(MENU_RECORD_SIZE == 7);

namespace {

enum : int32_t {
    CODE_START = 12,
    CODE_MAP_FIRST = 13,
    CODE_MAP_LAST = 15,
    CODE_LOAD_MISSION = 16,
    CODE_TAKEOFF = 18,
    CODE_DEBRIEF_EXIT = 20,
    CODE_NO_LINE = 49,
    CODE_LINE_FIRST = 50,
    CODE_LINE_LAST = 69,
    ACTION_MISSION_LINE = 17,
};

// A wait of the relay is bounded by the link itself; this only guards a clock that stands.
constexpr int32_t RELAY_WAIT_TICKS = 6000;

void log_step(const pair_modem& m, const char* what, int32_t sent, int32_t received) {
    if (!netlog_on()) return;
    netlog_write("link_step", "\"step\":" + std::to_string(m.link_step) + ",\"what\":" + netlog_quote(what) +
                                  ",\"sent\":" + std::to_string(sent) + ",\"received\":" + std::to_string(received));
}

void send_byte(int32_t value) {
    uint8_t b = static_cast<uint8_t>(value);
    tx_secure(&b, 1);
}

// Starts or goes on with the receive of n bytes for the current step. 0 while it goes on; else
// the rx_secure result.
int32_t receive(pair_modem& m, int32_t n) {
    if (!m.receiving) {
        m.receiving = true;
        m.receive_step = m.link_step;
        rx_secure_begin(m.received, n);
    }
    int32_t r = rx_secure_step();
    if (r != 0) m.receiving = false;
    return r;
}

// The step moves on only when nothing outside changed it meanwhile.
void next_step(pair_modem& m, int32_t from, int32_t to) {
    if (m.link_step == from) m.link_step = to;
}

const char* position_name(const pair_menu_settings& s) {
    if (s.game_type == 1) return s.player_two ? "Blue Leader" : "Red Leader";
    return s.player_two ? "Wingman" : "Leader";
}

void reset_link(pair_modem& m, const char* cause) {
    if (netlog_on()) netlog_write("link_reset", "\"cause\":" + netlog_quote(cause));
    modemprf_message_line(modem_replies[10]);
    bool modem = m.settings.connection == CONNECT_MODEM;
    if (modem && modem_networked()) modem_screen.show_connection_buttons();
    // A cable has no modem to hang up and set up again: its commands would only reach the
    // partner's machine. Start Game tests the cable afresh.
    modem_hang_up(modem, false);
    modem_networked() = 0;
    m.phase = 0;
    m.receiving = false;
    m.link_step = 0;
    m.echo_byte = 0;
    m.job = JOB_IDLE;
    // The modem is set up again on a port opened afresh: a line that hung up may be a new
    // device by now.
    if (modem) modem_initialise();
    connection_type = 0;
}

// A code of the partner that no step knows: the link is reset, never the game stopped.
void unknown_code(pair_modem& m, int32_t code) {
    char cause[48];
    std::snprintf(cause, sizeof cause, "code %d in step %d", code, m.receive_step);
    reset_link(m, cause);
}

// The partner's press replayed here, marked so that it is not sent back.
void replay(bool& mark, void (*press)()) {
    mark = true;
    press();
    mark = false;
}

// Player 2's steps 3, 4 and 5: a code byte of player 1, acknowledged.
void follow_player_one(pair_modem& m) {
    int32_t step = m.receiving ? m.receive_step : m.link_step;
    int32_t r = receive(m, 1);
    if (r == 0) return;
    if (!link_receive_secure(r)) return;
    int32_t code = m.received[0];
    send_byte(1);
    if (code == 0) return;
    log_step(m, "code", 1, code);
    if (step == 3) {
        bool mission_code = code == CODE_LOAD_MISSION || (code >= CODE_NO_LINE && code <= CODE_LINE_LAST);
        if (mission_code) {
            // The game's start showed the Korea missions already: player 1 may choose one
            // without choosing the zone first.
            next_step(m, 3, 4);
            step = 4;
        } else if (code < CODE_MAP_FIRST || code > CODE_MAP_LAST) {
            return unknown_code(m, code);
        } else {
            modem_screen.press_map(code);
            next_step(m, 3, 4);
            return;
        }
    }
    if (step == 4) {
        if (code == CODE_LOAD_MISSION) {
            modem_screen.press_load_mission();
            next_step(m, 4, 5);
        } else if (code >= CODE_LINE_FIRST && code <= CODE_LINE_LAST) {
            modem_screen.select_mission_line(code - CODE_LINE_FIRST);
        } else if (code == CODE_NO_LINE) {
            modem_screen.select_mission_line(-1);
        } else {
            unknown_code(m, code);
        }
    } else {
        if (code != CODE_TAKEOFF) return unknown_code(m, code);
        m.job = JOB_IDLE;
        m.link_step = 0;
        modem_screen.press_takeoff();
    }
}

void exchange_menus(pair_modem& m) {
    if (!m.receiving) {
        uint8_t record[MENU_RECORD_SIZE];
        menu_record_build(m.settings, record);
        tx_secure(record, MENU_RECORD_SIZE);
        modemprf_message_line("Menu data sent");
    }
    int32_t r = receive(m, MENU_RECORD_SIZE);
    if (r == 0) return;
    if (!link_receive_secure(r)) return;
    modemprf_message_line("Received other machine's menu data");
    const uint8_t* p = m.received;
    log_step(m, "menu record", m.settings.game_type, p[1]);
    if (!menu_record_check(p)) {
        reset_link(m, "menu record out of range");
        return;
    }
    pair_menu_settings& s = m.settings;
    char line[MODEM_LINE_LENGTH + 1];
    if (p[1] != s.game_type) {
        std::snprintf(line, sizeof line, "Error, both players must pick %s or ", pair_game_type_names[p[1]]);
        modemprf_message_line(line);
        std::snprintf(line, sizeof line, "%s!", pair_game_type_names[s.game_type == 2 ? 2 : 1]);
        modemprf_message_line(line);
        next_step(m, 1, 9);
        return;
    }
    if (p[2] == s.player_two) {
        std::snprintf(line, sizeof line, "Error, both players set to %s!", position_name(s));
        modemprf_message_line(line);
        next_step(m, 1, 9);
        return;
    }
    secure_timeout_long();
    if (s.game_type == 1) {
        modemprf_message_line("Updating Menu Buttons");
        if (p[3] > s.weather) s.weather = p[3];
        if (p[4]) s.night = p[4];
        if (p[5]) s.crashing = p[5];
        if (p[6]) s.reserved = p[6];
        modem_screen.settings_changed();
    }
    next_step(m, 1, 2);
}

}  // namespace

void menu_record_build(const pair_menu_settings& s, uint8_t out[MENU_RECORD_SIZE]) {
    out[0] = 3;
    out[1] = static_cast<uint8_t>(s.game_type);
    out[2] = static_cast<uint8_t>(s.player_two);
    out[3] = static_cast<uint8_t>(s.weather);
    out[4] = static_cast<uint8_t>(s.night);
    out[5] = static_cast<uint8_t>(s.crashing);
    out[6] = static_cast<uint8_t>(s.reserved);
}

bool menu_record_check(const uint8_t in[MENU_RECORD_SIZE]) {
    return (in[1] == 1 || in[1] == 2) && in[2] <= 1 && in[3] <= 3 && in[4] <= 1 && in[5] <= 1 && in[6] <= 1;
}

void link_test() {
    pair_modem& m = modem_current();
    if (m.settings.connection == CONNECT_DIRECT) {
        if (m.port_open) {
            if (!m.open_port) serial_close();
            m.port_open = false;
        }
        if (m.open_port)
            m.open_port(m, SERIAL_LINE_DIRECT);
        else
            serial_init(m.settings.com_port, m.settings.baud, SERIAL_LINE_DIRECT, m.settings.interrupt);
        m.port_open = true;
        modemprf_clear_messages();
    }
    modemprf_message_line("Testing Link");
    m.job = JOB_LINK;
    m.link_step = 0;
    m.receiving = false;
    secure_reset();
}

void link_exchange_menu_data() {
    pair_modem& m = modem_current();
    int32_t step = m.receiving ? m.receive_step : m.link_step;
    switch (step) {
        case 0: {
            if (!m.receiving) send_byte(1);
            int32_t r = receive(m, 1);
            if (r == 0) return;
            if (!link_receive_secure(r)) return;
            log_step(m, "link test", 1, m.received[0]);
            modemprf_message_line("Machines Linked");
            next_step(m, 0, 1);
            return;
        }
        case 1:
            exchange_menus(m);
            return;
        case 2:
            if (m.settings.game_type == 1) {
                m.job = JOB_IDLE;
                m.link_step = 0;
            } else {
                m.link_step = m.settings.player_two ? 3 : 6;
            }
            modem_screen.start_checks();
            return;
        case 3:
        case 4:
        case 5:
            follow_player_one(m);
            return;
        case 6: {
            int32_t code = m.echo_byte;
            m.echo_byte = 0;
            send_byte(code);
            if (code) log_step(m, "code", code, 0);
            m.sent_code = code;
            m.link_step = code == CODE_TAKEOFF ? 8 : 7;
            return;
        }
        case 7:
        case 8: {
            int32_t r = receive(m, 1);
            if (r == 0) return;
            if (!link_receive_secure(r)) return;
            if (step == 7) {
                next_step(m, 7, 6);
            } else {
                m.job = JOB_IDLE;
                next_step(m, 8, 0);
            }
            return;
        }
        case 9: {
            if (!m.receiving) {
                m.sent_code = m.echo_byte;
                m.echo_byte = 0;
                send_byte(m.sent_code);
            }
            int32_t r = receive(m, 1);
            if (r == 0) return;
            if (!link_receive_secure(r)) return;
            int32_t code = m.received[0];
            // The idle exchange of zeros after a flight or a clash is not logged.
            if (m.sent_code || code) log_step(m, "code", m.sent_code, code);
            if (code == CODE_START) {
                replay(m.start_from_partner, modem_screen.press_start_game);
            } else if (code == CODE_DEBRIEF_EXIT) {
                replay(m.exit_from_partner, modem_screen.press_debrief_exit);
            } else if (code != 0) {
                unknown_code(m, code);
            }
            return;
        }
        default:
            // A step no pass can reach: the exchange starts again.
            m.link_step = 0;
            m.receiving = false;
    }
}

int32_t link_receive_secure(int32_t result) {
    if (result == RX_SECURE_RECEIVED) return 1;
    pair_modem& m = modem_current();
    modem_screen.leave_mission_screens();
    modemprf_message_line(result == RX_SECURE_LINE_LOST ? modem_replies[3] : "No response - Timed out");
    reset_link(m, result == RX_SECURE_LINE_LOST ? "line lost" : "no response");
    return 0;
}

int32_t modem_check_line() {
    if (serial_line_ok()) return 1;
    modemprf_message_line(modem_replies[3]);
    reset_link(modem_current(), "no carrier");
    return 0;
}

void modemprf_link_lost() {
    pair_modem& m = modem_current();
    // Once a flight: the screen's every event asks again.
    if (m.link_loss_seen) return;
    secure_timeout_short();
    // A link that gave up in flight is told as the screen tells one that gives up here.
    const char* line = nullptr;
    if (end_reason == END_MODEM_LOST)
        line = modem_replies[3];
    else if (end_reason == END_LINK_TIMEOUT)
        line = "No response - Timed out";
    else if (end_reason == END_LINK_FAILURE)
        line = " ";
    if (!line) return;
    m.link_loss_seen = true;
    modemprf_message_line(line);
    reset_link(m, "flight ended by the link");
}

void modemprf_resume_menu_link() {
    pair_modem& m = modem_current();
    m.job = JOB_LINK;
    m.link_step = 9;
    m.receiving = false;
    m.link_loss_seen = false;
}

int32_t modemprf_link_phase_zero() {
    return modem_current().link_step == 0;
}

void pairmenu_set_echo_byte(int32_t code) {
    modem_current().echo_byte = code;
}

int32_t pairmenu_get_echo_byte() {
    return modem_current().echo_byte;
}

void modem_start_game_pressed() {
    pair_modem& m = modem_current();
    if (modem_networked()) {
        if (!m.start_from_partner) pair_send_menu_choice(CODE_START, nullptr);
        // A receive under way finishes first, so both machines keep their frames in pairs.
        m.link_step = 0;
    } else {
        link_test();
    }
    modem_networked() = 1;
}

void pair_send_menu_choice(int32_t action, const int32_t event[5]) {
    pair_modem& m = modem_current();
    int32_t code = action;
    if (action == ACTION_MISSION_LINE) {
        int32_t line = event ? event[2] : -1;
        code = line < 0 || line > CODE_LINE_LAST - CODE_LINE_FIRST ? CODE_NO_LINE : CODE_LINE_FIRST + line;
    }
    if (code <= 0 || code > 255) return;
    m.echo_byte = code;
    // The thread sends it at its next pass; a line lost meanwhile ends the wait.
    int32_t deadline = time_now() + RELAY_WAIT_TICKS;
    auto link_stands = [&m, deadline] { return modem_networked() && m.job == JOB_LINK && time_now() < deadline; };
    while (m.echo_byte != 0 && link_stands()) modem_yield();
    if (code == CODE_TAKEOFF)
        while (m.link_step != 0 && link_stands()) modem_yield();
}
