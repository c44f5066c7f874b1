/*
 * Builds and runs the two-player set-up screen, where a cable, modem or network link is chosen and
 * a game started. Presses change the settings of the current modem object, reached through S();
 * show_rows then redraws the rows and copies the game settings to link_setup. Dialling, answering
 * and modem commands are not carried out in the handlers, which leave a job in modem_current()
 * instead. pairmenu_create must run before pairmenu_activate, since it builds the objects, loads
 * the stored settings and installs the callbacks. The partner's choices arrive through
 * pairmenu_menu_choice and network_setup, which write the same settings without passing through
 * row_changed.
 */
#include "game/menus/modemprf/pairmenu.h"

#include <cstdio>
#include <cstring>

#include "game/core/state.h"
#include "game/menus/fonts.h"
#include "game/menus/modemprf/pairfollow.h"
#include "game/menus/modemprf/pairlayout.h"
#include "game/menus/network/netmenu.h"
#include "game/menus/netscreens.h"
#include "game/menus/objects.h"
#include "game/netplay/link.h"
#include "game/netplay/modem.h"
#include "game/netplay/netplay.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/network/net.h"
#include "library/network/serial.h"
#include "library/system/event.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

using namespace pairlayout;

// Null until pairmenu_create has run.
ui_object* two_player_screen = nullptr;
// The index of an entry is also the number at the end of its preference keys and decides its place
// on the screen.
phone_book_entry pairmenu_book[PHONE_BOOK_ENTRIES] = {};
// What the Position row shows. It changes with the position and again at a network start, so it
// can differ from net_own_name.
char pairmenu_display_name[16] = "Player 1";

namespace {

// The font is selected on each call because font_string_width takes the text alone.
int32_t font_width(const char* text) {
    font_select(&front_menu_font);
    return font_string_width(text);
}

}  // namespace

// type_into measures through this pointer, so another way of measuring can be put in place of the
// menu font.
int32_t (*pairmenu_text_width)(const char* text) = font_width;

