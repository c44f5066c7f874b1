// The two-player screen: how two machines join (a cable, a pair of modems or the network), the
// game they fly (head-to-head or cooperative) and its settings, the serial and modem settings,
// a phone book of six, and the twelve message lines of the modem dialogue and the link.
#pragma once
#include <cstdint>

struct ui_object;
struct event;

enum : int32_t { PHONE_BOOK_ENTRIES = 6, PHONE_BOOK_NAME_LENGTH = 20, TEXT_WIDTH_LIMIT = 214, NAME_WIDTH_LIMIT = 87 };

struct phone_book_entry {
    char name[PHONE_BOOK_NAME_LENGTH + 1];
    char number[51];
    bool has_number;
};
extern phone_book_entry pairmenu_book[PHONE_BOOK_ENTRIES];

void pairmenu_create();
void pairmenu_activate();
void pairmenu_open_network();
void pairmenu_start_game(ui_object* obj, event* ev);
void pairmenu_screen_event(ui_object* obj, event* ev);
void pairmenu_exit();
// The program's exit handler: the port closed.
void pairmenu_exit_handler();
void pairmenu_leave();
// After a two-player flight over the network: the message lines cleared and the network opened
// again on the chosen channel.
void pairmenu_reopen_network();
// After a linked flight: "Start Game" can be pressed again.
void pairmenu_start_pickable();
// A setting or press of the partner relayed over the network (actions 1 to 19 but 12).
void pairmenu_menu_choice(int32_t action, const int32_t event[5]);

// The parts the handlers are made of.
// The stored COM port, interrupt, baud rate, modem type and phone type; a value out of its
// range is replaced by its default and saved back.
void pairmenu_load_serial_settings();
void pairmenu_load_phone_book();
// The interrupt index of a COM port: IRQ 4 for COM 1 and 3, IRQ 3 for COM 2 and 4.
int32_t pairmenu_irq_for_port(int32_t port);
// A key for the phone number, the modem command or a phone book name: true when the text
// changed. Text widths are measured with `pairmenu_text_width` (the screen's font).
bool pairmenu_phone_key(char* text, int32_t ch);
bool pairmenu_command_key(char* text, int32_t ch);
bool pairmenu_name_key(char* text, int32_t ch);
extern int32_t (*pairmenu_text_width)(const char* text);
// The connection choice (1 Direct, 2 Modem, 3 Network) as the radio buttons make it.
void pairmenu_connect_type(int32_t choice);
// Which areas show: Combat, Direct, Modem (with its phone book), Network.
struct pairmenu_areas {
    bool combat, direct, modem, network;
};
pairmenu_areas pairmenu_areas_shown();
// Why a network start is refused, or null: no index yet, a player without a name, or a
// player's name that is not its node's. node_name gives a node's name (null: slot not in use).
const char* pairmenu_network_refusal(const char* (*node_name)(int32_t node));
// The own name the link and the flight show ("Player 1", "Red", ...); never saved.
extern char pairmenu_display_name[16];
