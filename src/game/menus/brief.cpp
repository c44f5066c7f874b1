// The briefing on the Map Screen: the text's prose and directives, the navigation between its
// tracks, Takeoff, and the spoken briefings streamed from "speech\".
#include "game/menus/brief.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/menus/debrief.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/maps.h"
#include "game/menus/netscreens.h"
#include "game/netplay/netplay.h"
#include "game/menus/takeoff.h"
#include "game/mission/dbrecord.h"
#include "game/mission/logbook.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

brief_command brief_commands[BRIEF_COMMANDS];
int32_t brief_count = 0;
// Becomes -1 when Back finds no earlier track, or when Back, Forward or End is used on an empty
// table, so code that indexes with it has to check.
int32_t brief_current = 0;
int32_t brief_playing = 0;
int32_t brief_track_count = 0;
// All the prose in one string, with a newline after each piece; field b of a prose entry is an
// offset into it.
std::string brief_subtitles;
int32_t brief_speech_number = 0;

ui_object* brief_nav_buttons[4] = {};
ui_object* brief_title_button = nullptr;
ui_object* brief_takeoff_button = nullptr;
ui_object* subtitles_box = nullptr;
ui_object* subtitles_title = nullptr;
ui_object* subtitles_text = nullptr;
ui_object* subtitles_minmax = nullptr;
ui_object* subtitles_scrollbar = nullptr;
ui_object* planner_title_text = nullptr;
ui_object* planner_description_text = nullptr;

