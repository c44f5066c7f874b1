// Loading a mission into the world, starting the quick and network missions, saving the edited
// world, and the destroy list of ground objects a mission starts with already destroyed.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/mission/missfile.h"
#include "game/mission/stores.h"
#include "game/warmodel/war.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/thread.h"

// Turns a mission record into a playable world and writes the edited plan back to disk. Loading
// clears the plan and the destroy list, parses the data file into mission_plan, and then builds
// tasks, drones, routes and the gameplay map from that plan. mission_start_quick and
// mission_start_flow create a record and take the same path through mission_load. Saving runs the
// other way: the routes are copied from the world into the plan, and the plan is written as text
// under the edited folder. mission_dirty records unsaved changes and is passed to a hook when one
// is set.
int32_t mission_log_number = 0;
int32_t mission_loaded = 0;
int32_t mission_dirty = 0;

std::string mission_read_dta_text(const char* path);

namespace {
struct {
    int32_t x, y;
} destroy_pairs[DESTROY_LIST_MAX];
// Entries of destroy_pairs from this index on are stale and must not be read.
int32_t destroy_count = 0;

void build_drone(task* t, const mission_drone& md) {
    drone* d = drone_new(t);
    drone_select(d);
    // A negative type means the plan gives none. With a type the formation is first set to 0, and
    // a nonzero formation in the plan is then applied over it.
    if (md.object_type >= 0) {
        drone_set_object_type(d, md.object_type);
        drone_set_formation(d, 0);
    }
    if (md.formation) drone_set_formation(d, md.formation);
    // Without a start the position, angles and speed are not set here. The seven values are x, y,
    // height, three angles and speed.
    if (md.has_start) {
        drone_set_position(d, md.start[0], md.start[1], md.start[2]);
        drone_set_angles(d, static_cast<binary_angle>(md.start[3]),
                         static_cast<binary_angle>(md.start[4]),
                         static_cast<binary_angle>(md.start[5]));
        drone_set_speed(d, md.start[6]);
    }
    if (md.kill_failure) drone_set_kill_failure(d, 1);
    if (md.kill_success) drone_set_kill_success(d, 1);
    if (md.kill_outstanding) drone_set_kill_outstanding(d, 1);
    if (md.laser_designated) drone_set_laser_designated(d, 1);
    drone_set_start_waypoint(d, md.start_waypoint);
    for (const mission_waypoint& m : md.waypoints) {
        waypoint* w = waypoint_add(d);
        // When no waypoint can be added, the rest of the route is dropped and the drone keeps the
        // points it has.
        if (!w) break;  // the reader keeps 39 a route
        selected_waypoint = w;
        // The 18 values are type, three coordinates, arrival time, speed, leg time, leg distance,
        // target radius, eight target classes and wait. plan_take_routes packs them in the same
        // order, so a change here has to be made there too.
        waypoint_set_type(w, m.v[0]);
        waypoint_set_position(w, m.v[1], m.v[2], m.v[3]);
        w->arrival_time = m.v[4];
        waypoint_set_speed(w, m.v[5]);
        w->leg_time = m.v[6];
        w->leg_distance = m.v[7];
        w->target_radius = m.v[8];
        for (int i = 0; i < 8; i++) w->target_classes[i] = m.v[9 + i];
        w->wait = m.v[17];
    }
    drone_set_cargo(d, md.cargo);
    drone_set_onboard(d, md.onboard);
    drone_set_notify_event(d, md.notify);
    drone_set_explode(d, md.explode);
    drone_set_unarmed(d, md.unarmed);
}

// The world of the plan read: tasks, drones and routes through the drones' setters, then the
// gameplay map and what derives from it.
void build_world() {
    // The old world goes first. Tasks and drones are then created in plan order, which
    // plan_take_routes relies on when it pairs them up again by position.
    task_delete_all();
    ship_init();
    gameplay_init_sectors();
    dynamic_clear();
    const mission_world& w = mission_plan;
    for (size_t i = 0; i < w.tasks.size(); i++) {
        const mission_task& mt = w.tasks[i];
        task* t = task_new();
        task_set_planner_current(t);
        // user_task is an index into the plan's tasks; its reset value of -1 matches none.
        if (static_cast<int32_t>(i) == w.user_task) task_set_user(t);
        task_set_side(t, mt.side);
        task_set_type(t, mt.type);
        task_set_battle_cell(t, mt.battle_cell);
        for (const mission_drone& md : mt.drones) build_drone(t, md);
        thread_yield_if_due();
    }
    // Side 3 means the file set no side for the sector, so it is left as gameplay_init_sectors
    // made it. A sector is 1 << 22 units wide: index 31 becomes 31 << 22 = 130023424.
    for (int32_t x = 0; x < 64; x++)
        for (int32_t y = 0; y < 64; y++)
            if (w.gameplay.side[x][y] != 3)
                gameplay_set_sector_side(w.gameplay.side[x][y], x << 22, y << 22);
    // Kinds count from 1 and each has its own number of slots; unused slots are skipped.
    for (int32_t x = 0; x < 64; x++)
        for (int32_t y = 0; y < 64; y++)
            for (int32_t kind = 1; kind <= GAMEPLAY_KINDS; kind++)
                for (int32_t k = 0; k < GAMEPLAY_SLOTS[kind]; k++) {
                    const gameplay_point& p = w.gameplay.slots[x][y][kind][k];
                    if (p.used) gameplay_add_object(kind, p.x, p.y);
                }
    // Leaves the planner on the player's task, first drone and first waypoint. Without a player
    // task it stays on the last task built.
    if (task* user = task_user()) {
        task_set_planner_current(user);
        if (drone* d = task_first_drone(user)) {
            drone_select(d);
            if (d->first_waypoint) waypoint_select(d->first_waypoint);
        }
    }
    // An installed hook runs in place of waypoint_recalc_all, not in addition to it.
    if (mission_planner_hook)
        mission_planner_hook();
    else
        waypoint_recalc_all();
    thread_yield_if_due();
    // These steps come after all sector sides and objects have been entered; run earlier, they
    // would work on a half-filled map.
    gameplay_build_front_map();
    thread_yield_if_due();
    gameplay_spawn_ground_objects();
    thread_yield_if_due();
    gameplay_mark_object_sides();
}

// The planner edits routes only: before a save the plan takes each drone's route back from the
// world, task by task and drone by drone in the order the world was built from it.
void plan_take_routes() {
    task* t = task_first();
    for (mission_task& mt : mission_plan.tasks) {
        // If the world holds fewer tasks or drones than the plan, the plan entries left over keep
        // their old routes.
        if (!t) return;
        drone* d = t->first;
        for (mission_drone& md : mt.drones) {
            if (!d) break;
            // The world's route replaces the planned one, so a waypoint deleted in the planner
            // also disappears from the save.
            md.waypoints.clear();
            for (const waypoint* w = d->first_waypoint; w; w = w->next) {
                mission_waypoint m{};
                const int32_t v[9] = {w->type,         w->x,        w->y,
                                      w->height,       w->arrival_time, w->speed,
                                      w->leg_time,     w->leg_distance, w->target_radius};
                for (int i = 0; i < 9; i++) m.v[i] = v[i];
                for (int i = 0; i < 8; i++) m.v[9 + i] = w->target_classes[i];
                m.v[17] = w->wait;
                md.waypoints.push_back(m);
            }
            d = d->next;
        }
        t = task_next(t);
    }
}

// Resets to the values build_world reads as absent: user task -1, side 3 and unused points.
void plan_reset() {
    mission_plan.tasks.clear();
    mission_plan.user_task = -1;
    mission_plan.gun_rounds = 0;
    for (auto& column : mission_plan.gameplay.side)
        for (int8_t& s : column) s = 3;
    for (auto& column : mission_plan.gameplay.slots)
        for (auto& sector : column)
            for (auto& kind : sector)
                for (gameplay_point& p : kind) p = {};
}

// Uses the current war zone, not the one stored in the record, so a load or save follows the
// theatre in play.
std::string dta_name(const mission* m) {
    return mission_name(current_war_zone(), m->game_flow, m->number);
}
}  // namespace