namespace {

// Indexed by settings.interrupt, which holds a place in this list and not the IRQ itself: 1 reads
// as "3".
const char* const IRQ_NAMES[6] = {"2", "3", "4", "5", "7", "9"};
const char* const MODEM_TYPE_NAMES[5] = {"Hayes Compatible", "US Robotics", "Practical Peripherals", "Hayes DSVD",
                                         "ZyXEL"};
constexpr int32_t EXIT_WAIT_TICKS = 2000;  // 10 s for the hang-up when the screen is left

// A reference into the current modem object, so what is written through it is what the link sees.
pair_menu_settings& S() {
    return modem_current().settings;
}

// The objects.
ui_object* connect_buttons[3] = {};
ui_object* combat_area = nullptr;
ui_object* direct_area = nullptr;
ui_object* modem_area = nullptr;
ui_object* book_area = nullptr;
ui_object* set_area = nullptr;
ui_object* channel_area = nullptr;
ui_object* message_texts[MODEM_LINES] = {};
ui_object* start_toggle = nullptr;
// pairmenu_create points this at the same object as start_toggle; the callbacks of the modem
// dialogue use this name.
ui_object* start_button = nullptr;
ui_object* phone_button = nullptr;
ui_object* phone_text = nullptr;
ui_object* command_button = nullptr;
ui_object* command_text = nullptr;
ui_object* dial_button = nullptr;
ui_object* hang_up_button = nullptr;
ui_object* book_buttons[PHONE_BOOK_ENTRIES] = {};
ui_object* set_button = nullptr;
// One entry field serves the whole phone book: book_clicked moves it over the entry being named.
ui_object* name_entry = nullptr;

// A row's number is both its index in row_texts and the user value of its minus and plus buttons,
// which is how row_changed knows the row. ROWS must stay last, as it gives the count.
enum row_id : int32_t {
    ROW_GAME_MODE, ROW_POSITION, ROW_WEATHER, ROW_START_TIME, ROW_DIFFICULTY, ROW_COM_PORT, ROW_IRQ,
    ROW_BAUD, ROW_MODEM_TYPE, ROW_PHONE_TYPE, ROW_ANSWER, ROW_CHANNEL, ROWS
};
ui_object* row_texts[ROWS] = {};
// Kept within 1 to 10 by row_changed, and set back to 1 when the network is chosen.
int32_t network_channel = 1;

// What is being edited: nothing, the phone number, the modem command or a phone book name.
enum editing_kind : int32_t { EDIT_NONE, EDIT_PHONE, EDIT_COMMAND, EDIT_NAME };
// One text at most is edited at a time; text_key compares this with the object that got the key
// before it takes the character.
editing_kind editing = EDIT_NONE;
// The entry being named while editing is EDIT_NAME, otherwise -1.
int32_t naming_entry = -1;
// The name before editing, put back on the button when Set is switched off in the middle of
// naming.
char old_name[PHONE_BOOK_NAME_LENGTH + 1] = {};
char name_text[PHONE_BOOK_NAME_LENGTH + 1] = {};
// Taken from net_own_name by pairmenu_activate and shown again when the screen is left, because
// the position and the start of a game put other names in its place.
char saved_own_name[NET_NAME_LENGTH + 1] = {};

// Handlers are also called with other kinds of event, so the click handlers begin with this test.
bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

bool job_runs() {
    return modem_current().job != JOB_IDLE;
}

// Skipping null objects lets show_rows and pairmenu_load_phone_book run before the screen has been
// built.
void set_text(ui_object* o, const char* text) {
    if (o) ui_set_text(o, text);
}

void show(ui_object* o, bool on) {
    if (o) ui_set_visible(o, on ? 1 : 0);
}

// Keeps three places in step: the display name, this machine's entry in the player table and the
// Position row. The table is left alone while net_own_index is outside 0 to NET_PLAYERS - 1, as it
// is without a connection.
void show_own_name(const char* name) {
    std::snprintf(pairmenu_display_name, sizeof pairmenu_display_name, "%s", name);
    if (net_own_index >= 0 && net_own_index < NET_PLAYERS) net_set_player_name(net_player_table[net_own_index], name);
    set_text(row_texts[ROW_POSITION], name);
}

// The flight's set-up reads the settings from the link's table.
void sync_link_setup() {
    const pair_menu_settings& s = S();
    // network_setup unpacks the five values in this same order, so a change here has to be made
    // there too.
    link_setup[0] = s.game_type;
    link_setup[1] = s.player_two;
    link_setup[2] = s.weather;
    link_setup[3] = s.night;
    link_setup[4] = s.crashing;
    // 2 stands for the modem; direct and network both give 1.
    link_connection_choice = s.connection == CONNECT_MODEM ? 2 : 1;
}

// Settings and player number are brought up to date before the checks, which take no arguments.
void start_checks() {
    sync_link_setup();
    two_player_number = S().player_two ? 2 : 1;
    netmenu_start_checks();
}

// Draws all the rows from the settings, so a caller need not say which one changed. It also
// refreshes link_setup, which pairmenu_menu_choice counts on when it calls net_setup_game_type
// afterwards.
void show_rows() {
    sync_link_setup();
    const pair_menu_settings& s = S();
    char text[32];
    // Any game type other than 2 is shown under the name of type 1.
    set_text(row_texts[ROW_GAME_MODE], pair_game_type_names[s.game_type == 2 ? 2 : 1]);
    set_text(row_texts[ROW_POSITION], pairmenu_display_name);
    // The mask keeps the index within 0 to 3.
    set_text(row_texts[ROW_WEATHER], pair_weather_names[s.weather & 3]);
    set_text(row_texts[ROW_START_TIME], s.night ? "Night" : "Day");
    set_text(row_texts[ROW_DIFFICULTY], s.crashing ? "Crashing Enabled" : "No Crashing");
    // The port is counted from 0, so a com_port of 1 reads "COM 2".
    std::snprintf(text, sizeof text, "COM %d", s.com_port + 1);
    set_text(row_texts[ROW_COM_PORT], text);
    set_text(row_texts[ROW_IRQ], IRQ_NAMES[s.interrupt]);
    set_text(row_texts[ROW_BAUD], serial_baud_names[s.baud]);
    set_text(row_texts[ROW_MODEM_TYPE], MODEM_TYPE_NAMES[s.modem_type]);
    set_text(row_texts[ROW_PHONE_TYPE], s.phone_type ? "Pulse Dial" : "Tone Dial");
    const char* answers[4] = {"", "Auto Answer", "Manual Answer", "Dialling"};
    set_text(row_texts[ROW_ANSWER], answers[modem_current().answer_mode & 3]);
    std::snprintf(text, sizeof text, "%d", network_channel);
    set_text(row_texts[ROW_CHANNEL], text);
    set_text(phone_text, s.phone);
    set_text(command_text, s.command);
}

void show_lines() {
    const pair_modem& m = modem_current();
    // Lines past line_count are set to an empty text, which wipes what an earlier, longer list
    // left there.
    for (int32_t i = 0; i < MODEM_LINES; i++) set_text(message_texts[i], i < m.line_count ? m.lines[i] : "");
}

void show_all_connection_buttons() {
    for (ui_object* b : connect_buttons) show(b, true);
}

// Leaves just the button of the connection in use, so that another cannot be chosen during a call.
// Connections count from 1 and buttons from 0: connection 2 keeps connect_buttons[1].
// show_all_connection_buttons undoes it.
void hide_other_connection_buttons() {
    for (int32_t i = 0; i < 3; i++) show(connect_buttons[i], S().connection == i + 1);
}

// The direct, modem and channel areas share one place on the screen, so one of the three is shown
// at a time. The phone book and its Set button come and go with the modem area.
void show_areas() {
    pairmenu_areas a = pairmenu_areas_shown();
    show(combat_area, a.combat);
    show(direct_area, a.direct);
    show(modem_area, a.modem);
    show(book_area, a.modem);
    show(set_area, a.modem);
    show(channel_area, a.network);
}

// Which connection's areas are on show; the choice itself may lag behind while a job runs.
int32_t shown_connection = CONNECT_DIRECT;

// Takes the keys away and switches the caret off where it stands. The toggle that began the edit
// is left as it is, so callers switch it off themselves.
void stop_editing() {
    editing = EDIT_NONE;
    ui_key_focus = nullptr;
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
}

void start_editing(editing_kind kind, ui_object* text) {
    editing = kind;
    ui_key_focus = text;
    // The layout is flushed before the caret is placed, since the caret follows the end of the
    // text and book_clicked may just have moved the field and changed its text.
    ui_flush_layout();
    ui_set_caret_after(text);
}

// ---- the modem dialogue's calls ----

void button_off(ui_object* o) {
    if (o) ui_set_on(o, 0);
}
void hang_up_off() {
    button_off(hang_up_button);
}
void dial_off() {
    button_off(dial_button);
}
// An open command edit ends with its button; otherwise the keys would still go to a text whose
// button is off.
void command_off() {
    button_off(command_button);
    if (editing == EDIT_COMMAND) stop_editing();
}
void start_shown() {
    show(start_button, true);
}
// Leaves ev.a at 0, so pairmenu_start_game takes this as a press made on this machine and not as a
// replay marked with -1.
void press_start() {
    event ev{};
    ev.type = EV_SELECT;
    pairmenu_start_game(start_button, &ev);
}
void settings_changed() {
    show_rows();
}
// The partner's Start Game over the network: its settings, this machine the other player, and
// this machine's Start Game pressed as the partner's replay, which sends nothing back.
void network_setup(const int32_t setup[5]) {
    pair_menu_settings& s = S();
    s.game_type = setup[0];
    // The sender's position is turned round: a partner who sends 0, the first player, makes this
    // machine player two.
    s.player_two = setup[1] ? 0 : 1;
    s.weather = setup[2];
    s.night = setup[3];
    s.crashing = setup[4];
    two_player_number = s.player_two ? 2 : 1;
    show_own_name(s.player_two ? "Player 2" : "Player 1");
    show_areas();
    show_rows();
    event ev{};
    ev.type = EV_SELECT;
    ev.a = -1;
    pairmenu_start_game(start_toggle, &ev);
    if (start_toggle) {
        // Done after the call, because pairmenu_start_game switches the toggle off. It then stays
        // on and cannot be pressed until pairmenu_start_pickable or pairmenu_activate makes it
        // pickable again.
        ui_set_on(start_toggle, 1);
        ui_set_pickable(start_toggle, 0);
    }
}

// ---- rows ----

int32_t wrap(int32_t v, int32_t n) {
    // In C++ the remainder of a negative number is negative or zero, so n is added before the
    // second remainder. Stepping down from 0 with n = 4: -1 % 4 is -1, plus 4 is 3.
    return (v % n + n) % n;
}
int32_t clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Steps through the answer modes: none goes to automatic, automatic to manual and manual back to
// automatic. The press is ignored while the modem dials, hangs up or is being initialised.
void answer_button() {
    pair_modem& m = modem_current();
    if (m.job == JOB_HANG_UP || m.job == JOB_INITIALISE) return;
    int32_t from = m.answer_mode;
    if (from == ANSWER_DIALLING) return;
    int32_t job = from == ANSWER_AUTO ? JOB_ANSWER : JOB_AWAIT_CALL;
    // Mode, phase and job are written after this call, so the new choice stands over whatever the
    // hang-up sets.
    if (from != ANSWER_NONE) modem_hang_up(true, false);
    m.answer_mode = job == JOB_ANSWER ? ANSWER_MANUAL : ANSWER_AUTO;
    // Phase 1 is used when nothing was going on before, phase 0 when a former mode first had to be
    // hung up.
    m.phase = from == ANSWER_NONE ? 1 : 0;
    m.job = job;
    hide_other_connection_buttons();
}

// Over the network the game settings go to the partner as they change (a cable or modem link
// exchanges them when Start Game is pressed).
void relay_setting(int32_t action, int32_t value = 0) {
    // With a cable or modem the change stays here until the start.
    if (S().connection != CONNECT_NETWORK) return;
    sync_link_setup();
    net_setup_game_type();
    // The value goes in the third word, where pairmenu_menu_choice looks for the game type; the
    // other actions carry their meaning in the action number.
    int32_t ev[5] = {EV_SELECT, 0, value, 0, 0};
    links_relay_menu_choice(action, ev);
}

// Applies one press to a row, with step -1 for minus and 1 for plus. Rows with two values ignore
// the step and change over either way. The action numbers passed to relay_setting must match the
// cases of pairmenu_menu_choice on the partner's machine.
void row_changed(int32_t row, int32_t step) {
    pair_menu_settings& s = S();
    switch (row) {
        case ROW_GAME_MODE:
            s.game_type = s.game_type == 1 ? 2 : 1;
            // The combat area is shown for game type 1 alone, so the areas follow the type.
            show_areas();
            relay_setting(1, s.game_type);
            break;
        case ROW_POSITION:
            s.player_two = !s.player_two;
            two_player_number = s.player_two ? 2 : 1;
            show_own_name(s.player_two ? "Player 2" : "Player 1");
            // The action tells which position was taken here, 10 for the first player and 11 for
            // the second; the receiver takes the other.
            relay_setting(s.player_two ? 11 : 10);
            break;
        case ROW_WEATHER:
            // Weather runs round: minus at 0 gives 3, which is relayed as action 5.
            s.weather = wrap(s.weather + step, 4);
            relay_setting(2 + s.weather);
            break;
        case ROW_START_TIME:
            s.night = !s.night;
            relay_setting(s.night ? 7 : 6);
            break;
        case ROW_DIFFICULTY:
            s.crashing = !s.crashing;
            relay_setting(s.crashing ? 9 : 8);
            break;
        case ROW_COM_PORT:
            s.com_port = clamp(s.com_port + step, 0, 3);
            // A new port brings its usual IRQ with it and replaces one set by hand, so both
            // preferences are written. Going up from COM 2 to COM 3 makes the index 2, shown as
            // "4".
            s.interrupt = pairmenu_irq_for_port(s.com_port);
            prefs_set_int("IRQ_NUMBER", s.interrupt);
            prefs_set_int("COM_PORT", s.com_port);
            break;
        case ROW_IRQ:
            s.interrupt = clamp(s.interrupt + step, 0, 5);
            prefs_set_int("IRQ_NUMBER", s.interrupt);
            break;
        case ROW_BAUD:
            s.baud = clamp(s.baud + step, 0, 7);
            prefs_set_int("BAUD_RATE", s.baud);
            break;
        case ROW_MODEM_TYPE:
            s.modem_type = wrap(s.modem_type + step, 5);
            prefs_set_int("MODEM_TYPE", s.modem_type);
            break;
        case ROW_PHONE_TYPE:
            s.phone_type = !s.phone_type;
            prefs_set_int("PHONE_TYPE", s.phone_type);
            break;
        case ROW_ANSWER:
            answer_button();
            break;
        case ROW_CHANNEL:
            network_channel = clamp(network_channel + step, 1, 10);
            // The socket is set from network_channel while the network is being opened, so a new
            // channel needs a new opening.
            pairmenu_open_network();
            break;
    }
    show_rows();
}

void row_down(ui_object* o, event* ev) {
    if (selected(ev)) row_changed(ui_get_user_value(o), -1);
}
void row_up(ui_object* o, event* ev) {
    if (selected(ev)) row_changed(ui_get_user_value(o), 1);
}

ui_object* area(ui_object* parent, const char* name, const rect& r, const char* picture) {
    // An area with a picture of its own shows it, so that areas sharing a place look like
    // themselves; one without is the screen's picture there.
    if (picture)
        return ui_object_create(UI_PICTURE, parent, name, {{A_RECT, {r.x1, r.y1, r.x2, r.y2}}, {A_PICTURE, {picture}}});
    return ui_object_create(UI_AREA, parent, name, {{A_RECT, {r.x1, r.y1, r.x2, r.y2}}, {A_TRANSPARENT, {1}}});
}

// Made unpickable, as most texts here just show something; pairmenu_create makes the editable ones
// pickable and gives them a key handler.
ui_object* text(ui_object* parent, const char* name, const rect& r) {
    return ui_object_create(UI_TEXT, parent, name,
                            {{A_RECT, {r.x1, r.y1, r.x2, r.y2}},
                             {A_FONT, {&front_menu_font}},
                             {A_TEXT_COLOURS, {251}},
                             {A_TEXT_OPTION, {1}},
                             {A_PICKABLE, {0}}});
}

// The user value is what the handler reads back to tell buttons with the same handler apart.
ui_object* picture_button(int32_t type, ui_object* parent, const char* name, const rect& r, const char* picture,
                          ui_handler_fn fn, int32_t value = 0) {
    return ui_object_create(type, parent, name,
                            {{A_RECT, {r.x1, r.y1, r.x2, r.y2}},
                             {A_TRANSPARENT, {1}},
                             {A_PICTURE, {picture}},
                             {A_USER_VALUE, {value}},
                             {A_HANDLER, {fn}}});
}

// Makes the minus and plus buttons and the value text of one row. A picture number above 0 is put
// into the file names, so 3 gives 2p_r3mi.bbm and 2p_r3pl.bbm; 0 takes the pair drawn for the
// channel row.
void make_row(ui_object* parent, const char* name, int32_t row, int32_t y, int32_t picture_number) {
    char minus[40], plus[40], minus_name[48], plus_name[48];
    if (picture_number > 0) {
        std::snprintf(minus, sizeof minus, "menuscrn\\2p_r%dmi.bbm", picture_number);
        std::snprintf(plus, sizeof plus, "menuscrn\\2p_r%dpl.bbm", picture_number);
    } else {
        std::snprintf(minus, sizeof minus, "menuscrn\\2p_chanm.bbm");
        std::snprintf(plus, sizeof plus, "menuscrn\\2p_chanp.bbm");
    }
    std::snprintf(minus_name, sizeof minus_name, "%s minus", name);
    std::snprintf(plus_name, sizeof plus_name, "%s plus", name);
    picture_button(UI_PUSH_BUTTON, parent, minus_name, pairlayout::row_minus(y), minus, row_down, row);
    picture_button(UI_PUSH_BUTTON, parent, plus_name, pairlayout::row_plus(y), plus, row_up, row);
    row_texts[row] = text(parent, name, row_text(y));
}

// ---- connection, dial and hang-up ----

void connect_clicked(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    // The user values 1 to 3 given to the radio buttons are used directly as connection values.
    pairmenu_connect_type(ui_get_user_value(o));
}

void dial_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    pair_modem& m = modem_current();
    // Without a number, or while the modem is busy with these jobs, the press is refused and the
    // toggle it switched on goes off again.
    if (!S().phone[0] || m.job == JOB_HANG_UP || m.job == JOB_INITIALISE) {
        dial_off();
        return;
    }
    // A press during dialling would turn the toggle off though the call goes on, so it is put back
    // on.
    if (m.answer_mode == ANSWER_DIALLING) {
        ui_set_on(dial_button, 1);
        return;
    }
    hide_other_connection_buttons();
    int32_t from = m.answer_mode;
    if (from != ANSWER_NONE) modem_hang_up(true, false);
    m.answer_mode = ANSWER_DIALLING;
    // As in answer_button, the phase tells whether a former mode had to be hung up first. The job
    // is written last, after the mode and phase that belong to it.
    m.phase = from == ANSWER_NONE ? 1 : 0;
    m.job = JOB_DIAL;
    show_rows();
}

