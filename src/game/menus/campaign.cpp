// The campaign: the Situation screen's text by level and last result, the offered mission
// chosen by the log's seed among the level's missions, the start of a campaign mission with its
// animation, the level's step after each logged flight, and the hand-over to a new pilot.
#include "game/menus/campaign.h"

#include <cstring>
#include <vector>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/menus/brief.h"
#include "game/menus/debrief.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "game/menus/objects.h"
#include "game/mission/logbook.h"
#include "game/mission/missfile.h"
#include "game/sound/music.h"
#include "library/animplay/anim.h"
#include "library/debug/debug.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/system/memory.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Carries the current pilot through the campaign of one war zone, with the pilot log holding
// level, lives, seed and mission states between flights. campaign_enter_situation asks
// campaign_next_mission for the state of play, loads the matching text and shows the Situation
// screen, and campaign_start_offered later starts the mission kept in campaign_chosen_mission.
// After the flight campaign_log_result writes the mission's state, steps level and seed, and
// leaves campaign_last_result to select the next text and speech. The flight must therefore be
// logged before the Situation screen is entered again.
int32_t campaign_last_result = 0;
// Null whenever the last pick offered nothing, which makes campaign_start_offered return false.
mission* campaign_chosen_mission = nullptr;
int32_t campaign_handover = 0;

namespace {

// Missions of a level beyond the first eight in list order are not considered for the offer.
constexpr int32_t CANDIDATES = 8;

// Under thread_lock, so that no other thread sees a half-reset campaign.
template <class Fn>
void locked(Fn&& fn) {
    thread_lock();
    fn();
    thread_unlock();
}

// The Situation text has to be loaded before this call, since nothing here sets it.
void show_situation(int32_t speech) {
    ui_screen_show(situation_screen);
    brief_speech_play(speech);
}

// A missing file and an empty one both give an empty string, so the caller handles them as one
// case.
std::string read_text_file(const char* name) {
    int32_t size = 0;
    void* data = file_exists(name) ? load_variable_file(name, &size, __FILE__, __LINE__) : nullptr;
    if (!data) return {};
    // The length comes from size, so the data needs no terminator. The copy is made before the
    // buffer is freed.
    std::string s(static_cast<const char*>(data), static_cast<size_t>(size > 0 ? size : 0));
    mem_free(data, __FILE__, __LINE__);
    return s;
}

}  // namespace

// Starts at the first match of the word anywhere in the file. For example
// ":Situation\nHold::now\n:Failure" with ":Situation" gives "Hold: now\n". A missing word and an
// empty section both return an empty string.
std::string campaign_text_section(const std::string& file, const char* word) {
    size_t at = file.find(word);
    if (at == std::string::npos) return {};
    at += std::strlen(word);
    while (at < file.size() && (file[at] == '\r' || file[at] == '\n')) at++;
    std::string text;
    for (; at < file.size(); at++) {
        if (file[at] != ':') {
            text += file[at];
            continue;
        }
        if (at + 1 < file.size() && file[at + 1] == ':') {
            text += ": ";
            // Together with the loop's own step this passes both colons, so the second is not
            // taken for the end of the section.
            at++;
            continue;
        }
        break;
    }
    return text;
}

// Level 0 stands for the campaign as a whole, with the section picked by result. Any other level
// reads its own situation, or the failure text after result 2.
void gameflow_load_mission_text(int32_t zone, int32_t level, int32_t result) {
    const char* word = nullptr;
    int32_t file_level = level;
    if (level == 0) {
        switch (result) {
            case 0: word = ":Description"; break;
            case 2: word = ":Failure"; break;
            case 3: word = ":Success"; break;
            default:
                fatal_error("Unknown Campaign Result", __FILE__, __LINE__);
                return;
        }
    } else if (result == 2) {
        word = ":Failure";
        // The log has already stepped the level down after a failure, so the text belongs to the
        // level above. A flight lost at level 5 leaves the log at 4, and the failure section comes
        // from the file of level 5.
        file_level = level + 1;
    } else {
        word = ":Situation";
    }
    std::string name = "missdata\\" + mission_name(zone, 7, file_level) + ".txt";
    std::string file = read_text_file(name.c_str());
    if (file.empty()) {
        fatal_error("couldn't find mission text warzone %d, level %d, name %s, result %d", __FILE__,
                    __LINE__, zone, level, name.c_str(), result);
        return;
    }
    // Checked here because campaign_text_section can't tell a missing section from an empty one.
    if (file.find(word) == std::string::npos) {
        fatal_error("Cannot find find in ptr", __FILE__, __LINE__);
        return;
    }
    std::string text = campaign_text_section(file, word);
    if (situation_text) {
        ui_set_text(situation_text, text.c_str());
        // Back to the first line, as the previous text may have been scrolled.
        ui_set_attr(situation_text, {{A_FIRST_LINE, {0}}});
    }
}