// An edited copy wins over the shipped file. The shipped path is returned without checking that it
// exists.
std::string mission_dta_path(const mission* m) {
    std::string name = dta_name(m);
    std::string edited = "missdata\\edited\\" + name + ".dta";
    return file_exists(edited.c_str()) ? edited : "missdata\\" + name + ".dta";
}

// Gives the same clean start as a load but builds nothing; the tasks and drones already in the
// world stay.
void mission_world_reset() {
    mission_start_time = 8640000;
    plan_reset();
    destroy_list_clear();
    weapons_flight_reset();
}

void (*mission_dirty_hook)(int32_t dirty) = nullptr;
void (*mission_planner_hook)() = nullptr;

// The hook is called on every change, even when the mission is already dirty.
void mission_changed() {
    mission_dirty = 1;
    if (mission_dirty_hook) mission_dirty_hook(1);
}
void mission_unchanged() {
    mission_dirty = 0;
    if (mission_dirty_hook) mission_dirty_hook(0);
}

// Flows 5 and 6 have one fixed file each, so the record's number is forced to the one in that
// file's name.
void mission_load(mission* m) {
    if (m->game_flow == 5) m->number = 1;
    if (m->game_flow == 6) m->number = 2;
    std::string path = mission_dta_path(m);
    std::string text = mission_read_dta_text(path.c_str());
    mission_load_dta(m, path.c_str(), text.data(), static_cast<int32_t>(text.size()));
}