void hang_up_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    pair_modem& m = modem_current();
    if (m.job == JOB_INITIALISE) {
        hang_up_off();
        return;
    }
    // Dialling and answering hid the other connection buttons; hanging up makes them available
    // again.
    show_all_connection_buttons();
    // A second press while the hang-up runs starts nothing new and just keeps the toggle on.
    if (m.job == JOB_HANG_UP) {
        ui_set_on(hang_up_button, 1);
        return;
    }
    modem_hang_up(true, true);
    show_rows();
}

// ---- texts ----

void edit_button_clicked(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    editing_kind kind = o == phone_button ? EDIT_PHONE : EDIT_COMMAND;
    ui_object* target = o == phone_button ? phone_text : command_text;
    // A second press on the same button ends the edit and keeps what was typed, since text_key
    // writes straight into the settings. A command is not sent this way; that takes Enter.
    if (editing == kind) {
        stop_editing();
        ui_set_on(o, 0);
        return;
    }
    // The other text is being edited, so this button is switched off and that edit goes on.
    if (editing != EDIT_NONE) {
        ui_set_on(o, 0);
        return;
    }
    start_editing(kind, target);
}

// Takes the keys of the three editable texts. The low byte of ev->b is the character, and key
// events with bit 0x80 set in ev->a are dropped. Character 10 or 13 ends the edit; what happens
// then depends on the text. Other characters change the buffer in place, after which the text is
// shown again and the caret moved to its new end.
void text_key(ui_object* o, event* ev) {
    if (ev->type != EV_KEY || (ev->a & 0x80)) return;
    int32_t ch = ev->b & 0xFF;
    pair_menu_settings& s = S();
    if (editing == EDIT_PHONE && o == phone_text) {
        if (ch == 10 || ch == 13) {
            stop_editing();
            ui_set_on(phone_button, 0);
            return;
        }
        pairmenu_phone_key(s.phone, ch);
        set_text(phone_text, s.phone);
        ui_set_caret_after(phone_text);
    } else if (editing == EDIT_COMMAND && o == command_text) {
        if (ch == 10 || ch == 13) {
            stop_editing();
            ui_set_on(command_button, 0);
            modemprf_message_line("Sending modem command");
            // The waiting flag is cleared before the job is set, so the command does not begin
            // with a wait left over from an earlier job.
            modem_current().waiting = false;
            modem_current().job = JOB_COMMAND;
            return;
        }
        pairmenu_command_key(s.command, ch);
        set_text(command_text, s.command);
        ui_set_caret_after(command_text);
    } else if (editing == EDIT_NAME && o == name_entry) {
        if (ch == 10 || ch == 13) {
            phone_book_entry& e = pairmenu_book[naming_entry];
            // Enter stores the typed name together with the number now in the phone text. An empty
            // name is stored as "-", the mark of an unnamed entry.
            std::snprintf(e.name, sizeof e.name, "%s", name_text[0] ? name_text : "-");
            std::snprintf(e.number, sizeof e.number, "%s", s.phone);
            e.has_number = true;
            char key[32];
            // The keys must be built as in pairmenu_load_phone_book, or the entry is not found at
            // the next start.
            std::snprintf(key, sizeof key, "PHONE_BOOK_NAME%d", naming_entry);
            prefs_set_string(key, e.name);
            std::snprintf(key, sizeof key, "PHONE_BOOK_NUMBER%d", naming_entry);
            prefs_set_string(key, e.number);
            set_text(book_buttons[naming_entry], e.name);
            show(name_entry, false);
            ui_set_on(set_button, 0);
            ui_set_on(book_buttons[naming_entry], 0);
            // Cleared after its last use as an index above.
            naming_entry = -1;
            stop_editing();
            return;
        }
        pairmenu_name_key(name_text, ch);
        set_text(name_entry, name_text);
        ui_set_caret_after(name_entry);
    }
}

