// Loading a mission into the world, starting the quick and network missions, saving the edited
// world, and the destroy list of ground objects a mission starts with already destroyed.
#include <cmath>
#include <cstdio>
#include <string>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/mission/missfile.h"
#include "game/mission/stores.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/thread.h"

int32_t mission_log_number = 0;
int32_t mission_loaded = 0;
int32_t mission_dirty = 0;

std::string mission_read_dta_text(const char* path);

namespace {
struct {
    int32_t x, y;
} destroy_pairs[DESTROY_LIST_MAX];
int32_t destroy_count = 0;

// Until the drones are built, the flight flies the user task's first drone along its route: the
// world keeps that one drone, as the quick start did.
constexpr int32_t PLAYER_START_SPEED = 150 * 432;  // 150 knots
constexpr int32_t PLAYER_START_TIME = 200;
waypoint player_route[39];
drone player;
task player_task;

void build_world() {
    mission_set_tasks(nullptr);
    const mission_world& w = mission_plan;
    if (w.user_task < 0 || w.user_task >= static_cast<int32_t>(w.tasks.size())) return;
    const mission_task& t = w.tasks[w.user_task];
    if (t.drones.empty() || t.drones[0].waypoints.empty()) return;
    const mission_drone& d = t.drones[0];
    size_t n = d.waypoints.size();
    for (size_t i = 0; i < n; i++) {
        const mission_waypoint& m = d.waypoints[i];
        int32_t ground = terrain_height(m.v[1], m.v[2]);
        player_route[i] = {i + 1 < n ? &player_route[i + 1] : nullptr, m.v[0], m.v[1], m.v[2],
                           m.v[3] > ground ? m.v[3] - ground : 0,      0};
    }
    // The instance lives on from flight to flight; the rest of the drone starts afresh.
    player.inst.object = USER_AIRCRAFT_OBJECT;
    player.drone_class = 1;
    player.speed = PLAYER_START_SPEED;
    player.first_waypoint = player.current_waypoint = &player_route[0];
    player.start_time = PLAYER_START_TIME;
    player.next = nullptr;
    // A player shot down last flight starts whole.
    player.damage = player.previous_damage = 0;
    player.dead = 0;
    player.home_task = &player_task;
    player_task = {&player, 1, nullptr, 1};
    mission_set_tasks(&player_task);
}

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

std::string dta_name(const mission* m) {
    return mission_name(current_war_zone(), m->game_flow, m->number);
}
}  // namespace

std::string mission_dta_path(const mission* m) {
    std::string name = dta_name(m);
    std::string edited = "missdata\\edited\\" + name + ".dta";
    return file_exists(edited.c_str()) ? edited : "missdata\\" + name + ".dta";
}

void mission_world_reset() {
    mission_start_time = 8640000;
    plan_reset();
    destroy_list_clear();
    weapons_flight_reset();
}

void mission_changed() {
    mission_dirty = 1;
}
void mission_unchanged() {
    mission_dirty = 0;
}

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
    build_world();
    thread_yield_if_due();
    weapons_compute_stores();
    mission_loaded = 1;
}

void mission_start_quick(int32_t kind) {
    mission* m = mission_new();
    m->game_flow = 1;
    m->number = kind == 1 ? 1 : 2;
    m->war_zone = current_war_zone();
    mission_load(m);
}

void mission_start_flow() {
    mission* m = mission_new();
    m->game_flow = game_flow;
    m->war_zone = current_war_zone();
    mission_load(m);
}

void mission_save(mission* m) {
    if (!m) return;
    int32_t zone = current_war_zone();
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
            return;
        }
    }
    if (m->game_flow == 1) return;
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
    if (destroy_count >= DESTROY_LIST_MAX) return;
    destroy_pairs[destroy_count++] = {x, y};
}
int32_t destroy_list_get(int32_t n, int32_t* x, int32_t* y) {
    if (n < 0 || n >= destroy_count) return 0;
    *x = destroy_pairs[n].x;
    *y = destroy_pairs[n].y;
    return 1;
}
int32_t destroy_list_count() {
    return destroy_count;
}
void destroy_list_remove_nearest(int32_t x, int32_t y) {
    if (destroy_count == 0) return;
    int32_t best = 0;
    double best_d = -1;
    for (int32_t i = 0; i < destroy_count; i++) {
        double dx = static_cast<double>(destroy_pairs[i].x) - x,
               dy = static_cast<double>(destroy_pairs[i].y) - y;
        double d = std::sqrt(dx * dx + dy * dy);
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    for (int32_t i = best; i + 1 < destroy_count; i++) destroy_pairs[i] = destroy_pairs[i + 1];
    destroy_count--;
}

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
