// Simulated Hayes-style modems for tests, each on a pty linked into a folder as "modem0",
// "modem1", ...: a program opens the link as its serial port and talks AT commands. The modems
// answer E, V, &F, S0, A, D (T or P, blanks skipped), H0 and Z, and "OK" to every other command;
// replies are "\r\nWORD\r\n", or "d\r" under V0, echoed as E sets it. A directory maps numbers
// to another modem or to BUSY, NO ANSWER or NO DIALTONE. A call rings every 2 s and is answered
// after S0 rings or on ATA; both sides get "CONNECT 9600" and the bytes flow between them until
// "+++" (a second's quiet after it) returns the caller to commands. ATH0 drops the partner's
// carrier: its pty hangs up and a new one takes its link. Every command line, and the escape to
// commands as "+++", is logged to "modems.log" with its exact bytes.
//
//   hayes_modem <folder> <count> [--number <digits> <modem index|BUSY|NO ANSWER|NO DIALTONE>]...
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tools/pty_line.h"

namespace {

using steady = std::chrono::steady_clock;
volatile sig_atomic_t stop = 0;
void on_signal(int) {
    stop = 1;
}

enum result { OK = 0, CONNECT = 1, RING = 2, NO_CARRIER = 3, ERROR = 4, NO_DIALTONE = 6, BUSY = 7, NO_ANSWER = 8 };
const char* const WORDS[9] = {"OK", "CONNECT 9600", "RING", "NO CARRIER", "ERROR", "", "NO DIALTONE", "BUSY",
                              "NO ANSWER"};

struct modem : pty_line {
    int index = 0;
    bool echo = true, verbose = true;
    int s0 = 0;
    std::string line;
    int partner = -1;       // the other end of a call, ringing or connected
    bool online = false;    // bytes go to the partner
    bool connected = false; // a call stands (online or back in commands)
    bool ringing = false;   // a call comes in
    bool dialling = false;
    int rings = 0;
    steady::time_point next_ring, last_byte;
    int pluses = 0;
};

std::vector<modem> modems;
std::map<std::string, std::string> directory;
FILE* log_file = nullptr;

void put(modem& m, const std::string& text) {
    if (m.master >= 0 && !text.empty()) {
        ssize_t n = write(m.master, text.data(), text.size());
        (void)n;
    }
}

void reply(modem& m, int code) {
    if (m.verbose)
        put(m, std::string("\r\n") + WORDS[code] + "\r\n");
    else
        put(m, std::to_string(code) + "\r");
}

void log_command(const modem& m, const std::string& bytes) {
    std::string shown;
    for (char c : bytes) {
        if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else
            shown += c;
    }
    fprintf(log_file, "modem%d \"%s\"\n", m.index, shown.c_str());
    fflush(log_file);
}

void reset_call(modem& m) {
    m.partner = -1;
    m.online = m.connected = m.ringing = m.dialling = false;
    m.rings = 0;
    m.pluses = 0;
}

// The partner's carrier drops: its pty hangs up and a fresh one takes the link.
void drop_carrier(modem& m) {
    m.reopen();
    reset_call(m);
    m.line.clear();
}

void connect(modem& a, modem& b) {
    for (modem* m : {&a, &b}) {
        m->ringing = m->dialling = false;
        m->connected = m->online = true;
        reply(*m, CONNECT);
    }
}

void hang_up(modem& m) {
    if (m.partner >= 0) {
        modem& p = modems[static_cast<size_t>(m.partner)];
        if (p.connected) {
            drop_carrier(p);
        } else {
            reset_call(p);
        }
    }
    reset_call(m);
}

void dial(modem& m, const std::string& number) {
    auto it = directory.find(number);
    if (it == directory.end() || it->second == "NO ANSWER") return reply(m, NO_ANSWER);
    if (it->second == "BUSY") return reply(m, BUSY);
    if (it->second == "NO DIALTONE") return reply(m, NO_DIALTONE);
    int callee = atoi(it->second.c_str());
    if (callee < 0 || callee >= static_cast<int>(modems.size()) || callee == m.index) return reply(m, BUSY);
    modem& c = modems[static_cast<size_t>(callee)];
    if (c.connected || c.ringing || c.dialling) return reply(m, BUSY);
    m.partner = callee;
    m.dialling = true;
    c.partner = m.index;
    c.ringing = true;
    c.rings = 0;
    c.next_ring = steady::now();
}

// One command line (its CR included): the commands after its "AT", blanks skipped.
void command_line(modem& m) {
    std::string bytes = m.line;
    m.line.clear();
    log_command(m, bytes);
    size_t at = std::string::npos;
    for (size_t i = 0; i + 1 < bytes.size(); i++)
        if (toupper(bytes[i]) == 'A' && toupper(bytes[i + 1]) == 'T') {
            at = i + 2;
            break;
        }
    if (at == std::string::npos) return;
    std::string c;
    for (size_t i = at; i < bytes.size(); i++)
        if (bytes[i] != ' ' && bytes[i] != '\r' && bytes[i] != '\n') c += static_cast<char>(toupper(bytes[i]));
    size_t i = 0;
    auto number = [&]() {
        int v = 0;
        while (i < c.size() && isdigit(static_cast<unsigned char>(c[i]))) v = v * 10 + (c[i++] - '0');
        return v;
    };
    while (i < c.size()) {
        char k = c[i++];
        if (k == 'E') {
            m.echo = number() != 0;
        } else if (k == 'V') {
            m.verbose = number() != 0;
        } else if (k == 'Z' || (k == '&' && i < c.size() && c[i] == 'F')) {
            if (k == '&') i++;
            number();
            m.echo = m.verbose = true;
            m.s0 = 0;
        } else if (k == 'S') {
            int reg = number();
            if (i < c.size() && c[i] == '=') {
                i++;
                int v = number();
                if (reg == 0) m.s0 = v;
            }
        } else if (k == 'A') {
            if (m.ringing && m.partner >= 0) return connect(m, modems[static_cast<size_t>(m.partner)]);
            return reply(m, NO_CARRIER);
        } else if (k == 'D') {
            if (i < c.size() && (c[i] == 'T' || c[i] == 'P')) i++;
            return dial(m, c.substr(i));
        } else if (k == 'H') {
            number();
            hang_up(m);
        } else if (k == 'O') {
            number();
            if (m.connected) {
                m.online = true;
                return reply(m, CONNECT);
            }
        } else {
            // Any other command and its argument: taken as it is.
            while (i < c.size() && !isalpha(static_cast<unsigned char>(c[i])) && c[i] != '&') i++;
        }
    }
    reply(m, OK);
}

void from_program(modem& m, const uint8_t* data, ssize_t n) {
    for (ssize_t j = 0; j < n; j++) {
        char b = static_cast<char>(data[j]);
        if (m.online) {
            if (b == '+' && m.pluses < 3) {
                m.pluses++;
            } else {
                modem& p = modems[static_cast<size_t>(m.partner)];
                put(p, std::string(static_cast<size_t>(m.pluses), '+') + b);
                m.pluses = 0;
            }
            continue;
        }
        if (m.echo) put(m, std::string(1, b));
        if (m.line.size() < 256) m.line += b;
        if (b == '\r') command_line(m);
    }
    m.last_byte = steady::now();
}

void tick(modem& m) {
    auto now = steady::now();
    if (m.online && m.pluses == 3 && now - m.last_byte > std::chrono::milliseconds(500)) {
        m.online = false;
        m.pluses = 0;
        log_command(m, "+++");
        reply(m, OK);
    }
    if (m.ringing && now >= m.next_ring) {
        reply(m, RING);
        m.rings++;
        m.next_ring = now + std::chrono::seconds(2);
        if (m.s0 > 0 && m.rings >= m.s0 && m.partner >= 0) connect(m, modems[static_cast<size_t>(m.partner)]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: hayes_modem <folder> <count> [--number <digits> <target>]...\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    int count = atoi(argv[2]);
    if (count < 1 || count > 16) return 2;
    for (int i = 3; i + 2 < argc; i += 3)
        if (!strcmp(argv[i], "--number")) directory[argv[i + 1]] = argv[i + 2];
    signal(SIGTERM, on_signal);
    signal(SIGPIPE, SIG_IGN);
    log_file = fopen((folder / "modems.log").c_str(), "w");
    if (!log_file) return 2;
    modems.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        modem& m = modems[static_cast<size_t>(i)];
        m.index = i;
        m.link = folder / ("modem" + std::to_string(i));
        if (!m.open_pty()) {
            perror("hayes_modem: pty");
            return 2;
        }
    }
    printf("ready\n");
    fflush(stdout);
    bool input_open = true;
    while (!stop) {
        std::vector<pollfd> p(modems.size() + 1);
        p[0] = {input_open ? 0 : -1, POLLIN, 0};
        for (size_t i = 0; i < modems.size(); i++) p[i + 1] = {modems[i].master, POLLIN, 0};
        poll(p.data(), p.size(), 5);
        if (p[0].revents & (POLLIN | POLLHUP)) {
            char c;
            if (read(0, &c, 1) <= 0) break;  // the test closed our input: the end
        }
        for (size_t i = 0; i < modems.size(); i++) {
            modem& m = modems[i];
            if (m.master < 0 || !(p[i + 1].revents & POLLIN)) continue;
            uint8_t buf[512];
            ssize_t n = read(m.master, buf, sizeof buf);
            if (n > 0) from_program(m, buf, n);
        }
        for (modem& m : modems) tick(m);
    }
    for (modem& m : modems) m.cut();
    fclose(log_file);
    return 0;
}