// ---- phone book ----

void book_clicked(ui_object* o, event* ev) {
    // A press on an entry means one of three things: while a name is being typed it changes
    // nothing, with Set off it takes the entry's number, and with Set on it starts naming the
    // entry.
    if (!selected(ev)) return;
    int32_t n = ui_get_user_value(o);
    if (n < 0 || n >= PHONE_BOOK_ENTRIES) return;
    if (editing == EDIT_NAME) {
        // Only the entry being named stays on.
        for (int32_t i = 0; i < PHONE_BOOK_ENTRIES; i++) ui_set_on(book_buttons[i], i == naming_entry);
        return;
    }
    if (!ui_get_on(set_button)) {
        const phone_book_entry& e = pairmenu_book[n];
        // An entry without a number empties the phone text. The toggle is switched off at once, so
        // the entry works like a push button.
        std::snprintf(S().phone, sizeof S().phone, "%s", e.has_number ? e.number : "");
        ui_set_on(o, 0);
        show_rows();
        return;
    }
    naming_entry = n;
    std::snprintf(old_name, sizeof old_name, "%s", pairmenu_book[n].name);
    // The "-" of an unnamed entry is not offered for editing; the field starts empty.
    std::snprintf(name_text, sizeof name_text, "%s", std::strcmp(old_name, "-") == 0 ? "" : old_name);
    // The button's own text is blanked because the entry field is laid over it.
    set_text(o, "");
    // Entries run down the left column and then the right: n = 4 gives column 1 and row 1, a field
    // from 178, 32 to 306, 47.
    ui_set_rect(name_entry, BOOK_X[n / 3], BOOK_Y[n % 3], BOOK_X[n / 3] + BOOK_WIDTH, BOOK_Y[n % 3] + BOOK_HEIGHT);
    set_text(name_entry, name_text);
    show(name_entry, true);
    start_editing(EDIT_NAME, name_entry);
}

