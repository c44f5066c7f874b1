// The planner's task box: the mission's first task and its drones, one line each; a click picks
// the task or the drone whose route the map edits.
#include <cstdio>
#include <string>

#include "game/drone/drone.h"
#include "game/drone/dtypes.h"
#include "game/drone/waypoint.h"
#include "game/menus/fonts.h"
#include "game/menus/maps/planner.h"
#include "game/mission/logbook.h"
#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/ui/ui.h"

// Fills a text box with one row per drone of the first task and keeps a parallel table,
// maptask_lines, that says what a row stands for. maptask_box creates the objects, maptask_refresh
// rewrites the text and the table together, and a click is turned into a row number and looked up
// in that table. Choosing a row changes the planner's current task or drone and then runs the
// refresh again, so row numbers in the text and indexes in the table have to stay equal.
ui_object* task_box = nullptr;
ui_object* task_text = nullptr;
maptask_line maptask_lines[MAPTASK_LINES];

namespace {

constexpr int NAME_WIDTH = 9;

// Pads with spaces to NAME_WIDTH so the colons line up: the eight characters of "Wingman " become
// nine. Longer strings pass through uncut.
std::string padded(std::string s) {
    if (s.size() < NAME_WIDTH) s.append(NAME_WIDTH - s.size(), ' ');
    return s;
}

void on_box_size(ui_object* o, event* ev) {
    // The handler is attached before task_text is created, hence the null test. The margin matches
    // the one at creation: a 300 by 90 box leaves 278 by 68.
    if (ev->type == EV_SIZE && task_text)
        ui_object_resize(task_text, ui_width(o) - 22, ui_height(o) - 22);
}

}  // namespace

void maptask_box(ui_object* map) {
    task_box = map_ui_window(map, "Task Box", 10, 10, 300, 90, "Task Box");
    ui_set_attr(task_box, {{A_RESIZE_BOX}, {A_MASK_ONLY, {EV_SIZE}}, {A_HANDLER, {on_box_size}}});
    task_text = ui_object_create(UI_TEXT, task_box, "Task Text",
                                 {{A_POS, {4, 18}},
                                  {A_SIZE, {278, 68}},
                                  {A_FONT, {&front_list_font}},
                                  {A_TEXT_OPTION, {1}},
                                  {A_SELECTED_LINE, {-1}},
                                  {A_OPTION4, {1}},
                                  {A_MASK_ONLY, {EV_MOUSE_CLICK}},
                                  {A_HANDLER, {maptask_list_click}}});
}

void maptask_refresh(int32_t select) {
    for (maptask_line& l : maptask_lines) l = {};
    task* first = task_first();
    const int32_t drones = first ? first->drone_count : 0;
    // Four rows more than there are drones, at 15 pixels a row: two drones give 90, the height the
    // box is created with.
    if (task_box) ui_object_resize(task_box, 300, (drones + 4) * 15);
    std::string text;
    int32_t line = 0;
    maptask_lines[line++] = {1, first, nullptr};
    int32_t selected_line = -1;
    if (first) {
        // Leaves row 0 empty for the task, so the first drone stands on row 1, where the table
        // puts it too.
        text += "\n";
        if (first == task_user()) text += padded(log_current ? log_name(log_current) : "") + ": ";
        bool first_drone = true;
        // Stops when the table is full, so no drone is written as text without an entry to click
        // on.
        for (drone* d = first->first; d && line < MAPTASK_LINES; d = d->next) {
            if (!first_drone) text += "\n";
            first_drone = false;
            if (d == planner_drone_get()) selected_line = line;
            maptask_lines[line++] = {2, first, d};
            if (d->formation) {
                text += "  Formation : ";
                text += d->formation > 0 && d->formation < FORMATIONS ? formation_names[d->formation]
                                                                      : "";
            } else {
                if (d->number != 0) text += padded("Wingman ") + ": ";
                if (d->inst.object == 0) {
                    fatal_error("Unknown Drone Object Number", "menus\\maps\\umaptask", __LINE__);
                    return;
                }
                const object_3d* def = objects3d_get(d->inst.object);
                text += def ? def->name : "";
            }
        }
    }
    if (task_text) {
        ui_set_text(task_text, text.c_str());
        if (select) {
            // Row 0 is highlighted only when no drone is chosen and this task is the current one;
            // otherwise -1 clears the highlight.
            if (selected_line < 0 && task_planner_current() == first && !planner_drone_get())
                selected_line = 0;
            ui_set_selected_line(task_text, selected_line);
        }
    }
}

void maptask_click_line(int32_t line, int32_t right) {
    // A kind of 0 marks a row the last refresh left unused.
    if (line < 0 || line >= MAPTASK_LINES || !maptask_lines[line].kind) return;
    if (line != 0) ui_set_selected_line(task_text, line);
    // A right click ends here: it moves the highlight but leaves the chosen drone and route alone.
    if (right) return;
    const maptask_line& l = maptask_lines[line];
    if (l.kind == 1) {
        task* t = static_cast<task*>(l.task);
        task_set_planner_current(t);
        drone_select(t ? task_first_drone(t) : nullptr);
    } else {
        drone_select(l.d);
    }
    map_build_waypoint_lines();
    waypoint_toolbox_refresh();
    maptask_refresh(1);
}

void maptask_list_click(ui_object* o, event* ev) {
    if (ev->type != EV_MOUSE_CLICK || (ev->a != 1 && ev->a != 2)) return;
    const int32_t height = front_list_font.height_m1 + 1;
    // Whole rows above the pointer plus the rows scrolled off the top: with 12-pixel rows, y 30
    // and first_line 3 give row 5.
    const int32_t line = ui_local_y(o, ev->c) / height + o->first_line;
    maptask_click_line(line, ev->a == 2);
}