// Leaves the mission filter set to the pilot's zone and level, and the picked mission selected in
// the list. The log is only read, so asking again without a flight in between offers the same
// mission.
int32_t campaign_next_mission(mission** chosen) {
    if (chosen) *chosen = nullptr;
    pilot_log* log = log_current;
    if (!log || log_campaign_zone(log) == 0) return -1;
    int32_t level = log_campaign_level(log);
    if (level <= 0) return -2;
    if (level >= 11) return -3;
    // Tested after the level, so a pilot who reaches level 11 with no lives left has still won.
    if (log_campaign_lives(log) == 0) return -2;
    mission_filter_set_zone(log_campaign_zone(log));
    mission_filter_campaign();
    mission_filter_set_level(level);
    std::vector<mission*> all, untried, failed;
    for (mission* m = mission_first(); m && static_cast<int32_t>(all.size()) < CANDIDATES;
         m = mission_next(m)) {
        all.push_back(m);
        // campaign_log_result stores the flight's result as the state, so 2 is a failure, and 3 or
        // 4 leaves the mission in the full list alone.
        int32_t state = log_campaign_mission_state(log, m->number);
        if (state == 0) untried.push_back(m);
        if (state == 1 || state == 2) failed.push_back(m);
    }
    // A level without missions offers nothing.
    if (all.empty()) return -4;
    // Untried missions come first, then failed ones, and those already won only when nothing else
    // is left.
    const std::vector<mission*>& pick = !untried.empty() ? untried : !failed.empty() ? failed : all;
    // One step of a linear congruential generator, unsigned so that it may wrap. Seed 1 gives
    // 1103527590, whose upper bits are 16838, and with three missions to pick from the index is
    // 16838 % 3 = 2.
    uint32_t seed = static_cast<uint32_t>(log_campaign_seed(log)) * 1103515245u + 12345u;
    size_t index = ((seed >> 16) & 0x7fff) % pick.size();
    mission_set_selected(pick[index]);
    if (chosen) *chosen = pick[index];
    return pick[index]->number;
}

void campaign_enter_situation() {
    pilot_log* log = log_current;
    mission_filter_set_zone(war_zone);
    mission_filter_campaign();
    if (!log) {
        // Without a pilot the screen keeps the text it has, and no speech is started.
        ui_screen_show(situation_screen);
        return;
    }
    if (log_campaign_zone(log) != war_zone) {
        // A pilot with no campaign yet (the default pilot's level reads 0) starts one too.
        bool fresh = log_campaign_level(log) == 3 || log_campaign_zone(log) == 0;
        log_set_campaign_zone(log, war_zone);
        if (fresh) {
            locked([&] {
                log_campaign_reset(log);
                // Written again because the reset comes after the first write.
                log_set_campaign_zone(log, war_zone);
                log_set_campaign_lives(log, 4);
                log_set_campaign_seed(log, game_random());
                log_set_campaign_level(log, 3);
                campaign_last_result = 0;
                campaign_chosen_mission = nullptr;
                gameflow_load_mission_text(war_zone, 0, 0);
            });
            show_situation(SPEECH_CAMPAIGN_START);
            // No mission is offered yet. The next entry finds the zone equal to war_zone and goes
            // on to pick one.
            return;
        }
    }
    log_set_campaign_zone(log, war_zone);
    mission* chosen = nullptr;
    int32_t next = campaign_next_mission(&chosen);
    campaign_chosen_mission = chosen;
    switch (next) {
        case -2:
            locked([&] {
                gameflow_load_mission_text(war_zone, 0, 2);
                log_campaign_reset(log);
            });
            show_situation(SPEECH_CAMPAIGN_FAILURE);
            break;
        case -3:
            locked([&] {
                gameflow_load_mission_text(war_zone, 0, 3);
                // Takes place before the reset, while the log still holds the won campaign.
                log_set_award(log, war_zone);
                log_campaign_reset(log);
            });
            show_situation(SPEECH_CAMPAIGN_END);
            break;
        default:
            // A mission offered, or none at this level: the level's text either way.
            locked([&] {
                gameflow_load_mission_text(war_zone, log_campaign_level(log), campaign_last_result);
            });
            // Uses the same test as gameflow_load_mission_text, so that speech and text agree.
            show_situation(campaign_last_result == 2 ? SPEECH_CAMPAIGN_FAILURE
                                                              : SPEECH_SITUATION);
            break;
    }
}