void set_clicked(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    // The toggle has already changed when the handler runs, so on means that naming was just asked
    // for.
    if (ui_get_on(o)) {
        // The number in the phone text is what will be stored with the name, so there must be one,
        // and no other edit may be open.
        if (!S().phone[0] || editing != EDIT_NONE) {
            ui_set_on(o, 0);
            return;
        }
        for (ui_object* b : book_buttons) ui_set_on(b, 0);
        return;
    }
    // Switching Set off while a name is typed gives the edit up: the old name returns to the
    // button and nothing is stored.
    if (editing == EDIT_NAME && naming_entry >= 0) {
        set_text(book_buttons[naming_entry], old_name);
        show(name_entry, false);
        ui_set_on(book_buttons[naming_entry], 0);
        naming_entry = -1;
        stop_editing();
    }
}

}  // namespace

namespace {
// A node's name as the network knows it: null for a slot not in use, "" for one without a name.
const char* node_name_of(int32_t n) {
    if (!net_node_used(n)) return nullptr;
    return net_node_has_name(n) ? net_node_label(n) : "";
}
}  // namespace

// ---- outside ----

int32_t pairmenu_irq_for_port(int32_t port) {
    // Gives an index into IRQ_NAMES: COM 1 and COM 3 get 2, which is IRQ 4, the others 1, which is
    // IRQ 3, as is usual on a PC.
    return port == 0 || port == 2 ? 2 : 1;
}

namespace {
// A character for a text of at most 50 characters narrower than `limit` pixels.
bool type_into(char* text, int32_t room, int32_t ch, int32_t limit, bool (*allowed)(int32_t)) {
    // The result tells whether the text changed. The buffer needs room for one character more than
    // `room`, for the closing zero.
    if (ch == 0 || ch >= 128) return false;
    size_t n = std::strlen(text);
    if (ch == 8) {
        if (n == 0) return false;
        text[n - 1] = 0;
        return true;
    }
    // Escape empties the text, which counts as a change if there was something in it.
    if (ch == 27) {
        bool had = n > 0;
        text[0] = 0;
        return had;
    }
    if (!allowed(ch) || static_cast<int32_t>(n) >= room) return false;
    text[n] = static_cast<char>(ch);
    text[n + 1] = 0;
    // The width is known once the character is in place, so it is written first and taken out
    // again if the text has become too wide.
    if (pairmenu_text_width(text) >= limit) {
        text[n] = 0;
        return false;
    }
    return true;
}
bool phone_character(int32_t ch) {
    // strchr would also find the closing zero of the list, but type_into has already refused
    // character 0.
    return (ch >= '0' && ch <= '9') || std::strchr("%*+,-\\", ch) != nullptr;
}
bool any_character(int32_t ch) {
    return ch >= 1 && ch != 10 && ch != 13;
}
}  // namespace

bool pairmenu_phone_key(char* text, int32_t ch) {
    return type_into(text, MODEM_PHONE_LENGTH, ch, TEXT_WIDTH_LIMIT, phone_character);
}

bool pairmenu_command_key(char* text, int32_t ch) {
    return type_into(text, MODEM_PHONE_LENGTH, ch, TEXT_WIDTH_LIMIT, any_character);
}

bool pairmenu_name_key(char* text, int32_t ch) {
    return type_into(text, PHONE_BOOK_NAME_LENGTH, ch, NAME_WIDTH_LIMIT, any_character);
}

// Reads the serial settings into the current modem's settings. A stored value outside its range is
// reported, replaced by the fallback and written back, so the message does not return: a BAUD_RATE
// of 9 lies outside 0 to 7 and becomes 5.
void pairmenu_load_serial_settings() {
    pair_menu_settings& s = S();
    struct stored {
        const char* key;
        int32_t* value;
        int32_t lo, hi, fallback;
    } keys[] = {
        {"COM_PORT", &s.com_port, 0, 3, 1},   {"IRQ_NUMBER", &s.interrupt, 0, 5, 1}, {"BAUD_RATE", &s.baud, 0, 7, 5},
        {"MODEM_TYPE", &s.modem_type, 0, 4, 0}, {"PHONE_TYPE", &s.phone_type, 0, 1, 0},
    };
    for (const stored& k : keys) {
        // Starts as the fallback, for a key that has no stored value.
        int32_t v = k.fallback;
        if (prefs_get_int(k.key, &v) && (v < k.lo || v > k.hi)) {
            std::fprintf(stderr, "two-player screen: %s %d is out of range; %d is used\n", k.key, v, k.fallback);
            v = k.fallback;
            prefs_set_int(k.key, v);
        }
        *k.value = v;
    }
}

void pairmenu_load_phone_book() {
    for (int32_t n = 0; n < PHONE_BOOK_ENTRIES; n++) {
        phone_book_entry& e = pairmenu_book[n];
        char key[32];
        std::snprintf(key, sizeof key, "PHONE_BOOK_NUMBER%d", n);
        // has_number keeps a missing number apart from a stored one, and the number text is
        // emptied when there is none.
        e.has_number = prefs_get_string(key, e.number, sizeof e.number) != 0;
        if (!e.has_number) e.number[0] = 0;
        std::snprintf(key, sizeof key, "PHONE_BOOK_NAME%d", n);
        char name[51] = {};
        if (!prefs_get_string(key, name, sizeof name)) std::snprintf(name, sizeof name, "-");
        // The name is read into a larger buffer and cut here to what an entry can hold.
        std::snprintf(e.name, sizeof e.name, "%s", name);
        set_text(book_buttons[n], e.name);
    }
}