void mission_load_dta(mission* m, const char* name, const char* text, int32_t size) {
    mission_start_time = 8640000;
    plan_reset();
    destroy_list_clear();
    weapons_flight_reset();
    thread_yield_if_due();
    // -1 marks the counts as not read. If it is still there after the parse, the file carried
    // none, so they all become 0 and the mission is marked changed.
    mission_counts[0] = -1;
    for (int i = 1; i < 5; i++) mission_counts[i] = 0;
    // Quick and network flights count in no log.
    bool quick = m->game_flow == 1 || m->game_flow == 5 || m->game_flow == 6;
    mission_log_number = quick ? 0 : m->number;
    mission_parse_dta(name, text, size);
    if (mission_counts[0] == -1) {
        for (int32_t& c : mission_counts) c = 0;
        mission_changed();
    } else {
        mission_unchanged();
    }
    // Needs the parsed plan. The stores and the default loadout follow once the world stands, and
    // mission_loaded is set last.
    build_world();
    thread_yield_if_due();
    weapons_compute_stores();
    user_loadout_default();
    mission_loaded = 1;
}

void mission_start_quick(int32_t kind) {
    mission* m = mission_new();
    m->game_flow = 1;
    // Any kind other than 1 starts quick mission 2.
    m->number = kind == 1 ? 1 : 2;
    m->war_zone = current_war_zone();
    mission_load(m);
}

// No number is set here; mission_load supplies it for flows 5 and 6.
void mission_start_flow() {
    mission* m = mission_new();
    m->game_flow = game_flow;
    m->war_zone = current_war_zone();
    mission_load(m);
}

