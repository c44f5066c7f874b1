/*
 * Keeps the rolling message lines drawn over the flight and the chat line typed beneath them. Keys
 * go from the event queue through msg_handle_keys to msg_input_key, where Enter either runs the
 * line as a slash command or hands it to msg_chat_sender. Commands change the shared settings and
 * answer through msg_add_line, which pushes text into msg_text and restarts the timers. Drawing
 * also does the ageing: the scroll and blank delays are tested only when msg_draw_area runs.
 */
#include "game/netplay/msgarea.h"

#include <cstdio>
#include <cstring>

#include "game/avionics/display_settings.h"
#include "game/core/state.h"
#include "game/netplay/link.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "library/graphics/font.h"
#include "library/system/event.h"
#include "library/system/key.h"

// The player changes this with /lines; draw_area clamps it to 1..MSG_LINES_KEPT before it indexes
// msg_text.
int32_t msg_lines = 5;
int32_t msg_scroll_seconds = 5;
int32_t msg_blank_seconds = 30;
int32_t msg_text_colour = 1;
int32_t msg_shadow_level = 1;
int32_t msg_quack = 0;
int32_t chat_line_open = 0;
int32_t msg_area_update = 0;

// Index 0 is the oldest line and MSG_LINES_KEPT - 1 the newest; new text enters only at the end.
char msg_text[MSG_LINES_KEPT][MSG_LINE_LENGTH + 1] = {};
// While a line is typed the unused tail is padded, so msg_input_position, not the terminator,
// tells where the typed text ends.
char msg_input[MSG_INPUT_LENGTH + 1] = {};
int32_t msg_input_position = 0;

// May be null, in which case Enter drops a line that is not a command.
void (*msg_chat_sender)(const char* text) = net_send_chat;

