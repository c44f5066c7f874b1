// The quick-start top-ten tables: ten best scores of each kind, kept in the preferences, shown
// on the Quick Start screen, where a new entry's pilot types the name.
#pragma once
#include <cstdint>

#include "game/core/state.h"

struct ui_object;
struct event;

enum : int32_t { TOPTEN_ROWS = 10, TOPTEN_NAME_SIZE = 32, TOPTEN_TYPED_MAX = 30 };

struct topten_entry {
    int32_t score;
    char name[TOPTEN_NAME_SIZE];
};
extern topten_entry topten_ground[TOPTEN_ROWS];
extern topten_entry topten_air[TOPTEN_ROWS];
extern int32_t topten_entries;      // flights' scores handed to the table since start-up
extern int32_t topten_editing_row;  // -1 when no name is typed
extern ui_object* topten_names[TOPTEN_ROWS];
extern ui_object* topten_scores[TOPTEN_ROWS];
extern ui_object* topten_last_score;

// The table of the current quick-start kind.
topten_entry* topten_current();
void topten_load();
void topten_save();
void topten_insert(int32_t score);
void topten_redraw();
void topten_start_name_entry(int32_t row);
void topten_clear_highlight();
void topten_clear_score();
// After a scored quick-start flight: its score goes into the table.
void topten_enter_score();
// The texts of the table on the Quick Start screen.
void topten_create(ui_object* screen);
void topten_name_key(ui_object* o, event* ev);
void topten_display(ui_object* o, event* ev);
void topten_screen_display(ui_object* o, event* ev);