namespace {

constexpr int32_t SUBTITLES_SMALL = 50, SUBTITLES_LARGE = 210, SUBTITLES_BOTTOM = 478;

bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

void show_subtitles(int32_t on) {
    if (subtitles_box) ui_set_visible(subtitles_box, on);
}

void tool_box_and_subtitles(int32_t subtitles) {
    map_tool_box_show(0);
    show_subtitles(subtitles);
}

// Shows the prose of the current entry's part of the briefing: the first prose at or after it.
void show_current() {
    if (!subtitles_text) return;
    // Starts from 0 when Back has left -1. If no prose follows, the subtitles stay where they are.
    for (int32_t i = std::max(brief_current, 0); i < brief_count; i++)
        if (brief_commands[i].code == BRIEF_PROSE) {
            ui_text_scroll_to(subtitles_text, brief_commands[i].b);
            if (subtitles_scrollbar)
                ui_set_value(subtitles_scrollbar, subtitles_text->first_line,
                             subtitles_scrollbar->page);
            return;
        }
}

// Each navigation button starts from the planner's plain map.
void navigation_start() {
    map_tool_boxes_hide();
    debrief_question_box_show(0);
    map_tool_reset();
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

const char* skip_blanks(const char* p) {
    while (*p && is_blank(*p)) p++;
    return p;
}

// A decimal number, bounded; 0 when none follows.
int32_t number_after(const char* p) {
    p = skip_blanks(p);
    // The clamp comes before the narrowing, so a huge number ends at 1000000 and doesn't wrap.
    long v = std::strtol(p, nullptr, 10);
    return static_cast<int32_t>(std::clamp(v, -1000000L, 1000000L));
}

bool add_entry(const brief_command& c) {
    if (brief_count >= BRIEF_COMMANDS) return false;
    brief_commands[brief_count++] = c;
    return true;
}

// Only the text is raised to upper case, so word has to be given in capitals. A text that ends
// early fails at its terminating zero. This is a prefix test: "TRACKS" also begins with "TRACK".
bool begins_with(const char* text, const char* word) {
    for (; *word; word++, text++)
        if (std::toupper(static_cast<unsigned char>(*text)) != *word) return false;
    return true;
}

ui_object* text_object(ui_object* parent, const char* name, ui_attrs attrs) {
    ui_object* o = ui_object_create(UI_TEXT, parent, name, attrs);
    ui_set_attr(o, {{A_FONT, {&front_menu_font}}, {A_TEXT_OPTION, {1}}, {A_PICKABLE, {0}}});
    return o;
}

ui_object* push(ui_object* parent, const char* name, const char* label, int32_t x, int32_t y,
                int32_t w, int32_t h, ui_handler_fn fn) {
    return ui_object_create(UI_PUSH_BUTTON, parent, name,
                            {{A_RECT, {x, y, x + w - 1, y + h - 1}},
                             {A_TEXT, {label}},
                             {A_FONT, {&front_menu_font}},
                             {A_POPUP, {0}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {fn}}});
}

}  // namespace

// Leaves brief_playing and brief_speech_number alone; brief_run sets the first after loading.
void brief_reset() {
    for (brief_command& c : brief_commands) c = brief_command{};
    brief_count = 0;
    brief_current = 0;
    brief_track_count = 0;
    brief_subtitles.clear();
    if (subtitles_text) ui_set_text(subtitles_text, "");
}

// Trims blanks at both ends. Prose of blanks only, such as the line break between two directives,
// adds neither an entry nor an empty subtitle line.
void brief_append_text(const std::string& prose) {
    size_t first = 0, last = prose.size();
    while (first < last && is_blank(prose[first])) first++;
    while (last > first && is_blank(prose[last - 1])) last--;
    if (first == last) return;
    std::string cut = prose.substr(first, last - first);
    // A full table keeps no more entries, but the prose still reads in the subtitles.
    brief_command c{BRIEF_PROSE, 0, static_cast<int32_t>(brief_subtitles.size()), 0, 0, cut};
    add_entry(c);
    // The entry's offset was taken before this append: after a first piece "Hello" at 0, the next
    // one starts at 6.
    brief_subtitles += cut;
    brief_subtitles += '\n';
}

void brief_parse_command(const char* directive) {
    // The order must follow the BRIEF_ codes from BRIEF_TRACK on, since the code is computed from
    // the index, and the 12 in the loop must match the length. No word here begins another, so the
    // first match is the only one.
    static const char* const words[] = {"TRACK", "SPEECH", "SYNC", "RESYNC", "ZOOM", "FIT",
                                        "FLY",   "ROTATE", "KEY",  "NO3D",   "PAY",  "NOPAY"};
    int32_t code = 0;
    const char* rest = directive;
    for (int32_t i = 0; i < 12 && !code; i++)
        if (begins_with(directive, words[i])) {
            code = BRIEF_TRACK + i;
            rest = directive + std::strlen(words[i]);
        }
    if (!code) {
        fatal_error("Add Unknown Briefing Command %s", __FILE__, __LINE__, directive);
        return;
    }
    brief_command c{code, 0, 0, 0, 0, {}};
    switch (code) {
        case BRIEF_TRACK:
            c.text = skip_blanks(rest);
            brief_track_count++;
            break;
        case BRIEF_SPEECH:
        case BRIEF_SYNC:
            c.a = number_after(rest);
            break;
        // "FLY AB" stores the positions of waypoints A and B as they are now, so the waypoints
        // have to be in place before the text is loaded, and later moves don't reach the entry. If
        // either letter is missing or unknown, the directive is dropped without an entry.
        case BRIEF_FLY: {
            const char* p = skip_blanks(rest);
            waypoint* from = p[0] ? waypoint_find_letter(static_cast<uint8_t>(p[0])) : nullptr;
            waypoint* to =
                p[0] && p[1] ? waypoint_find_letter(static_cast<uint8_t>(p[1])) : nullptr;
            if (!from || !to) return;
            c.a = from->x;
            c.b = from->y;
            c.c = to->x;
            c.d = to->y;
            break;
        }
        case BRIEF_ROTATE: {
            const char* p = skip_blanks(rest);
            waypoint* w = p[0] ? waypoint_find_letter(static_cast<uint8_t>(p[0])) : nullptr;
            if (!w) return;
            c.a = w->x;
            c.b = w->y;
            break;
        }
        // Only the first letter of each of up to three words counts. "KEY E S +" gives a = 2, b =
        // 2 and c = 1. The first two fields count from 1, leaving 0 for a missing or unknown word;
        // the third counts from 0, so "-" and a missing word read alike.
        case BRIEF_KEY: {
            static const char* const letters[3] = {"AE", "ASE", "-+"};
            int32_t* fields[3] = {&c.a, &c.b, &c.c};
            const char* p = rest;
            for (int32_t word = 0; word < 3; word++) {
                p = skip_blanks(p);
                if (!*p) break;
                char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
                const char* at = std::strchr(letters[word], ch);
                if (ch && at) *fields[word] = word == 2 ? static_cast<int32_t>(at - letters[2])
                                                        : static_cast<int32_t>(at - letters[word]) + 1;
                while (*p && !is_blank(*p)) p++;
            }
            break;
        }
        // The other directives are stored as a bare code; anything written after the word is
        // ignored.
        default:
            break;
    }
    add_entry(c);
}

// Splits the text at braces and adds to the table in reading order. It doesn't clear the table, so
// brief_run calls brief_reset first. "Go {SPEECH 3} now" becomes prose "Go", a speech entry with a
// = 3 and prose "now".
void brief_load_text(const char* text) {
    if (!text) return;
    std::string prose;
    const char* p = text;
    while (*p) {
        if (*p != '{') {
            prose += *p++;
            continue;
        }
        // The prose before the brace goes in first, or it would land behind the directive.
        brief_append_text(prose);
        prose.clear();
        p++;
        // A directive longer than the buffer is cut; scanning goes on after its brace.
        char directive[BRIEF_DIRECTIVE_MAX + 1];
        size_t n = 0;
        for (; *p && *p != '}'; p++)
            if (n < BRIEF_DIRECTIVE_MAX) directive[n++] = *p;
        directive[n] = 0;
        // Without a closing brace the rest of the text was the directive, and p stays on the
        // terminating zero so that the outer loop ends.
        if (*p == '}') p++;
        brief_parse_command(directive);
    }
    brief_append_text(prose);
    if (subtitles_text) {
        ui_set_text(subtitles_text, brief_subtitles.c_str());
        ui_set_attr(subtitles_text, {{A_FIRST_LINE, {0}}, {A_SCROLL_BAR, {subtitles_scrollbar}}});
    }
}

void brief_set_title(const char* title) {
    if (!brief_title_button) return;
    ui_set_text(brief_title_button, title);
    // A verdict longer than the button widens it leftwards, so that it reads whole.
    font_select(&front_menu_font);
    // A title 100 wide gives 112, while one up to 70 keeps the usual 82. The right edge stays in
    // place.
    int32_t width = std::max(82, font_string_width(title) + 12);
    int32_t right = ui_rel_x2(brief_title_button);
    ui_set_rect(brief_title_button, right - width, 0, right, 18);
}

// With a text, loads it and opens the briefing at its first entry; with null, hides the navigation
// buttons and the subtitles and puts the box back to its small size.
void brief_run(const char* text) {
    brief_set_title("Briefing");
    map_tool_boxes_hide();
    debrief_question_box_show(0);
    map_tool_reset();
    debrief_reset();
    if (text) {
        brief_reset();
        brief_load_text(text);
        brief_current = 0;
        brief_playing = 1;
        map_tool_box_show(0);
        show_subtitles(1);
        for (ui_object* b : brief_nav_buttons)
            if (b) ui_set_visible(b, 1);
    } else {
        for (ui_object* b : brief_nav_buttons)
            if (b) ui_set_visible(b, 0);
        show_subtitles(0);
        brief_subtitles_size(SUBTITLES_SMALL);
    }
    if (brief_title_button) ui_set_visible(brief_title_button, 1);
    // Player 2 of a linked game waits for player 1's Takeoff.
    if (brief_takeoff_button) ui_set_visible(brief_takeoff_button, !links_player_two());
    // This call has the last word on the tool box, whatever the branch above did.
    map_tool_box_show(game_mode == 0 && mission_planner_option);
}

void planner_texts_set(const char* title, const char* description) {
    if (!planner_title_text) return;
    ui_set_text(planner_title_text, title ? title : "");
    ui_set_text(planner_description_text, description ? description : "");
    ui_set_attr(planner_description_text, {{A_FIRST_LINE, {0}}});
}

void brief_subtitles_size(int32_t height) {
    if (!subtitles_box) return;
    // The bottom edge stays at 478 and the box grows upwards: height 50 puts the top at 428,
    // height 210 at 268. The text and slider get 20 less than the box, as they start below its
    // title row.
    ui_set_rect(subtitles_box, 70, SUBTITLES_BOTTOM - height, 70 + 500, SUBTITLES_BOTTOM);
    ui_set_attr(subtitles_text, {{A_SIZE, {470, height - 20}}});
    ui_set_attr(subtitles_scrollbar, {{A_SIZE, {12, height - 20}}});
    ui_set_attr(subtitles_text, {{A_SCROLL_BAR, {subtitles_scrollbar}}});
}

void brief_set_subtitles(const char* text) {
    if (!subtitles_text) return;
    // Replaces what is shown but not brief_subtitles, so the offsets in prose entries don't refer
    // to the text on screen until a briefing is loaded again.
    ui_set_text(subtitles_text, text);
    ui_set_attr(subtitles_text, {{A_FIRST_LINE, {0}}, {A_SCROLL_BAR, {subtitles_scrollbar}}});
}

// Builds the path in one static buffer, so the result holds only until the next call.
const char* brief_speech_name(int32_t kind) {
    static char path[64];
    static const char* const words[3] = {"isral", "korea", "cypus"};
    if (kind < 1 || kind > 10) {
        fatal_error("speech ??", __FILE__, __LINE__);
        path[0] = 0;
        return path;
    }
    int32_t level = log_current ? log_campaign_level(log_current) : 0;
    int32_t number = brief_speech_number;
    char name[32] = "";
    // Training names don't depend on the zone, so they are made before the zone test: number 4
    // gives "usat04".
    if (kind == SPEECH_TRAINING) {
        std::snprintf(name, sizeof name, "usat%02d", number);
    } else if (war_zone >= 1 && war_zone <= 3) {
        const char* w = words[war_zone - 1];
        switch (kind) {
            case 1: std::snprintf(name, sizeof name, "%sl%02d", w, level); break;
            case 2: std::snprintf(name, sizeof name, "%sl00", w); break;
            case 3: std::snprintf(name, sizeof name, "%sc%02d", w, number); break;
            // Numbered one ahead of the level: zone 2 at level 2 gives "koread03".
            case 4: std::snprintf(name, sizeof name, "%sd%02d", w, level + 1); break;
            case 5: std::snprintf(name, sizeof name, "%se%02d", w, level); break;
            default: {
                static const char letters[] = "sopf";
                // kind - 6 picks the letter, so the string has to follow the order of the kinds
                // from 6 on: kind 7 in zone 1 with number 5 gives "isralo05".
                std::snprintf(name, sizeof name, "%s%c%02d", w, letters[kind - 6], number);
            }
        }
    }
    std::snprintf(path, sizeof path, "speech\\%s.raw", name);
    return path;
}

// Returns 1 only after starting the stream; with speech turned off or the file missing, the music
// is left alone. Speech goes through the music player, which is why brief_stream_poll and
// brief_speech_stop look at the music state.
int32_t brief_speech_play(int32_t kind) {
    if (!sound_speech) return 0;
    const char* name = brief_speech_name(kind);
    if (!file_exists(name)) return 0;
    music_start(name, 1, speech_sample_rate, 0, 0);
    return 1;
}

// 0 means the current flow has no mission speech, and brief_title_clicked then plays nothing.
int32_t brief_mission_speech_kind() {
    switch (game_flow) {
        case FLOW_SINGLE: return SPEECH_SINGLE;
        case FLOW_TRAINING: return SPEECH_TRAINING;
        case FLOW_CAMPAIGN: return SPEECH_CAMPAIGN_MISSION;
        default: return 0;
    }
}

// Has to be called repeatedly while a speech plays, as a call adds at most one chunk. The jingles,
// compared without regard to case, are left alone.
void brief_stream_poll() {
    static const char* const jingles[] = {
        "sound\\theme.raw", "sound\\greek.raw",   "sound\\china.raw",    "sound\\syria.raw",
        "sound\\death.raw", "sound\\success.raw", "sound\\outstand.raw", "sound\\fail.raw"};
    if (!sound_speech || !music_file) return;
    for (const char* j : jingles)
        if (strcasecmp(music_current.name, j) == 0) return;
    // The free space has to be current before the test; a chunk goes in only when a whole one
    // fits.
    music_update_space();
    if (music_free_space >= MUSIC_CHUNK) music_fill_chunk();
}

void brief_resume_menu_music() {
    if (!music_is_playing()) music_resume();
}

void brief_start_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    navigation_start();
    brief_current = 0;
    brief_playing = 1;
    tool_box_and_subtitles(1);
    show_current();
}

