// The briefing: a mission's briefing text with its directives parsed into a table, the
// subtitles, the navigation and Takeoff buttons on the Map Screen, and the spoken briefings.
#pragma once
#include <cstdint>
#include <string>

struct ui_object;
struct event;

enum : int32_t {
    BRIEF_PROSE = 1,
    BRIEF_TRACK,
    BRIEF_SPEECH,
    BRIEF_SYNC,
    BRIEF_RESYNC,
    BRIEF_ZOOM,
    BRIEF_FIT,
    BRIEF_FLY,
    BRIEF_ROTATE,
    BRIEF_KEY,
    BRIEF_NO3D,
    BRIEF_PAY,
    BRIEF_NOPAY,
};
constexpr int32_t BRIEF_COMMANDS = 128;
constexpr int32_t BRIEF_DIRECTIVE_MAX = 99;

// Speech kinds: what a spoken briefing is for.
enum : int32_t {
    SPEECH_SITUATION = 1,
    SPEECH_CAMPAIGN_START = 2,
    SPEECH_CAMPAIGN_MISSION = 3,
    SPEECH_CAMPAIGN_FAILURE = 4,
    SPEECH_CAMPAIGN_END = 5,
    SPEECH_SINGLE = 6,
    SPEECH_TRAINING = 10,
};

struct brief_command {
    int32_t code, a, b, c, d;
    // Prose: the text (b its offset in the subtitles); TRACK: the name, empty when none.
    std::string text;
};
extern brief_command brief_commands[BRIEF_COMMANDS];
extern int32_t brief_count;    // entries in use
extern int32_t brief_current;  // may be -1
extern int32_t brief_playing;
extern int32_t brief_track_count;
// What the subtitles box shows: every piece of prose, each on its own line.
extern std::string brief_subtitles;
// The mission number the speech files are named by: a campaign mission's own number, otherwise
// the line of the mission list counted from 1.
extern int32_t brief_speech_number;

// The Map Screen's objects of the briefing, built by brief_build_controls.
extern ui_object* brief_nav_buttons[4];  // "<<", "<", ">", ">>"
extern ui_object* brief_title_button;    // "Briefing", or "Debrief ..." after a flight
extern ui_object* brief_takeoff_button;
extern ui_object* subtitles_box;
extern ui_object* subtitles_title;
extern ui_object* subtitles_text;
extern ui_object* subtitles_minmax;
extern ui_object* subtitles_scrollbar;
// The planner's title and description of the open mission, top left of the map.
extern ui_object* planner_title_text;
extern ui_object* planner_description_text;

// Builds the briefing controls, the subtitles box and the planner's title and description
// texts as children of the Map Screen, at their place in its building order.
void brief_build_controls(ui_object* map);

void brief_run(const char* text);
// The title button's text: "Briefing", or the debriefing's verdict.
void brief_set_title(const char* title);
// The planner's title and description of the open mission (null: empty).
void planner_texts_set(const char* title, const char* description);
void brief_reset();
void brief_load_text(const char* text);
void brief_append_text(const std::string& prose);
void brief_parse_command(const char* directive);
// Subtitles box at its small (50) or large (210) height, its bottom edge kept at y 478.
void brief_subtitles_size(int32_t height);
// Puts the debrief or briefing text into the subtitles box, shown from its first line.
void brief_set_subtitles(const char* text);

// "speech\" + name + ".raw" for a speech kind, in one static buffer.
const char* brief_speech_name(int32_t kind);
// 1 when the speech stream was started.
int32_t brief_speech_play(int32_t kind);
// The speech kind of a mission briefing in the running game flow (0 in other flows).
int32_t brief_mission_speech_kind();
void brief_stream_poll();
// Stops a briefing speech stream (music and jingles play on).
void brief_speech_stop();
// Starts the menu music again when nothing plays.
void brief_resume_menu_music();

// Handlers of the Map Screen's briefing objects.
void brief_start_clicked(ui_object* o, event* ev);
void brief_back_clicked(ui_object* o, event* ev);
void brief_forward_clicked(ui_object* o, event* ev);
void brief_end_clicked(ui_object* o, event* ev);
void brief_title_clicked(ui_object* o, event* ev);
void brief_takeoff_clicked(ui_object* o, event* ev);
void brief_minmax_clicked(ui_object* o, event* ev);
void brief_scrollbar_moved(ui_object* o, event* ev);
