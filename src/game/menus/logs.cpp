// The log screen: the pilots of the current user with the chosen one's career, call sign and
// medals; creating, deleting and naming pilots.
#include "game/menus/logs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/menus/campaign.h"
#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/objects.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/picture.h"
#include "library/os/file.h"
#include "library/ui/ui.h"

// Builds the pilot log screen and turns its clicks and keys into changes of the stored logs.
// log_current is the pilot that the whole screen refers to: the list and the create button choose
// it, the call sign and name handlers change and save it, and log_screen_refresh rebuilds the
// texts, selections and medals from it. One text field serves for naming both pilots and users,
// with renaming_user deciding which. While a campaign waits for a new pilot, the screen takes over
// the Back button through the shared back hook. logscrn_create must run first, as the handlers use
// its objects without testing them for null.
const char* const callsign_words[21] = {
    "",        "Ace",      "Bullet",  "Cougar", "Dagger", "Elvis",   "Ghost",
    "Iceman",  "Joker",    "Killer",  "Lazer",  "Mad Dog", "Maverick", "New One",
    "Rebel",   "Seal",     "Shooter", "T-bone", "Trigger", "Viper",   "Wizard"};

ui_object* log_screen = nullptr;
ui_object* log_error_box = nullptr;
ui_object* log_error_text = nullptr;
ui_object* log_entries = nullptr;
ui_object* log_callsign_columns[2] = {};
ui_object* log_rename_box = nullptr;
ui_object* log_rename_title = nullptr;
ui_object* log_rename_text = nullptr;
ui_object* log_detail_headings = nullptr;
ui_object* log_detail_details = nullptr;
ui_object* log_scroll_buttons[2] = {};
ui_object* log_create_button = nullptr;
ui_object* log_delete_button = nullptr;
ui_object* log_rename_button = nullptr;
ui_object* log_medal_sprites[3] = {};

