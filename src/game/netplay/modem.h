// The serial line of the two-player screen before a game: a Hayes-style modem driven by AT
// commands and its result words (initialise, wait for a call, answer, dial, hang up, a typed
// command), and once two machines are joined the link sequencer that tests the link, exchanges
// the two players' menu settings and passes player 1's mission choices on. One pass of the
// "Tx Rx Modem Messages" thread does one step. All its state is one record, so that tests run
// two machines in one process.
#pragma once
#include <cstdint>

struct secure_link;
struct serial_line;

enum : int32_t {
    MODEM_LINES = 12,
    MODEM_LINE_LENGTH = 80,
    MODEM_REPLY_SIZE = 256,
    MODEM_COMMAND_SIZE = 256,
    MODEM_COMMANDS_MAX = 20,
    MODEM_PROFILE_LENGTH = 200,
    MODEM_PROFILES = 10,
    MODEM_PHONE_LENGTH = 50,
    MENU_RECORD_SIZE = 7,
};

enum modem_job_code : int32_t {
    JOB_IDLE = 0,
    JOB_INITIALISE = 1,
    JOB_AWAIT_CALL = 2,
    JOB_ANSWER = 3,
    JOB_DIAL = 4,
    JOB_HANG_UP = 5,
    JOB_COMMAND = 6,
    JOB_LINK = 7,
};

enum modem_result : int32_t {
    MODEM_OK = 0,
    MODEM_CONNECT = 1,
    MODEM_RING = 2,
    MODEM_NO_CARRIER = 3,
    MODEM_ERROR = 4,
    MODEM_NO_DIALTONE = 6,
    MODEM_BUSY = 7,
    MODEM_NO_ANSWER = 8,
    MODEM_UNEXPECTED = 13,
    MODEM_PORT_ERROR = 14,
    MODEM_TIMED_OUT = 16,
    MODEM_NOTHING_YET = 18,
};

enum : int32_t { CONNECT_DIRECT = 1, CONNECT_MODEM = 2, CONNECT_NETWORK = 3 };
enum : int32_t { ANSWER_NONE = 0, ANSWER_AUTO = 1, ANSWER_MANUAL = 2, ANSWER_DIALLING = 3 };

extern const char* const modem_replies[20];
extern const char* const modem_profiles[5];
extern const char* const pair_game_type_names[3];
extern const char* const pair_weather_names[4];

// The two-player screen's settings that the line and the exchange use.
struct pair_menu_settings {
    int32_t connection = CONNECT_DIRECT;
    int32_t game_type = 1;  // 1 "Combat", 2 "Single Missions"
    int32_t player_two = 0;
    int32_t weather = 0;  // 0..3
    int32_t night = 0;
    int32_t crashing = 0;
    int32_t reserved = 0;
    int32_t com_port = 1;   // 0..3
    int32_t interrupt = 1;  // 0..5: IRQ 2, 3, 4, 5, 7, 9
    int32_t baud = 5;       // 0..7
    int32_t modem_type = 0; // 0..4
    int32_t phone_type = 0; // 0 tone, 1 pulse
    char phone[MODEM_PHONE_LENGTH + 1] = {};
    char command[MODEM_PHONE_LENGTH + 1] = {};
};

// What the line asks of the screen above it. The screen installs its own; the defaults do what
// a screen without objects would (a replayed Start Game restarts the exchange).
struct modem_screen_calls {
    void (*lines_changed)();
    void (*show_connection_buttons)();
    void (*hang_up_button_off)();
    void (*dial_button_off)();
    void (*command_button_off)();
    void (*start_button_shown)();
    // The partner's presses replayed here: "Start Game", the debriefing's exit, the Game
    // screen's map buttons (13..15), "Load Mission" (16), a mission line (-1 none), "Takeoff".
    void (*press_start_game)();
    void (*press_debrief_exit)();
    void (*press_map)(int32_t code);
    void (*press_load_mission)();
    void (*select_mission_line)(int32_t line);
    void (*press_takeoff)();
    // After a failed frame: the Map, Missions Select and Game screens left when shown.
    void (*leave_mission_screens)();
    // The exchange is done: the game's start checks.
    void (*start_checks)();
    // The exchange merged the partner's settings into this machine's.
    void (*settings_changed)();
    // Over the network: the partner pressed Start Game with these settings (game type,
    // player-2 flag, weather, night, crashing), already checked.
    void (*network_setup)(const int32_t setup[5]);
};
extern modem_screen_calls modem_screen;
void modem_screen_use_defaults();