// The combat area depends on the game type, the other three on shown_connection, so the two
// choices are independent.
pairmenu_areas pairmenu_areas_shown() {
    pairmenu_areas a{};
    a.combat = S().game_type == 1;
    a.direct = shown_connection == CONNECT_DIRECT;
    a.modem = shown_connection == CONNECT_MODEM;
    a.network = shown_connection == CONNECT_NETWORK;
    return a;
}

// Shows the areas of the chosen connection at once, then switches over to it. Direct and network
// wait for a free moment: during a job or an edit they return early and settings.connection stays
// as it was. The modem choice does not wait.
void pairmenu_connect_type(int32_t choice) {
    pair_modem& m = modem_current();
    // Read before the setting changes, since the hang-up further down depends on what was in use.
    int32_t previous = m.settings.connection;
    shown_connection = choice;
    show_areas();
    if (net_game_active && choice != CONNECT_NETWORK) net_shutdown();
    bool free = !job_runs() && editing == EDIT_NONE;
    if (choice == CONNECT_DIRECT) {
        if (!free) return;
        if (previous == CONNECT_MODEM) modem_hang_up(true, true);
        m.settings.connection = CONNECT_DIRECT;
        modem_networked() = 0;
        show_all_connection_buttons();
    } else if (choice == CONNECT_MODEM) {
        m.settings.connection = CONNECT_MODEM;
        modemprf_clear_messages();
        modem_initialise();
    } else if (choice == CONNECT_NETWORK) {
        if (!free) return;
        network_channel = 1;
        pairmenu_open_network();
        modemprf_message_line("Select network channel number");
        if (previous == CONNECT_MODEM) modem_hang_up(true, true);
        m.settings.connection = CONNECT_NETWORK;
    }
    // Also brings link_setup and link_connection_choice into line with the connection just set.
    show_rows();
}

// Closes what is open, sets the socket of network_channel and opens the network again; the socket
// comes before net_init so that the new channel is the one opened. If there is no network,
// net_game_active goes back to 0 and the message says so.
void pairmenu_open_network() {
    net_game_active = 1;
    net_shutdown();
    net_set_socket(network_channel);
    net_init();
    if (net_network_type() != 0) {
        net_reset_player_names();
        net_game_init();
        // The settings go into link_setup before the game type is set up and this machine
        // announced.
        sync_link_setup();
        net_setup_game_type();
        net_send_announce();
        char line[48];
        std::snprintf(line, sizeof line, "Network installed on channel %d", network_channel);
        modemprf_message_line(line);
    } else {
        net_game_active = 0;
        modemprf_message_line("No Network");
    }
}

void pairmenu_reopen_network() {
    // Cleared first, so that the result of the new opening stands alone in the message lines.
    modemprf_clear_messages();
    pairmenu_open_network();
}

// Lifts the block that network_setup puts on the button.
void pairmenu_start_pickable() {
    if (start_toggle) ui_set_pickable(start_toggle, 1);
}

// Starts the game by one of two ways. Over the network the players are checked, the set-up is sent
// and the start checks run from here. Over a cable or modem the press is handed to the link, which
// reaches the checks through modem_screen.start_checks.
void pairmenu_start_game(ui_object*, event* ev) {
    if (!selected(ev)) return;
    pair_menu_settings& s = S();
    if (s.connection == CONNECT_NETWORK) {
        button_off(start_toggle);
        // A refusal is shown as a message, and nothing is sent or started.
        if (const char* refused = pairmenu_network_refusal(node_name_of)) {
            modemprf_message_line(refused);
            return;
        }
        sync_link_setup();
        // The partner's press replayed here answers a set-up already sent.
        if (ev->a != -1) net_send_game_setup(link_setup);
        const char* names[2][2] = {{"Red", "Blue"}, {"Leader", "Wingman"}};
        // Game type 2 gives "Leader" and "Wingman", other types "Red" and "Blue"; the second name
        // of a pair goes to player two.
        show_own_name(names[s.game_type == 2 ? 1 : 0][s.player_two ? 1 : 0]);
        modem_current().job = JOB_IDLE;
        modemprf_message_line("Taking off");
        // Action 12 changes no setting when it reaches pairmenu_menu_choice.
        int32_t relayed[5] = {};
        links_relay_menu_choice(12, relayed);
        netplay.poll();
        netmenu_start_checks();
        return;
    }
    modem_start_game_pressed();
    button_off(start_toggle);
    hide_other_connection_buttons();
}

// Gives the message that stops a network start, or null when the start may go on. The node names
// come through a function with three kinds of answer: null for an unused node, an empty text for
// one without a name, and otherwise the name.
const char* pairmenu_network_refusal(const char* (*node_name)(int32_t node)) {
    if (net_own_index < 0) return "Not Connected to Network. Try another channel";
    for (int32_t n = 0; n < NET_PLAYERS; n++) {
        // This machine's own entry shows the screen's display name ("Player 2", "Red"), not
        // the name it logged in with.
        if (n == net_own_index) continue;
        const net_player& p = net_player_table[n];
        const char* node = node_name(n);
        // Neither a node nor a player stands here, so the entry is passed over.
        if (!node && p.slot >= NET_PLAYERS) continue;
        if (!node || !node[0] || !p.name[0]) return "You must have another player";
        // Both lists must hold the same name at the same index; the comparison stops after
        // NET_NAME_LENGTH characters.
        if (std::strncmp(node, p.name, NET_NAME_LENGTH) != 0) return "Not logged in properly. Try another channel";
    }
    return nullptr;
}