namespace {

constexpr int32_t SCAN_ESC = 0x01, SCAN_BACKSPACE = 0x0E, SCAN_ENTER = 0x1C, SCAN_UP = 0x48, SCAN_DELETE = 0x53;
constexpr int32_t WORD_LENGTH = 9;
// Ticks of global_time; the default scroll delay of 5 seconds is therefore 1000 ticks and the
// blank time of 30 seconds 6000.
constexpr int32_t TICKS_PER_SECOND = 200;

int32_t last_message_time = 0;
int32_t last_scroll_time = 0;
// 1 from the start or a reset until the first added line; draw_area shows no message lines
// meanwhile.
int32_t wiped = 1;
// The last line sent with Enter and its typed length, which the Up key brings back. The two must
// be stored and restored together.
char previous_line[MSG_INPUT_LENGTH + 1] = {};
int32_t previous_length = 0;

// Out must have room for MSG_LINE_LENGTH + 1 bytes; longer text is cut. The "%s" keeps percent
// signs in typed text from being read as a format.
void copy_line(char* out, const char* text) {
    std::snprintf(out, MSG_LINE_LENGTH + 1, "%s", text);
}

// The source and destination overlap, hence memmove. The move comes before the copy, so newest
// must not point into msg_text. The timers are left alone, which the automatic scroll relies on.
void move_lines_up(const char* newest) {
    std::memmove(msg_text[0], msg_text[1], sizeof msg_text - sizeof msg_text[0]);
    copy_line(msg_text[MSG_LINES_KEPT - 1], newest);
}

// A message with one number or one word in it; the format is always ours.
void add_number(const char* format, int32_t value) {
    char line[MSG_LINE_LENGTH + 1];
    std::snprintf(line, sizeof line, format, value);
    msg_add_line(line);
}
void add_word(const char* format, const char* word) {
    char line[MSG_LINE_LENGTH + 1];
    std::snprintf(line, sizeof line, format, word);
    msg_add_line(line);
}

// A number word as the command line reads it: an optional sign and digits, 0 for anything else.
int32_t number_of(const char* word) {
    int32_t sign = 1, v = 0;
    if (*word == '-' || *word == '+') sign = *word++ == '-' ? -1 : 1;
    // Reading stops at the first other character, so "12x" gives 12. Callers pass words of at most
    // nine characters, so the largest value is 999999999 and int32_t cannot overflow.
    for (; *word >= '0' && *word <= '9'; word++) v = v * 10 + (*word - '0');
    return sign * v;
}

using command_fn = void (*)(char args[4][WORD_LENGTH + 1]);

// The name is stored without its slash. Required is the number of arguments that must be present,
// and listed decides only whether plain /help names the command: an unlisted one still runs and
// still has its syntax shown by name.
struct msg_command {
    const char* name;
    int32_t required;
    command_fn handler;
    int32_t listed;
    const char* syntax[3];
};

void cmd_speech(char a[4][WORD_LENGTH + 1]) {
    int32_t x = number_of(a[0]);
    // Both limits are excluded, so 8001 to 79999 is accepted. A word without digits reads as 0 and
    // lands in the refusal, which reports the rate still in force.
    if (x > 8000 && x < 80000) {
        speech_sample_rate = x;
        add_number("Speech sample speed set to : %d", x);
    } else {
        add_number("Speech sample not changed, still: %d", speech_sample_rate);
    }
}
void cmd_quack(char[4][WORD_LENGTH + 1]) {
    msg_quack = !msg_quack;
    msg_add_line(msg_quack ? "Quack messages are ON." : "Quack messages are OFF.");
}
void cmd_credits(char a[4][WORD_LENGTH + 1]) {
    if (std::strcmp(a[0], "mfd") == 0) {
        mfd_show_credits();
    } else if (std::strcmp(a[0], "multi") == 0) {
        // The area is opened to its full height with the strongest shadow before the lines are
        // added. These settings stay in force after the credits have scrolled away.
        msg_lines = MSG_LINES_KEPT;
        msg_text_colour = 35;
        msg_shadow_level = 8;
        static const char* const lines[] = {
            "Vyr (Development Crew) Credits:",
            "",
            "Flight model and weapons: the aircraft, their systems and stores",
            "World: the terrain, the objects and the 3D renderer",
            "War: the campaign, the war model and the drones",
            "Avionics: the cockpit, the HUD, the radars and the displays",
            "Front end: the screens, the briefings, the maps and the logs",
            "Linked play: the network, the serial link and the chat",
        };
        for (const char* l : lines) msg_add_line(l);
    } else {
        add_word("%s is not a correct argument for the credits command.", a[0]);
    }
}
void cmd_zoom(char[4][WORD_LENGTH + 1]) {
    views_close_zoom = !views_close_zoom;
    msg_add_line(views_close_zoom ? "You can now zoom closer to the Vyr. Cool." : "Bah! You've turned the zoom off.");
}
void cmd_name(char a[4][WORD_LENGTH + 1]) {
    if (std::strcmp(a[0], "ground") != 0) {
        add_word("%s is not a correct argument for the name command.", a[0]);
        return;
    }
    // The message is picked from the old value, before the toggle below; swapping the two
    // statements would reverse the text.
    msg_add_line(mfd_ground_names ? "Ground targets are now not named." : "Ground targets are now named.");
    mfd_ground_names = !mfd_ground_names;
}
void cmd_lines(char a[4][WORD_LENGTH + 1]) {
    int32_t x = number_of(a[0]);
    if (x >= 1 && x < 25) {
        msg_lines = x;
        add_number("Number of message lines set to: %d", x);
    } else {
        add_number("Number of message lines has to be between 1 and %d", MSG_LINES_KEPT);
    }
}
void cmd_scroll(char a[4][WORD_LENGTH + 1]) {
    int32_t x = number_of(a[0]);
    // Accepts 1 to 59. Zero is refused, and with it any word that does not start with a number.
    if (x >= 1 && x < 60) {
        msg_scroll_seconds = x;
        add_number("Scroll delay set to: %d", x);
    } else {
        msg_add_line("Scroll delay has to be between 0 and 60 seconds");
    }
}
void cmd_blank(char a[4][WORD_LENGTH + 1]) {
    int32_t x = number_of(a[0]);
    if (x >= 1 && x < 360) {
        msg_blank_seconds = x;
        add_number("Blank time set to: %d", x);
    } else {
        msg_add_line("Blank time has to be between 0 and 360 seconds");
    }
}
// Declared here because the command table points to it, and defined after the table because it
// walks COMMANDS.
void cmd_help(char a[4][WORD_LENGTH + 1]);
void cmd_text(char a[4][WORD_LENGTH + 1]) {
    int32_t y = number_of(a[1]);
    if (std::strcmp(a[0], "colour") == 0) {
        // Palette number 0 is refused, while the shadow level below may be 0. A value outside its
        // range changes nothing and prints nothing.
        if (y > 0 && y < 256) {
            msg_text_colour = y;
            add_number("Message text colour set to palette number: %d", y);
        }
    } else if (std::strcmp(a[0], "shadow") == 0) {
        if (y >= 0 && y <= 8) {
            msg_shadow_level = y;
            add_number("Message shadow level set to : %d", y);
        }
    } else {
        add_word("%s is not a correct argument for the text command.", a[0]);
    }
}
void cmd_threat(char a[4][WORD_LENGTH + 1]) {
    int32_t y = number_of(a[1]);
    if (std::strcmp(a[0], "volume") == 0) {
        if (y >= 0 && y <= 200) {
            sound_warning_percent = y;
            add_number("Threat warning set to %d percent of it's original volume.", y);
        } else {
            msg_add_line("Volume can be set to between 0 and 200 percent.");
        }
    } else if (std::strcmp(a[0], "delay") == 0) {
        if (y >= 0 && y <= 10) {
            sound_warning_delay = y;
            add_number("Threat warning sound delay set to : %d", y);
        } else {
            msg_add_line("Threat warning sound can be set to 0 - 10 second delay only.");
        }
    } else {
        add_word("%s is not a correct argument for the threat warning command.", a[0]);
    }
}

// MSG_COMMANDS must equal the number of entries: a larger value would leave entries with a null
// name, which the strcmp searches cannot take. Each entry needs three syntax strings, since help
// prints all three; " " fills the unused ones.
const msg_command COMMANDS[MSG_COMMANDS] = {
    {"speech", 1, cmd_speech, 0, {"Syntax: /speech x (x = frequency)", " ", " "}},
    {"quack", 0, cmd_quack, 0, {"Syntax: /quack (toggles info in message area on and off.)", " ", " "}},
    {"credits", 1, cmd_credits, 0,
     {"Syntax: /credits <x> (where x can be either mfd or multi",
      " to show the credits either in an mfd or in these lines.)", " "}},
    {"zoom", 0, cmd_zoom, 0,
     {"Syntax: /zoom (changes distance you are allowed to zoom", " in and out in external views.)", " "}},
    {"name", 1, cmd_name, 0,
     {"Syntax: /name ground (this will toggle whether ground targets", " are named on the ground radar mfd.)", " "}},
    {"lines", 1, cmd_lines, 1, {"Syntax: /lines x (where x is number of lines).", " ", " "}},
    {"scroll", 1, cmd_scroll, 1, {"Syntax: /scroll x (where x is the number of secs before scrolling.)", " ", " "}},
    {"blank", 1, cmd_blank, 1,
     {"Syntax: /blank x (where x is the length of inactivity before messages are wiped.)", " ", " "}},
    {"help", 0, cmd_help, 1, {"Syntax: /help <x> (where x is a command)", " ", " "}},
    {"text", 2, cmd_text, 1,
     {"Syntax: /text x y (where x is 'shadow' or 'colour',",
      " and y is the value to set the shadow or colour to.)", " "}},
    {"threat", 2, cmd_threat, 1,
     {"Syntax: /threat x y (where x is 'volume' or 'delay',", " and y is the value to set the volume percentage to.)",
      " or the second delay before another beep can be played by the TWS."}},
};

void cmd_help(char a[4][WORD_LENGTH + 1]) {
    // With a name, the matching entry's syntax lines are printed whether it is listed or not; an
    // unknown name prints nothing.
    if (a[0][0]) {
        for (const msg_command& c : COMMANDS)
            if (std::strcmp(c.name, a[0]) == 0)
                for (const char* s : c.syntax) msg_add_line(s);
        return;
    }
    msg_add_line("Commands available are:");
    int32_t last_listed = 0;
    for (int32_t i = 0; i < MSG_COMMANDS; i++)
        if (COMMANDS[i].listed) last_listed = i;
    // Rows of five table places; the last listed command ends with a full stop.
    char row[MSG_LINE_LENGTH + 1] = "";
    // Rows are cut by table place, not by names printed. The first five places are unlisted, so
    // the first row comes out empty; then follow "lines, scroll, blank, help, text, " and
    // "threat.".
    for (int32_t i = 0; i < MSG_COMMANDS; i++) {
        if (COMMANDS[i].listed) {
            size_t used = std::strlen(row);
            std::snprintf(row + used, sizeof row - used, "%s%s", COMMANDS[i].name, i == last_listed ? "." : ", ");
        }
        if (i % 5 == 4 || i == MSG_COMMANDS - 1) {
            msg_add_line(row);
            row[0] = 0;
        }
    }
    msg_add_line("To get help about a command type: /help command_name");
}

// The next blank-separated word of the line into out, cut at 9 characters; the rest of a long
// word is passed over. Returns where the line goes on.
const char* next_word(const char* p, char out[WORD_LENGTH + 1]) {
    while (*p == ' ') p++;
    int32_t n = 0;
    for (; *p && *p != ' '; p++)
        if (n < WORD_LENGTH) out[n++] = *p;
    // At the end of the text this leaves an empty word and p stays on the terminator, so further
    // calls are harmless and give empty words too.
    out[n] = 0;
    return p;
}

// The shadow copies behind a line: the last ones of this list, as many as the level asks.
struct offset {
    int32_t dx, dy;
};
// The text itself is drawn at x 1, so these are its eight neighbouring pixels: dx 0 is one to the
// left, dx 2 one to the right.
constexpr offset SHADOWS[8] = {{2, 0}, {0, 0}, {1, -1}, {1, 1}, {0, 1}, {2, -1}, {0, -1}, {2, 1}};

void draw_at(int32_t x, int32_t y, int32_t colour, const char* text) {
    text_cursor.x = x;
    text_cursor.y = y;
    text_cursor.colour = static_cast<uint8_t>(colour);
    font_draw_string(text);
}

void draw_area();

}  // namespace

