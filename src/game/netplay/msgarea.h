// The message area of a flight: a few lines of text at the top left (chat, the network's news,
// the answers of slash commands), and the one-line chat input that Shift+M opens.
#pragma once
#include <cstdint>

enum : int32_t {
    MSG_LINES_KEPT = 24,
    MSG_LINE_LENGTH = 100,
    MSG_INPUT_LENGTH = 80,
    MSG_COMMANDS = 11,
};

extern int32_t msg_lines;           // lines shown, 1..24
extern int32_t msg_scroll_seconds;  // before the lines move up by one
extern int32_t msg_blank_seconds;   // of quiet before the area goes blank
extern int32_t msg_text_colour;
extern int32_t msg_shadow_level;  // 0..8 copies of shadow behind the text
extern int32_t msg_quack;         // the network's extra news texts on
extern int32_t chat_line_open;
extern int32_t msg_area_update;

// The kept lines, oldest first; the last is the newest.
extern char msg_text[MSG_LINES_KEPT][MSG_LINE_LENGTH + 1];
// The input line (80 characters, blank-padded) and its position.
extern char msg_input[MSG_INPUT_LENGTH + 1];
extern int32_t msg_input_position;

// The start of a flight: the lines wiped, the input closed.
void msg_reset_area();
// The Shift+M handler: opens the input.
int32_t msg_open_chat(int32_t code);
void msg_start_input();
// Every queued event while the input is open; only key presses act.
void msg_handle_keys();
// One key press of the input: the code's low byte is the scan code, character its text.
void msg_input_key(int32_t code, int32_t character);
void msg_add_line(const char* text);
// Once a frame: the input line when open, then the lines, in the current screen.
void msg_draw_area();
// The input line starting with "/": its command run.
void msg_run_command(const char* line);

// What the area hands on to the network: a chat line, sent to every player and shown here
// (`net_send_chat`; tests put their own in its place).
extern void (*msg_chat_sender)(const char* text);