// Applies a choice made on the partner's machine. It writes the settings directly and not through
// row_changed, so the choice is not relayed back. Actions from 13 up belong to the mission
// screens.
void pairmenu_menu_choice(int32_t action, const int32_t event[5]) {
    if (action >= 13) {
        pairmenu_follow_choice(action, event);
        return;
    }
    pair_menu_settings& s = S();
    switch (action) {
        case 1:
            // The sender's new game type; a value of neither kind toggles as a press would.
            if (event && (event[2] == 1 || event[2] == 2))
                s.game_type = event[2];
            else
                s.game_type = s.game_type == 1 ? 2 : 1;
            show_areas();
            break;
        case 2: case 3: case 4: case 5:
            // Actions 2 to 5 carry weather 0 to 3, the reverse of the 2 + weather sent by
            // row_changed.
            s.weather = action - 2;
            break;
        case 6: case 7:
            s.night = action == 7;
            break;
        case 8: case 9:
            s.crashing = action == 9;
            break;
        case 10: case 11:
            // The partner took a position: this machine takes the other.
            link_partner_number = action == 10 ? 1 : 2;
            // Action 10 says that the partner is the first player, so this machine becomes the
            // second.
            s.player_two = action == 10 ? 1 : 0;
            two_player_number = s.player_two ? 2 : 1;
            show_own_name(s.player_two ? "Player 2" : "Player 1");
            break;
        default:
            return;
    }
    show_rows();
    // Comes after show_rows, which has just copied the new type or position into link_setup.
    if (action == 1 || action >= 10) net_setup_game_type();
}

void pairmenu_screen_event(ui_object*, event* ev) {
    if (ev->type == 0) return;
    // The check for a lost link runs on any event with a type, before the test for leaving the
    // screen.
    modemprf_link_lost();
    if (ev->type == EV_DISPLAY && !ev->a && !networked) {
        // Left without a link: the line goes and the player's own name is back.
        pairmenu_exit();
        show_own_name(saved_own_name);
    }
}

// Hangs up a connected modem, waits for that to finish and then closes the port. The order
// matters, because the hang-up needs the open port. The wait yields to other threads so that the
// job can advance, and ends after EXIT_WAIT_TICKS even if the job has not.
void pairmenu_exit() {
    pair_modem& m = modem_current();
    if (m.settings.connection == CONNECT_MODEM && modem_networked()) {
        modem_hang_up(true, true);
        int32_t until = time_now() + EXIT_WAIT_TICKS;
        while (m.job == JOB_HANG_UP && time_now() < until) thread_yield();
    }
    if (m.port_open) {
        serial_close();
        // With the flag cleared, a later call, such as the one from the exit handler, does not
        // close the port twice.
        m.port_open = false;
    }
}

void pairmenu_exit_handler() {
    // At the program's exit the clock and the threads have stopped, so the modem's timed
    // hang-up cannot run: closing the port drops DTR, which hangs a modem up.
    pair_modem& m = modem_current();
    if (m.port_open) {
        serial_close();
        m.port_open = false;
    }
}

void pairmenu_leave() {
    // Runs first, while the connection setting and the networked flag still tell whether a modem
    // has to be hung up.
    pairmenu_exit();
    game_mode = 0;
    // Tested before connection_type is cleared below.
    if (connection_type == 3) {
        net_shutdown();
        net_reset_player_names();
    }
    // Follows the reset of the player names, so the player's own name is the one left in the
    // table.
    show_own_name(saved_own_name);
    connection_type = 0;
    net_game_active = 0;
    two_player_number = 1;
    net_client_server = 0;
    crew_role = 2;
    networked = 0;
    modem_current().job = JOB_IDLE;
    // The areas on show, the setting and the radio buttons are three separate states; all go back
    // to direct together.
    shown_connection = CONNECT_DIRECT;
    S().connection = CONNECT_DIRECT;
    for (int32_t i = 0; i < 3; i++) ui_set_on(connect_buttons[i], i == 0);
    show_all_connection_buttons();
    show_areas();
    show(start_toggle, true);
    button_off(start_toggle);
    modemprf_clear_messages();
    ui_screen_back();
}

// Shows the screen for a new visit. pairmenu_create must have run, and the player's own name is
// saved here for pairmenu_leave and pairmenu_screen_event to put back.
void pairmenu_activate() {
    two_player_number = S().player_two ? 2 : 1;
    // Type 7 is not one of the two kinds the Game mode row offers, so the screen starts with type
    // 1 instead.
    if (S().game_type == 7) S().game_type = 1;
    std::snprintf(saved_own_name, sizeof saved_own_name, "%s", net_own_name);
    ui_screen_show(two_player_screen);
    if (start_toggle) ui_set_pickable(start_toggle, 1);
    net_reset_player_names();
    show_rows();
    show_lines();
}