// Empties the messages and closes the chat line. The player's settings and the line kept for Up
// survive.
void msg_reset_area() {
    std::memset(msg_text, 0, sizeof msg_text);
    wiped = 1;
    chat_line_open = 0;
    msg_input_position = 0;
    last_message_time = last_scroll_time = global_time;
}

int32_t msg_open_chat(int32_t) {
    msg_start_input();
    // The keys queued behind it are the line's, as those behind its Enter are the flight's:
    // typed while a flight loads (a linked one waits for the others), none reaches the controls.
    msg_handle_keys();
    return 1;
}

void msg_start_input() {
    std::memset(msg_input, ' ', MSG_INPUT_LENGTH);
    msg_input[MSG_INPUT_LENGTH] = 0;
    msg_input_position = 0;
    chat_line_open = 1;
}

void msg_input_key(int32_t code, int32_t character) {
    int32_t scan = code & 0x7F;
    // Esc abandons the line without storing it, so Up still recalls the last one sent.
    if (scan == SCAN_ESC) {
        msg_input_position = 0;
        chat_line_open = 0;
        key_clear_hold(SCAN_UP);
    } else if (scan == SCAN_ENTER) {
        chat_line_open = 0;
        // The whole padded buffer is kept, terminator included, so that recalling it restores
        // msg_input completely.
        std::memcpy(previous_line, msg_input, sizeof previous_line);
        previous_length = msg_input_position;
        char line[MSG_INPUT_LENGTH + 1];
        // Only the typed part is copied, which leaves the padding out of the command or chat text.
        // This must come before the position is set to 0.
        std::memcpy(line, msg_input, static_cast<size_t>(msg_input_position));
        line[msg_input_position] = 0;
        msg_input_position = 0;
        key_clear_hold(SCAN_UP);
        if (line[0] == '/')
            msg_run_command(line);
        else if (msg_chat_sender)
            msg_chat_sender(line);
    } else if (scan == SCAN_BACKSPACE || scan == SCAN_DELETE) {
        // The cursor is only ever at the end of the text, so Delete acts as Backspace. At position
        // 0 it just blanks the first place.
        if (msg_input_position > 0) msg_input_position--;
        msg_input[msg_input_position] = ' ';
    } else if (scan == SCAN_UP) {
        std::memcpy(msg_input, previous_line, sizeof msg_input);
        msg_input_position = previous_length;
    } else if (msg_input_position < MSG_INPUT_LENGTH && character >= 0x20 && character <= 0x7E) {
        msg_input[msg_input_position++] = static_cast<char>(character);
    }
}