// Goes to the track before the one the current entry belongs to. With tracks at 0 and 2 and prose
// at 1 and 3, a current entry of 3 first finds its own track 2 and then 0. From 1 it finds 0 and
// then nothing, so brief_current becomes -1 and brief_playing 0.
void brief_back_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    navigation_start();
    int32_t i = std::min(brief_current, brief_count - 1);
    while (i >= 0 && brief_commands[i].code != BRIEF_TRACK) i--;
    if (i >= 0) {
        i--;
        while (i >= 0 && brief_commands[i].code != BRIEF_TRACK) i--;
    }
    brief_current = i;
    brief_playing = i >= 0;
    tool_box_and_subtitles(1);
    show_current();
}

void brief_forward_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    navigation_start();
    // The next track after the current entry: standing on a track, ">" goes on to the next.
    int32_t i = std::max(brief_current + 1, 0);
    while (i < brief_count - 1 && brief_commands[i].code != BRIEF_TRACK) i++;
    // With no later track the last entry becomes current; an empty table gives -1.
    brief_current = std::min(i, brief_count - 1);
    brief_playing = 1;
    tool_box_and_subtitles(1);
    show_current();
}

// Goes to the last entry and, unlike the other three navigation buttons, hides the subtitles.
void brief_end_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    navigation_start();
    brief_current = brief_count - 1;
    brief_playing = 1;
    tool_box_and_subtitles(0);
}