// Builds the objects first, then loads the stored settings into them, and last installs the
// callbacks and the modem thread.
void pairmenu_create() {
    two_player_screen = menus_screen("Two Player Screen", "menuscrn\\2ply_off.lbm", pairmenu_screen_event);
    menus_bottom_bar(two_player_screen, "2p_");
    ui_object* scr = two_player_screen;

    make_row(scr, "Game mode", ROW_GAME_MODE, GAME_MODE_Y, 1);
    make_row(scr, "Position", ROW_POSITION, POSITION_Y, 2);

    ui_object* connect = ui_object_create(UI_AREA, scr, "Connect Type", {{A_RECT, {0, 66, 315, 100}}, {A_TRANSPARENT, {1}}});
    const char* pictures[3] = {"menuscrn\\2p_direc.bbm", "menuscrn\\2p_modem.bbm", "menuscrn\\2p_netwo.bbm"};
    const char* names[3] = {"Direct", "Modem", "Network"};
    for (int32_t i = 0; i < 3; i++) {
        // CONNECT holds screen positions, while the buttons stand in an area whose top is at y 66:
        // 72 to 96 becomes 6 to 30.
        rect r = {CONNECT[i].x1, CONNECT[i].y1 - 66, CONNECT[i].x2, CONNECT[i].y2 - 66};
        connect_buttons[i] = picture_button(UI_RADIO, connect, names[i], r, pictures[i], connect_clicked, i + 1);
    }
    ui_set_on(connect_buttons[0], 1);

    combat_area = area(scr, "Combat game buttons area", COMBAT_AREA, "menuscrn\\2p_comba.bbm");
    make_row(combat_area, "Weather", ROW_WEATHER, WEATHER_Y, 3);
    make_row(combat_area, "Start time", ROW_START_TIME, START_TIME_Y, 4);
    make_row(combat_area, "Difficulty", ROW_DIFFICULTY, DIFFICULTY_Y, 5);

    direct_area = area(scr, "Direct connect buttons area", DIRECT_AREA, "menuscrn\\2p_direa.bbm");
    make_row(direct_area, "Com port", ROW_COM_PORT, COM_PORT_Y, 6);
    make_row(direct_area, "IRQ", ROW_IRQ, IRQ_Y, 7);
    make_row(direct_area, "Baud rate", ROW_BAUD, BAUD_Y, 8);
    make_row(direct_area, "Modem type", ROW_MODEM_TYPE, MODEM_TYPE_Y, 9);

    modem_area = area(scr, "Modem buttons area", MODEM_AREA, "menuscrn\\2p_modea.bbm");
    phone_button = picture_button(UI_TOGGLE, modem_area, "Phone number button", PHONE_BUTTON, "menuscrn\\2p_phone.bbm",
                                  edit_button_clicked);
    phone_text = text(modem_area, "Phone number text", PHONE_TEXT);
    // Picture numbers 7 and 8 are used a second time here, after the IRQ and baud rate rows.
    make_row(modem_area, "phone type", ROW_PHONE_TYPE, PHONE_TYPE_Y, 7);
    make_row(modem_area, "modem answer", ROW_ANSWER, ANSWER_Y, 8);
    ui_object* dial = area(modem_area, "Dial/Hang up area", DIAL_AREA, nullptr);
    dial_button = picture_button(UI_TOGGLE, dial, "Dial number button", DIAL_BUTTON, "menuscrn\\2p_dialn.bbm", dial_clicked);
    hang_up_button =
        picture_button(UI_TOGGLE, dial, "Hang up phone button", HANG_UP_BUTTON, "menuscrn\\2p_hangu.bbm", hang_up_clicked);
    command_button = picture_button(UI_TOGGLE, modem_area, "Modem command button", COMMAND_BUTTON,
                                    "menuscrn\\2p_cmd.bbm", edit_button_clicked);
    command_text = text(modem_area, "Modem command text", COMMAND_TEXT);
    // text() makes its objects unpickable, so these two are opened up again, for key events alone.
    for (ui_object* t : {phone_text, command_text})
        ui_set_attr(t, {{A_PICKABLE, {1}}, {A_MASK_ONLY, {EV_KEY}}, {A_HANDLER, {text_key}}});

    book_area = area(scr, "Phone book area", BOOK_AREA, "menuscrn\\2p_booka.bbm");
    for (int32_t n = 0; n < PHONE_BOOK_ENTRIES; n++) {
        // The same arithmetic as in book_clicked, so the entry field covers the button exactly.
        rect r = {BOOK_X[n / 3], BOOK_Y[n % 3], BOOK_X[n / 3] + BOOK_WIDTH, BOOK_Y[n % 3] + BOOK_HEIGHT};
        book_buttons[n] = ui_object_create(UI_TOGGLE, book_area, "Phone Book Button",
                                           {{A_RECT, {r.x1, r.y1, r.x2, r.y2}},
                                            {A_TRANSPARENT, {1}},
                                            {A_FONT, {&front_menu_font}},
                                            {A_TEXT_COLOURS, {251}},
                                            {A_TEXT, {"-"}},
                                            {A_USER_VALUE, {n}},
                                            {A_HANDLER, {book_clicked}}});
    }
    // The place given here is temporary; book_clicked sets the real one before the field is shown.
    name_entry = text(book_area, "Phone Book Name Entry Text", {0, 0, BOOK_WIDTH, BOOK_HEIGHT});
    ui_set_attr(name_entry, {{A_PICKABLE, {1}}, {A_MASK_ONLY, {EV_KEY}}, {A_HANDLER, {text_key}}});
    show(name_entry, false);
    set_area = area(scr, "Phone book set button area", SET_AREA, "menuscrn\\2p_setof.bbm");
    // The button fills its area, so its place is 0, 0 to 38, 22.
    set_button = picture_button(UI_TOGGLE, set_area, "Phone Book Set Button", {0, 0, SET_AREA.x2 - SET_AREA.x1, SET_AREA.y2 - SET_AREA.y1},
                                "menuscrn\\2p_seton.bbm", set_clicked);

    channel_area = area(scr, "Network channels area", CHANNEL_AREA, "menuscrn\\2p_chana.bbm");
    make_row(channel_area, "Network channel", ROW_CHANNEL, CHANNEL_Y, 0);

    ui_object* messages = area(scr, "Modem Messages", MESSAGES, nullptr);
    for (int32_t i = 0; i < MODEM_LINES; i++)
        message_texts[i] = text(messages, "Modem Message Line",
                                {4, 2 + i * MESSAGE_LINE_HEIGHT, MESSAGES.x2 - MESSAGES.x1 - 4, 2 + (i + 1) * MESSAGE_LINE_HEIGHT});

    ui_object* box = area(scr, "Start Game Box", START_BOX, nullptr);
    // Positions on the screen are turned into positions in the box: the text starts at 340 - 330 =
    // 10 and 356 - 350 = 6.
    ui_object* action = text(box, "Start Game Text", {START_TEXT.x1 - START_BOX.x1, START_TEXT.y1 - START_BOX.y1,
                                                      START_TEXT.x2 - START_BOX.x1, START_TEXT.y2 - START_BOX.y1});
    set_text(action, "Action!");
    start_toggle = picture_button(UI_TOGGLE, box, "Start Game",
                                  {START_BUTTON.x1 - START_BOX.x1, START_BUTTON.y1 - START_BOX.y1,
                                   START_BUTTON.x2 - START_BOX.x1, START_BUTTON.y2 - START_BOX.y1},
                                  "menuscrn\\2p_commi.bbm", pairmenu_start_game);
    start_button = start_toggle;

    // Loaded once the objects stand, so that the phone book names and the rows have somewhere to
    // be shown.
    pairmenu_load_serial_settings();
    modemprf_load_profiles();
    pairmenu_load_phone_book();
    shown_connection = CONNECT_DIRECT;
    show_areas();
    show_rows();

    // The defaults go in first, so that the hooks set after them are the ones that stay.
    modem_screen_use_defaults();
    modem_screen.lines_changed = show_lines;
    modem_screen.show_connection_buttons = show_all_connection_buttons;
    modem_screen.hang_up_button_off = hang_up_off;
    modem_screen.dial_button_off = dial_off;
    modem_screen.command_button_off = command_off;
    modem_screen.start_button_shown = start_shown;
    modem_screen.press_start_game = press_start;
    modem_screen.settings_changed = settings_changed;
    modem_screen.start_checks = start_checks;
    modem_screen.network_setup = network_setup;
    pairmenu_follow_install();
    netplay.menu_choice = pairmenu_menu_choice;

    // Static, so building the screen again does not start a second thread.
    static bool thread_made = false;
    if (!thread_made) {
        thread_create("Tx Rx Modem Messages", modem_thread);
        thread_made = true;
    }
    exit_add_handler(pairmenu_exit_handler);
}

// Just brings the screen up; unlike pairmenu_activate it neither saves the player's name nor
// resets the player names.
void netmenu_show_two_player() {
    ui_screen_show(two_player_screen);
}
