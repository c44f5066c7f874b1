// The log screen: the current user's pilots, the chosen pilot's career, the radio call sign,
// and creating, deleting and naming pilots.
#pragma once
#include <cstdint>

#include "game/mission/logbook.h"

struct ui_object;
struct event;

constexpr int32_t LOG_LIST_LINES = 31;
constexpr int32_t LOG_NAME_EDIT_MAX = 30;

// The radio call signs 1..20 (entry 0 unused).
extern const char* const callsign_words[21];

extern ui_object* log_screen;
extern ui_object* log_error_box;
extern ui_object* log_error_text;
extern ui_object* log_entries;
extern ui_object* log_callsign_columns[2];
extern ui_object* log_rename_box;
extern ui_object* log_rename_title;
extern ui_object* log_rename_text;
extern ui_object* log_detail_headings;
extern ui_object* log_detail_details;
extern ui_object* log_scroll_buttons[2];  // up, down
extern ui_object* log_create_button;
extern ui_object* log_delete_button;
extern ui_object* log_rename_button;
extern ui_object* log_medal_sprites[3];  // medals 1, 2 and 3

void logscrn_create();
void log_screen_refresh();
// The details column of a log: status, times, counters, campaign and campaigns won.
const char* log_details_text(pilot_log* log);
// 1 when the current pilot is accepted; in a pending campaign hand-over he takes the campaign.
int32_t log_select_clicked();
void log_create_clicked(ui_object* o, event* ev);
void log_delete_clicked(ui_object* o, event* ev);
void log_rename_clicked(ui_object* o, event* ev);
// Without buttons of their own: renaming the current user, choosing a user slot 0..9.
void log_user_rename_open();
void log_user_clicked(int32_t line);