void brief_title_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    if (subtitles_box && ui_is_displayed(subtitles_box)) {
        show_subtitles(0);
        return;
    }
    const char* title = brief_title_button ? ui_get_text(brief_title_button) : nullptr;
    // The button can also carry a verdict set through brief_set_title, and then no speech is
    // started. Music that is already playing isn't interrupted either.
    if (title && std::strcmp(title, "Briefing") == 0 && !music_is_playing())
        if (int32_t kind = brief_mission_speech_kind()) brief_speech_play(kind);
    show_subtitles(1);
}

void brief_takeoff_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    // Relayed before the flag test, so the event goes out even if a flight is already running
    // here; the test then keeps a further click from starting another thread.
    links_relay_event(18, ev);
    if (flight_run_flag) return;
    takeoff_start_thread();
    // The flight locks thread switching as soon as it runs; meanwhile this thread stays out.
    if (thread_current() >= 0) thread_sleep(200);
}

void brief_minmax_clicked(ui_object*, event* ev) {
    if (!selected(ev) || !subtitles_box) return;
    // The box's present height decides, so no separate flag has to be kept in step.
    brief_subtitles_size(ui_height(subtitles_box) <= SUBTITLES_SMALL ? SUBTITLES_LARGE
                                                                      : SUBTITLES_SMALL);
}