namespace {

constexpr int32_t VISIBLE_LINES = 8;
constexpr int32_t SCROLL_MAX = 24;
constexpr int32_t MEDAL_W = 32, MEDAL_H = 39;

// Kept for the whole run, because each sprite in medal_images points into this storage.
uint8_t medal_pixels[3][MEDAL_W * MEDAL_H];
sprite medal_images[3];
// What Enter in the rename window names: the current pilot, or the current user.
bool renaming_user = false;

bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

int32_t line_height() {
    return front_menu_font.height_m1 + 1;
}

int32_t log_count() {
    int32_t n = 0;
    for (pilot_log* l = log_first(); l; l = log_next(l)) n++;
    return n;
}

// Gives null for a negative index or one past the last log; list_clicked and scroll_down rely on
// that to recognise an empty line.
pilot_log* log_at(int32_t index) {
    if (index < 0) return nullptr;
    pilot_log* l = log_first();
    for (int32_t i = 0; l && i < index; i++) l = log_next(l);
    return l;
}

int32_t scroll_position() {
    return log_entries->first_line;
}

void set_scroll(int32_t n) {
    ui_set_attr(log_entries, {{A_FIRST_LINE, {n}}});
}

// Key focus is released only if the name field holds it, so another object's focus is left alone.
void hide_editing() {
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
    if (ui_key_focus == log_rename_text) ui_key_focus = nullptr;
    ui_set_visible(log_rename_box, 0);
}

// The error box and the rename box occupy the same rectangle, so editing is closed before the
// message appears.
void show_error(const char* message) {
    hide_editing();
    ui_set_visible(log_error_box, 1);
    ui_set_text(log_error_text, message);
}

void open_rename(const char* title, const char* text) {
    ui_set_visible(log_error_box, 0);
    ui_set_visible(log_rename_box, 1);
    ui_set_text(log_rename_title, title);
    ui_set_text(log_rename_text, text);
    ui_key_focus = log_rename_text;
    // Runs between setting the text and placing the caret, so that the caret is placed by the new
    // text's layout.
    ui_flush_layout();
    ui_set_caret_after(log_rename_text);
}

// Moves on only while the bottom line in view holds a log. With eight logs the list can go from 0
// to 1, which brings one empty line into view, and no further.
void scroll_down() {
    if (scroll_position() < SCROLL_MAX && log_at(scroll_position() + VISIBLE_LINES - 1))
        set_scroll(scroll_position() + 1);
}

void scroll_clicked(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    if (o == log_scroll_buttons[0]) {
        if (scroll_position() > 0) set_scroll(scroll_position() - 1);
    } else {
        scroll_down();
    }
}

void create_log() {
    // With every log file in use, the request is dropped without a message.
    if (log_count() >= LOG_FILES) return;
    pilot_log* log = log_new();
    int32_t position = log_count();  // the new log is the last
    for (int32_t steps = 0; position - scroll_position() > 7; steps++) {
        if (steps >= 100) {
            fatal_error("Boing! Infinite loop.", __FILE__, __LINE__);
            return;
        }
        scroll_down();
    }
    log_set_rank(log, 2);
    log_set_status(log, STATUS_ACTIVE);
    log_set_campaign_level(log, 3);
    // Entry 12 of callsign_words, Maverick, is also what log_screen_refresh falls back on for a
    // call sign out of range.
    log_set_callsign(log, 12);
    // Made current before the name field opens, because Enter in that field names the current
    // pilot.
    log_set_current(log);
    renaming_user = false;
    open_rename("Name Log", log_name(log) ? log_name(log) : "");
    // Saved at once under the starting name, so leaving the name field with Escape still keeps the
    // pilot.
    log_save(log);
    // The refresh hides the error box but not the rename box, so the field opened above stays up.
    log_screen_refresh();
}

void list_clicked(ui_object* o, event* ev) {
    if (!ui_left_press(ev)) return;
    int32_t line = ui_local_y(o, ev->c) / line_height() + scroll_position();
    if (line < 0 || line >= LOG_LIST_LINES) return;
    ui_set_selected_line(o, line);
    if (pilot_log* log = log_at(line)) {
        log_set_current(log);
        // Closes a name field still open for the previous pilot; otherwise Enter would give the
        // typed name to the one just chosen.
        hide_editing();
        log_screen_refresh();
    } else if (line < 29) {
        // A click on an empty line makes a new pilot, who joins at the end of the logs and not at
        // the line clicked. Empty lines from 29 on do nothing.
        create_log();
    }
}

void callsign_clicked(ui_object* o, event* ev) {
    if (!ui_left_press(ev) || !log_current) return;
    int32_t line = ui_local_y(o, ev->c) / line_height() + o->first_line;
    if (line < 0 || line >= 10) return;
    int column = o == log_callsign_columns[1] ? 1 : 0;
    ui_set_selected_line(o, line);
    // The two columns act as one choice, so the other column's mark is removed; -1 means no line.
    ui_set_selected_line(log_callsign_columns[1 - column], -1);
    log_set_callsign(log_current, line + 1 + 10 * column);
    log_save(log_current);
}

void name_key(ui_object* o, event* ev) {
    if (ev->type != EV_KEY || (ev->a & 0x80)) return;
    int32_t ch = ev->b;
    // The text object itself holds the unfinished name, so each key reads it, edits the copy and
    // writes it back.
    std::string text = ui_get_text(o) ? ui_get_text(o) : "";
    if (ch == 0) return;
    // Character codes are ASCII: 8 is Backspace, 10 and 13 are Enter, and 27 is Escape, which
    // closes the field without storing the text.
    if (ch == 8) {
        if (!text.empty()) text.pop_back();
    } else if (ch == 10 || ch == 13) {
        hide_editing();
        if (renaming_user) {
            // The precision caps the name at LOG_USER_NAME_MAX, and snprintf ends it with a zero
            // within the array.
            std::snprintf(log_user_names[log_user], sizeof log_user_names[log_user], "%.*s",
                          static_cast<int>(LOG_USER_NAME_MAX), text.c_str());
            log_save_all();
        } else if (log_current) {
            // An empty entry is replaced, so Enter cannot leave a pilot without a name.
            log_set_name(log_current, text.empty() ? "de Fault" : text.c_str());
            log_save(log_current);
            log_set_current(log_current);
        }
        log_screen_refresh();
        return;
    } else if (ch == 27) {
        hide_editing();
        return;
    } else if (ch >= 32 && ch <= 126 && static_cast<int32_t>(text.size()) < LOG_NAME_EDIT_MAX) {
        // Printable characters only: a name never holds a control character.
        text += static_cast<char>(ch);
    }
    // Also reached by characters that were not accepted, in which case the text is written back
    // unchanged.
    ui_set_text(o, text.c_str());
    ui_set_caret_after(o);
}

// Serves as the back hook, so its result goes to menu_back. Zero keeps the log screen up after an
// error, and is also returned when log_select_clicked has already left the screen.
int32_t handover_back() {
    return log_select_clicked();
}

void screen_display(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    if (ev->a) {
        log_screen_refresh();
        // Puts the campaign aside for the pilot who is current on arrival; log_select_clicked can
        // restore it to whoever is current by then.
        if (log_current) log_campaign_stash(log_current);
        hide_editing();
        // A lost pilot's campaign waits for the next pilot: Back hands it over.
        if (campaign_handover && game_flow == FLOW_CAMPAIGN) gameflow_set_back_hook(handover_back);
    } else {
        // Removes only this screen's own hook, so one that another screen has set stays in place.
        if (back_hook == handover_back) gameflow_set_back_hook(nullptr);
        log_save_all();
    }
}

// The common base for labels and lists. It makes objects that cannot be picked, with no line
// selected; list switches picking on and adds a click handler.
ui_object* text(ui_object* parent, const char* name, int32_t x, int32_t y, int32_t w, int32_t h,
                const char* initial) {
    ui_object* o = ui_object_create(UI_TEXT, parent, name,
                                    {{A_POS, {x, y}},
                                     {A_SIZE, {w, h}},
                                     {A_FONT, {&front_menu_font}},
                                     {A_TEXT_OPTION, {1}},
                                     {A_FIRST_LINE, {0}},
                                     {A_SELECTED_LINE, {-1}},
                                     {A_PICKABLE, {0}}});
    ui_set_text(o, initial);
    return o;
}

ui_object* list(const char* name, int32_t x, int32_t y, int32_t w, int32_t h, const char* initial,
                ui_handler_fn fn) {
    ui_object* o = text(log_screen, name, x, y, w, h, initial);
    ui_set_attr(o, {{A_PICKABLE, {1}},
                    {A_OPTION4, {1}},
                    {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                    {A_HANDLER, {fn}}});
    return o;
}

void medals_load() {
    static const char* const files[3] = {"menuscrn\\honor.bbm", "menuscrn\\fcross.bbm",
                                         "menuscrn\\bstar.bbm"};
    uint8_t palette[768];
    for (int i = 0; i < 3; i++) {
        // Cleared first, so a missing picture file leaves a blank medal and the sprite still has
        // valid pixels to point at.
        std::memset(medal_pixels[i], 0, sizeof medal_pixels[i]);
        if (file_exists(files[i]))
            load_picture_into(files[i], medal_pixels[i], MEDAL_W, MEDAL_H, 0, palette);
        medal_images[i] = {MEDAL_W, MEDAL_H, 0, 0, medal_pixels[i]};
    }
}

std::string clock_text(int32_t ticks) {
    // There are 200 ticks to a second, and negative times count as zero. 740000 ticks are 3700
    // seconds, shown as 01:01:40. Hours are not wrapped at 24.
    int32_t s = ticks > 0 ? ticks / 200 : 0;
    char t[32];
    std::snprintf(t, sizeof t, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return t;
}

}  // namespace

const char* log_details_text(pilot_log* log) {
    // Static so that the returned pointer outlives the call; the next call overwrites the text, so
    // a caller must not hold on to it.
    static std::string s;
    static const char* const zones[4] = {nullptr, "Israel", "Korea", "Cyprus"};
    char campaign[32] = "No Campaign";
    // A zone outside 1 to 3 leaves the text at No Campaign and keeps the null first entry of zones
    // from being printed.
    int32_t zone = log_campaign_zone(log);
    if (zone >= 1 && zone <= 3)
        std::snprintf(campaign, sizeof campaign, "%s level %d", zones[zone],
                      log_campaign_level(log));
    std::string won;
    // Lists the later zones first; with all three won the line reads Cyprus, Korea, Israel.
    for (int32_t z : {3, 2, 1})
        if (log_get_award(log, z)) won += (won.empty() ? "" : ", ") + std::string(zones[z]);
    // The thirteen lines built here must keep the order of the headings set in log_screen_refresh,
    // as the two texts stand side by side. A pilot with no campaign won still gets an empty line,
    // which keeps the lines below it level with their headings.
    s = std::string(log_status_name(log)) + "\n" + clock_text(log_total_time(log)) + "\n" +
        clock_text(log_combat_time(log)) + "\n";
    for (int32_t v : {log_missions(log), log_outstanding(log), log_successes(log),
                      log_failures(log)})
        s += std::to_string(v) + "\n";
    s += std::string(campaign) + "\n" + won + "\n";
    for (int32_t v : {log_air_kills(log), log_ground_kills(log), log_friendly_kills(log),
                      log_aircraft_lost(log)})
        s += std::to_string(v) + "\n";
    // Drops the newline after the last value; the text is never empty at this point.
    s.pop_back();
    return s.c_str();
}

// Rebuilds the whole screen from the logs, so it is called after each change of the list or of the
// current pilot. It also hides the error box, so a message has to be shown after it, not before.
void log_screen_refresh() {
    std::string first, second;
    for (int32_t n = 1; n <= 10; n++) {
        // Entry 0 of callsign_words is not a choice, so the first column shows entries 1 to 10 and
        // the second 11 to 20.
        first += std::string(n > 1 ? "\n" : "") + callsign_words[n];
        second += std::string(n > 1 ? "\n" : "") + callsign_words[n + 10];
    }
    ui_set_text(log_callsign_columns[0], first.c_str());
    ui_set_text(log_callsign_columns[1], second.c_str());
    ui_set_visible(log_error_box, 0);
    for (ui_object* o : {log_callsign_columns[0], log_callsign_columns[1], log_entries})
        ui_set_selected_line(o, -1);
    // Rank and medals first, so that what the log earned shows at once.
    if (log_current) log_update_career(log_current);
    std::string lines;
    // current_line stays at -1 when the current pilot is not among the lines listed, and then no
    // line is marked.
    int32_t n = 0, current_line = -1;
    for (pilot_log* l = log_first(); l && n < LOG_LIST_LINES; l = log_next(l), n++) {
        lines += std::string(n ? "\n" : "") + log_display_name(l);
        if (l == log_current) current_line = n;
    }
    // Goes on from the n of the loop above, so the list has LOG_LIST_LINES lines however many logs
    // there are.
    for (; n < LOG_LIST_LINES; n++) lines += std::string(n ? "\n" : "") + "- Empty -";
    ui_set_text(log_entries, lines.c_str());
    for (int i = 0; i < 3; i++) ui_set_visible(log_medal_sprites[i], 0);
    if (log_current) {
        if (current_line >= 0) ui_set_selected_line(log_entries, current_line);
        // Brought into 1 to 20 before use, because the value picks both the column and the line
        // below.
        if (log_current->callsign < 1 || log_current->callsign > 20) log_set_callsign(log_current, 12);
        int32_t c = log_current->callsign;
        ui_set_selected_line(log_callsign_columns[c > 10], (c - 1) % 10);
        // Fields 0 to 2 of a log belong to the medals in the order in which medals_load reads
        // their pictures.
        for (int i = 0; i < 3; i++) ui_set_visible(log_medal_sprites[i], log_field(log_current, i));
        ui_set_text(log_detail_details, log_details_text(log_current));
    } else {
        ui_set_text(log_detail_details, "No Detail...");
    }
    ui_set_text(log_detail_headings,
                "Status:\nTotal time:\nCombat time:\nTotal missions:\nOutstanding missions:\n"
                "Successful missions:\nFailed missions:\nCurrent Campaign:\nCampaigns Won:\n"
                "Enemy aircraft kills:\nEnemy ground kills:\nFriendly kills:\nAircraft lost:");
}

// Confirms the current pilot. 1 means the caller may go on; 0 means that an error is showing or
// that the campaign has been handed over and the screen already left.
int32_t log_select_clicked() {
    if (!log_current) {
        show_error("No Current Log");
        return 0;
    }
    if (log_status(log_current) != STATUS_ACTIVE) {
        show_error("Log Not Active");
        return 0;
    }
    hide_editing();
    ui_set_visible(log_error_box, 0);
    if (game_flow == FLOW_CAMPAIGN && campaign_handover) {
        log_campaign_restore(log_current);
        // Taken away before the screen closes, so Back on the screens that follow is not caught by
        // this one.
        gameflow_set_back_hook(nullptr);
        ui_screen_back_no_fade();
        campaign_handover = 0;
        campaign_enter_situation();
        // Zero because the screen has already been left; with 1, menu_back would go back once
        // more.
        return 0;
    }
    return 1;
}

void log_create_clicked(ui_object*, event* ev) {
    if (selected(ev)) create_log();
}

void log_delete_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    if (!log_current) {
        show_error("No Current Log");
        return;
    }
    // The default pilot can be neither deleted here nor renamed below.
    if (log_is_default(log_current)) {
        show_error("Current Log Indestructable");
        return;
    }
    log_delete(log_current);
    // The name field may still be open for the pilot just deleted, so it is closed too.
    hide_editing();
    ui_set_visible(log_error_box, 0);
    log_screen_refresh();
}

void log_rename_clicked(ui_object*, event* ev) {
    if (!selected(ev)) return;
    if (!log_current) {
        show_error("No Current Log");
        return;
    }
    if (log_status(log_current) != STATUS_ACTIVE) {
        show_error("Current Log Not Active");
        return;
    }
    if (log_is_default(log_current)) {
        show_error("Cannot Rename Pilot");
        return;
    }
    renaming_user = false;
    open_rename("Rename Log", log_name(log_current) ? log_name(log_current) : "");
}

void log_user_rename_open() {
    // Has to be set before the field is used, as name_key reads it when Enter is pressed.
    renaming_user = true;
    open_rename("Rename User", log_user_names[log_user]);
}

void log_user_clicked(int32_t line) {
    if (line < 0 || line >= LOG_USERS) return;
    log_select_user(line);
    // Closes a half-typed name, which would otherwise be stored for the user just selected.
    hide_editing();
    ui_set_visible(log_error_box, 0);
    log_screen_refresh();
}

void logscrn_create() {
    log_screen = menus_screen("Log Screen", "menuscrn\\logs_off.lbm", screen_display);
    log_error_box = ui_object_create(UI_WINDOW, log_screen, "Log Screen Error Box",
                                     {{A_POS, {332, 59}}, {A_SIZE, {296, 32}}, {A_VISIBLE, {0}}});
    log_error_text = text(log_error_box, "Log Screen Error Text", 20, 6, 200, 20, "No Error");
    // scroll_clicked takes entry 0 as up and the other one as down, so this order matters.
    log_scroll_buttons[0] = menus_button(log_screen, "Scroll pilot up", 276, 113, 307, 137,
                                         "menuscrn\\lg_pscru.bbm", scroll_clicked);
    log_scroll_buttons[1] = menus_button(log_screen, "Scroll pilot down", 276, 138, 307, 162,
                                         "menuscrn\\lg_pscrd.bbm", scroll_clicked);
    log_entries = list("Log Entries", 20, 90, 250, 110, "No Logs...", list_clicked);
    log_callsign_columns[0] =
        list("Log callsigns col 1", 60, 268, 80, 160, "No call sign", callsign_clicked);
    log_callsign_columns[1] =
        list("Log callsigns col 2", 180, 268, 80, 160, "No call sign", callsign_clicked);
    log_rename_box = ui_object_create(UI_WINDOW, log_screen, "Log Rename",
                                      {{A_POS, {332, 59}}, {A_SIZE, {296, 32}}, {A_VISIBLE, {0}}});
    log_rename_title = text(log_rename_box, "Log Rename Title", 44, 1, 200, 15, "Rename Pilot");
    log_rename_text = text(log_rename_box, "Log Rename Text", 24, 14, 200, 15, "Rename Text");
    // The field stays unpickable, so it gets its keys through ui_key_focus, which open_rename
    // sets, and not through a click.
    ui_set_attr(log_rename_text, {{A_MASK_ONLY, {EV_KEY}}, {A_HANDLER, {name_key}}});
    log_detail_headings = text(log_screen, "Log Detail headings", 335, 220, 115, 210, "No Detail...");
    log_detail_details = text(log_screen, "Log Detail details", 462, 220, 155, 210, "No Detail...");
    log_create_button = menus_button(log_screen, "Log Create", 320, 102, 639, 133,
                                     "menuscrn\\lg_creap.bbm", log_create_clicked);
    log_delete_button = menus_button(log_screen, "Log Delete", 320, 134, 639, 165,
                                     "menuscrn\\lg_delep.bbm", log_delete_clicked);
    log_rename_button = menus_button(log_screen, "Log Rename", 320, 164, 639, 195,
                                     "menuscrn\\lg_renap.bbm", log_rename_clicked);
    const int kinds[6] = {BAR_HELP, BAR_PREFS, BAR_MAIN, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(log_screen, "lg_", kinds);
    // Done before the sprites are created, so that the bitmaps they are given are already filled
    // in.
    medals_load();
    static const char* const names[3] = {"Coolie B sprite", "Coolie T sprite", "Coolie L sprite"};
    // Counted from the bottom up: the first medal is the lowest, and steps of 42 with a height of
    // 39 leave 3 pixels between them.
    static const int32_t tops[3] = {365, 323, 281};
    for (int i = 0; i < 3; i++)
        log_medal_sprites[i] =
            ui_object_create(UI_SPRITE, log_screen, names[i],
                             {{A_RECT, {580, tops[i], 580 + MEDAL_W - 1, tops[i] + MEDAL_H - 1}},
                              {A_BITMAP, {&medal_images[i]}},
                              {A_PICKABLE, {0}},
                              {A_VISIBLE, {0}}});
}