void mission_save(mission* m) {
    if (!m) return;
    int32_t zone = current_war_zone();
    // Number 0 means not saved before, and the lowest free number is taken: with 1 and 2 shipped
    // and 3 already edited, the mission becomes 4. The number stays in the record, so later saves
    // replace the same file.
    if (m->number == 0) {
        // A number is free when neither a shipped mission nor an earlier save holds it.
        for (int32_t n = 1; n <= MISSION_NUMBER_MAX && m->number == 0; n++) {
            std::string name = mission_name(zone, m->game_flow, n);
            std::string txt = "missdata\\" + name + ".txt";
            std::string edited = "missdata\\edited\\" + name + ".dta";
            if (!file_exists(txt.c_str()) && !file_exists(edited.c_str())) m->number = n;
        }
        if (m->number == 0) {
            fatal_error("Too many missions - Cannot find a spare mission slot", __FILE__, __LINE__);
            // Needed because fatal_error can return under test, and number 0 must not be written.
            return;
        }
    }
    // Quick missions are not written to disk.
    if (m->game_flow == 1) return;
    // Has to come before the text is made, or the file would hold the routes as they were loaded.
    plan_take_routes();
    std::string text = mission_write_dta();
    std::string name = "missdata\\edited\\" + mission_name(zone, m->game_flow, m->number) + ".dta";
    dir_create("missdata\\edited");
    if (!save_file_replacing(name.c_str(), text.data(), static_cast<int32_t>(text.size()), __FILE__,
                             __LINE__))
        fatal_error("Cannot save %s", __FILE__, __LINE__, name.c_str());
}

void mission_save_current() {
    if (mission_selected()) mission_save(mission_selected());
    mission_unchanged();
}

// Goes back to the shipped mission: with the edited copy gone, the reload finds the original file.
// Unsaved changes are lost, while the record stays in the list and stays selected.
void mission_delete_selected() {
    mission* m = mission_selected();
    if (!m || m->number == 0) return;
    std::string edited = "missdata\\edited\\" + dta_name(m) + ".dta";
    file_delete(edited.c_str());
    mission_load(m);
}

// ---- Destroy list ----

void destroy_list_clear() {
    destroy_count = 0;
}
void destroy_list_add(int32_t x, int32_t y) {
    // Pairs beyond the limit are dropped without a message.
    if (destroy_count >= DESTROY_LIST_MAX) return;
    destroy_pairs[destroy_count++] = {x, y};
}
int32_t destroy_list_get(int32_t n, int32_t* x, int32_t* y) {
    // On a bad index x and y are left untouched.
    if (n < 0 || n >= destroy_count) return 0;
    *x = destroy_pairs[n].x;
    *y = destroy_pairs[n].y;
    return 1;
}
int32_t destroy_list_count() {
    return destroy_count;
}
// There is no distance limit, so a non-empty list always loses one entry, however far away it is.
// On a tie the earlier entry goes.
void destroy_list_remove_nearest(int32_t x, int32_t y) {
    if (destroy_count == 0) return;
    int32_t best = 0;
    double best_d = -1;
    for (int32_t i = 0; i < destroy_count; i++) {
        // Worked in double because differences of large coordinates, and their squares, can
        // overflow 32 bits.
        double dx = static_cast<double>(destroy_pairs[i].x) - x,
               dy = static_cast<double>(destroy_pairs[i].y) - y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    // Closes the gap and keeps the order: with four entries and entry 1 removed, entries 2 and 3
    // move to 1 and 2.
    for (int32_t i = best; i + 1 < destroy_count; i++) destroy_pairs[i] = destroy_pairs[i + 1];
    destroy_count--;
}

// Run once per load, after the ground objects have been spawned. A second run could advance an
// object again: 680 becomes 710 the first time, and 710 would then go through gndobj_next_state.
void destroy_list_apply() {
    for (int32_t i = 0; i < destroy_count; i++) {
        gndobj_entry* e = gameplay_nearest_ground_object(destroy_pairs[i].x, destroy_pairs[i].y);
        if (!e) continue;
        e->flags |= GNDOBJ_DESTROYED;
        if (e->object == 680)
            e->object = 710;
        else if (e->object == 712)
            e->object = 720;
        else
            gndobj_next_state(e);
    }
}