void brief_scrollbar_moved(ui_object* o, event* ev) {
    if (ev->type != EV_SCROLL || !subtitles_text) return;
    ui_set_attr(subtitles_text, {{A_FIRST_LINE, {ui_get_value(o)}}});
}

void brief_build_controls(ui_object* map) {
    int32_t w = ui_width(map) > 0 ? ui_width(map) : 640;
    static const char* const names[4] = {"Briefing Start", "Briefing Back", "Briefing Forward",
                                         "Briefing End"};
    static const char* const labels[4] = {"<<", "<", ">", ">>"};
    static const ui_handler_fn handlers[4] = {brief_start_clicked, brief_back_clicked,
                                              brief_forward_clicked, brief_end_clicked};
    // names, labels and handlers share this index and have to stay in the same order. Buttons are
    // 50 wide, one every 52, so they start at 217, 269, 321 and 373.
    for (int32_t i = 0; i < 4; i++) {
        brief_nav_buttons[i] = push(map, names[i], labels[i], 217 + 52 * i, 459, 50, 20,
                                    handlers[i]);
        ui_set_visible(brief_nav_buttons[i], 0);
    }
    brief_title_button = push(map, "Briefing", "Briefing", w - 82, 0, 82, 18, brief_title_clicked);
    brief_takeoff_button =
        push(map, "Briefing Takeoff", "Takeoff", w - 82, 20, 82, 18, brief_takeoff_clicked);
    ui_set_visible(brief_title_button, 0);
    ui_set_visible(brief_takeoff_button, 0);

    subtitles_box = ui_object_create(UI_WINDOW, map, "Subtitles Box",
                                     {{A_POS, {70, 400}}, {A_SIZE, {500, 50}}, {A_VISIBLE, {0}}});
    subtitles_title = text_object(subtitles_box, "Subtitles Title",
                                  {{A_POS, {6, 1}}, {A_SIZE, {300, 16}}});
    ui_set_text(subtitles_title, "Briefing Subtitles");
    subtitles_minmax = push(subtitles_box, "Subtitles Min/Max", "Min/Max", 430, 1, 66, 16,
                            brief_minmax_clicked);
    subtitles_text = text_object(subtitles_box, "Subtitles Text",
                                 {{A_POS, {6, 18}}, {A_SIZE, {470, 30}}, {A_WRAP, {1}},
                                  {A_FIRST_LINE, {0}}});
    subtitles_scrollbar = ui_object_create(UI_VSLIDER, subtitles_box, "Subtitles Scrollbar",
                                           {{A_POS, {482, 18}},
                                            {A_SIZE, {12, 30}},
                                            {A_MASK_ONLY, {EV_SCROLL}},
                                            {A_HANDLER, {brief_scrollbar_moved}}});
    ui_set_attr(subtitles_text, {{A_SCROLL_BAR, {subtitles_scrollbar}}});

    // Left of the "Briefing" and "Takeoff" buttons; the planner's met and point-data boxes,
    // which open at the map's top left, cover the description while they are shown.
    planner_title_text = text_object(map, "Planner Title Text",
                                     {{A_RECT, {10, 2, w - 92, 18}}});
    planner_description_text =
        text_object(map, "Planner Description Text",
                    {{A_RECT, {10, 22, 330, 190}}, {A_WRAP, {1}}, {A_FIRST_LINE, {0}}});
}

void brief_speech_stop() {
    // Compares the 7 characters of the folder prefix that brief_speech_name puts before the name,
    // so other music goes on.
    if (music_file && strncasecmp(music_current.name, "speech\\", 7) == 0) music_stop();
}