const char* const campaign_anims[3][8] = {
    {"kaz01", "base", "night", "bunker", "drop", "recon", "kazcity", "dump"},
    {"airport", "qurin", "battle", "field", "radar", "river", "tora", "water"},
    {"cvoy", "scram", "mine", "ammo", "fly", "flyby", "dead", "afcity"}};

// Does nothing for a level or zone outside the table, with animations switched off, or when the
// file is absent, so the mission starts without it.
void campaign_intro(mission* m) {
    if (!m || m->campaign_level < 3 || m->campaign_level > 10 || !animations_option) return;
    if (m->war_zone < 1 || m->war_zone > 3) return;
    // Zone 2 at level 5 reads row 1, column 2, which gives "anims\battle.q3".
    std::string name =
        std::string("anims\\") + campaign_anims[m->war_zone - 1][m->campaign_level - 3] + ".q3";
    if (!file_exists(name.c_str())) return;
    music_stop();
    mouse_hide();
    ui_screen_show_no_fade(blank_screen);
    anim_play(name.c_str());
    brief_stream_poll();
    if (!colour_init(0, 1)) {
        fatal_error("Graphics mode not available\n", __FILE__, __LINE__);
        return;
    }
    // The whole screen is marked for repainting, since the animation drew over it, before the
    // blank screen is taken off.
    ui_repaint_rect(0, 0, 640, 480);
    ui_screen_back_no_fade();
    mouse_show();
}

void campaign_start_mission(mission* m) {
    if (!m) return;
    mouse_set_pointer(mouse_images[MOUSE_WAIT]);
    ui_yield();
    gameflow_set_back_hook(nullptr);
    mission_unchanged();
    mission_set_selected(m);
    // The texts are copied here and wait for debrief_run after the flight.
    debrief_set_outcome_texts(m->failure, m->success, m->outstanding);
    mission_load(m);
    campaign_intro(m);
    planner_texts_set("", m->description);
    map_waypoint_bounds();
    brief_run(m->briefing);
    missions_show_map();
    // The speech files are named by this number, so it must be set before the speech is started.
    brief_speech_number = m->number;
    brief_speech_play(SPEECH_CAMPAIGN_MISSION);
}

bool campaign_start_offered() {
    if (!campaign_chosen_mission) return false;
    campaign_start_mission(campaign_chosen_mission);
    return true;
}

void campaign_set_last_result(int32_t result) {
    campaign_last_result = result;
}

void campaign_log_result(int32_t result) {
    if (!log_current) return;
    // The state must be in the log before the next pick, which sorts missions by it.
    log_set_campaign_mission_state(log_current, mission_log_number, result);
    log_campaign_step(log_current, result >= 3);
    // The flight that wins the campaign records the victory now, so that the career update after
    // it counts the campaign won and its award screens show the medal it earns.
    if (log_campaign_level(log_current) >= 11)
        log_set_award(log_current, log_campaign_zone(log_current));
    // The same step as in campaign_next_mission, but stored, so the next offer is drawn from a new
    // number. The unsigned type keeps the overflow defined.
    uint32_t seed = static_cast<uint32_t>(log_campaign_seed(log_current));
    log_set_campaign_seed(log_current, static_cast<int32_t>(seed * 1103515245u + 12345u));
    if (game_flow == FLOW_CAMPAIGN) campaign_last_result = result;
}