struct pair_modem {
    pair_menu_settings settings;
    // The line: null chooses the game's own. `open_port` (null: the serial layer) opens it in
    // DIRECT or MODEM mode with the settings.
    serial_line* line = nullptr;
    secure_link* link = nullptr;
    void (*open_port)(pair_modem& m, int32_t line_mode) = nullptr;
    bool port_open = false;
    int32_t networked = 0;  // a record of tests' own; the game's record uses the game's flag

    int32_t job = JOB_IDLE;
    int32_t phase = 0;
    int32_t answer_mode = ANSWER_NONE;
    bool waiting = false;
    int32_t start_time = 0, reply_timeout = 0, elapsed = 0;
    int32_t last_result = 0;
    int32_t step = 0;  // the hang-up sequence's step and job 1's command index
    char commands[MODEM_COMMANDS_MAX][MODEM_COMMAND_SIZE] = {};
    int32_t command_count = 0;
    bool hang_done = false, hang_failed = false, auto_answer = false;
    int32_t retries = 3;
    char last_command[MODEM_COMMAND_SIZE] = {};
    char reply[MODEM_REPLY_SIZE] = {};
    int32_t reply_at = 0;
    bool cr_seen = false, lf_seen = false, text_reply = false, fresh_reply = false;
    bool first_reply = false;
    bool timeout_shown = false;

    // The sequencer.
    int32_t link_step = 0;
    int32_t echo_byte = 0;  // the pending code byte; 0 none
    bool start_from_partner = false, exit_from_partner = false;
    bool receiving = false;  // a receive of `receive_step` is under way
    int32_t receive_step = 0;
    uint8_t received[MENU_RECORD_SIZE] = {};
    int32_t sent_code = 0;
    bool link_loss_seen = false;  // the last flight's link failure was reported

    char lines[MODEM_LINES][MODEM_LINE_LENGTH + 1] = {};
    int32_t line_count = 0;
    // The modem's profiles ("MODEM0".."MODEM9" without their names).
    char profiles[MODEM_PROFILES][MODEM_PROFILE_LENGTH + 1] = {};
};

// The record the functions below act on (and its line and link); null chooses the game's own.
void modem_use(pair_modem* m);
pair_modem& modem_current();
// Whether the current record's machines are linked (the game's `networked` for the game's own).
int32_t& modem_networked();

// The thread's body, and one pass of it (what the body runs between its yields).
void modem_thread();
void modem_thread_pass();

void modemprf_message_line(const char* text);
// The line unless it is the last one shown already.
void modemprf_message_line_once(const char* text);
void modemprf_clear_messages();

void modem_initialise();
void modem_hang_up(bool show_message, bool start_job);
void modem_hang_up_commands(bool standalone);
void modem_send(const char* command, int32_t timeout);
int32_t serial_receive_checked();
void modem_show_reply(int32_t result, bool first_reply);
void link_test();
void link_exchange_menu_data();
int32_t link_receive_secure(int32_t result);
int32_t modem_check_line();
void modemprf_link_lost();
void modemprf_resume_menu_link();
int32_t modemprf_link_phase_zero();
void pairmenu_set_echo_byte(int32_t code);
int32_t pairmenu_get_echo_byte();
// "Start Game" over a cable or modem: code 12 to the partner unless the press is the partner's
// own replayed, and the exchange again; the link test when no link stands yet.
void modem_start_game_pressed();
// A menu choice of player 1 for the partner as one code byte (action 17: 50 + the line, 49 for
// none); waits, yielding, while the thread passes it on.
void pair_send_menu_choice(int32_t action, const int32_t event[5]);
// How the relay's waits let the thread run: a yield (tests run both machines' passes there).
extern void (*modem_yield)();

void modemprf_load_profiles();
// The menu record of this machine's settings, and the partner's checked: false when a byte is
// out of its range.
void menu_record_build(const pair_menu_settings& s, uint8_t out[MENU_RECORD_SIZE]);
bool menu_record_check(const uint8_t in[MENU_RECORD_SIZE]);