void msg_handle_keys() {
    event ev;
    // The queue holds at most its ring; a key that closes the input leaves the rest to the flight.
    for (int32_t n = 0; n < EVENT_RING_SIZE && chat_line_open && event_get(&ev); n++) {
        if (ev.type != EV_KEY || (ev.a & KEY_RELEASE) || (ev.a & 0xFF) == KEY_EXTENDED) continue;
        msg_input_key(ev.a, key_to_ascii(ev.a));
    }
}

// Both timers restart, so each new message gets the full scroll delay and the full blank time.
void msg_add_line(const char* text) {
    move_lines_up(text);
    wiped = 0;
    last_message_time = last_scroll_time = global_time;
}

void msg_draw_area() {
    // The font and the text cursor are left as they were for whoever draws after.
    const font saved_font = font_current;
    const text_cursor_state saved_cursor = text_cursor;
    font_select(&font_5x9);
    draw_area();
    font_select(&saved_font);
    text_cursor = saved_cursor;
}

namespace {
void draw_area() {
    // Drawn before the blank test below, so the typed line shows even when there are no messages.
    // With 5 message lines it sits at y 55, under the last row at y 40.
    if (chat_line_open) {
        int32_t y = 10 * msg_lines + 5;
        char line[MSG_INPUT_LENGTH + 8];
        std::snprintf(line, sizeof line, ":- %s", msg_input);
        for (const offset& o : SHADOWS) draw_at(o.dx, y + o.dy, 0, line);
        draw_at(1, y, 1, line);
        char typed[MSG_INPUT_LENGTH + 1];
        std::memcpy(typed, msg_input, static_cast<size_t>(msg_input_position));
        typed[msg_input_position] = 0;
        int32_t x = font_string_width(typed) + 20;
        draw_at(x + 1, 10 * msg_lines + 9, 0, "_");
        draw_at(x, 10 * msg_lines + 8, 1, "_");
    }
    if (wiped || global_time - last_message_time > msg_blank_seconds * TICKS_PER_SECOND) {
        for (int32_t i = 0; i < MSG_LINES_KEPT - 1; i++) msg_text[i][0] = 0;
        return;
    }
    if (global_time - last_scroll_time > msg_scroll_seconds * TICKS_PER_SECOND) {
        // An "empty" line pushes the oldest shown one out. Going through msg_add_line instead
        // would renew last_message_time, and the area would not blank while it kept scrolling.
        move_lines_up("> ");
        last_scroll_time = global_time;
    }
    int32_t shown = msg_lines < 1 ? 1 : msg_lines > MSG_LINES_KEPT ? MSG_LINES_KEPT : msg_lines;
    int32_t level = msg_shadow_level < 0 ? 0 : msg_shadow_level > 8 ? 8 : msg_shadow_level;
    for (int32_t i = 0; i < shown; i++) {
        // The newest lines are taken, oldest on top: with 5 shown, row 0 is MSG_LINES_KEPT - 5 and
        // row 4 the last line kept.
        const char* text = msg_text[MSG_LINES_KEPT - shown + i];
        int32_t y = 10 * i;
        // Level 3 draws entries 5, 6 and 7. Level 0 draws none here, but the fixed copy below and
        // to the right still follows. The coloured text goes last so that it covers the shadows.
        for (int32_t k = 8 - level; k < 8; k++) draw_at(SHADOWS[k].dx, y + SHADOWS[k].dy, 0, text);
        draw_at(2, y + 1, 0, text);
        draw_at(1, y, msg_text_colour, text);
    }
}
}  // namespace

void msg_run_command(const char* line) {
    char word[WORD_LENGTH + 1];
    char args[4][WORD_LENGTH + 1] = {};
    const char* p = next_word(line, word);
    for (auto& a : args) p = next_word(p, a);
    // The slash is optional here and counts towards the nine characters of the word, so a command
    // name can have at most eight to be found.
    const char* name = word[0] == '/' ? word + 1 : word;
    for (const msg_command& c : COMMANDS) {
        if (std::strcmp(c.name, name) != 0) continue;
        if (c.required > 0 && !args[c.required - 1][0])
            msg_add_line("Not enough arguments");
        else
            c.handler(args);
        return;
    }
    msg_add_line("Unknown command");
}
