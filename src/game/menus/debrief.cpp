// The debriefing on the Map Screen: the verdict worked out from the debrief recorder, the
// mission's goals and how the flight ended; the log question, the logging with its career
// update, and the award screens.
#include "game/menus/debrief.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/menus/brief.h"
#include "game/menus/campaign.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/logs.h"
#include "game/menus/maps.h"
#include "game/menus/missions.h"
#include "game/menus/objects.h"
#include "game/mission/logbook.h"
#include "game/mission/mission.h"
#include "game/models/models.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/maths.h"
#include "library/system/key.h"
#include "library/ui/ui.h"

// Judges a finished flight and files it in the pilot's log. debrief_run collects the state of the
// world into debrief_facts, debrief_evaluate combines that with the recorder's events into
// debrief_last, and title, text and jingle follow from the verdict. Leaving the map goes through a
// back hook that asks whether to log, or in a campaign logs at once. debrief_yes then writes the
// log, updates the career and leads on to the log screen, the award screens or the next Situation.
// debrief_init must have filled debrief_alias before a flight is evaluated.
ui_object* debrief_question_box = nullptr;
ui_object* debrief_yes_button = nullptr;
ui_object* debrief_no_button = nullptr;
ui_object* debrief_retry_button = nullptr;
// The number each object is counted under. An entry of 0 means kills of that object are left out
// of the listing and don't count against the pilot.
int32_t debrief_alias[DEBRIEF_OBJECTS];
// Kept from debrief_run until the question is answered, when debrief_yes logs it.
debrief_verdict debrief_last;
// Bits of the award screens not yet dismissed. The campaign goes on when the last one is cleared.
uint8_t debrief_awards = 0;

namespace {

std::string outcome_texts[3];  // failure, success, outstanding

// Left Shift held by a pilot of the hidden developer mode: the flight counts as a success and
// every award screen is shown. Kept to that mode, so an ordinary pilot who happens to hold Shift
// is shown nothing he did not earn.
bool developer_shift() {
    return special_mode_level != 0 && key_is_down(SCAN_LEFT_SHIFT);
}

bool selected(const event* ev) {
    return ev->type == EV_SELECT;
}

// The endings that destroy the aircraft. Quitting or ending without a reason isn't among them,
// which loss_reason, landing and the free flight rule rely on.
bool is_loss(int32_t reason) {
    return reason == END_COLLISION || reason == END_DITCHED || reason == END_CRASH_LANDING ||
           reason == END_OVERSPEED || reason == END_SHOT_DOWN;
}

// The side sits one bit up in the flags, so side 2 is stored as 4. In the tallies 1 is allied, 2
// enemy and 3 civilian.
int32_t side_of_flags(uint32_t flags) {
    return static_cast<int32_t>((flags & INST_SIDE_MASK) >> 1);
}

// The verdict's working state and its helpers.
struct verdict_work {
    // The rules read f and write v. They change v.result in turn, so a later rule sees and may
    // override what an earlier one decided.
    debrief_verdict& v;
    const debrief_facts& f;

    void line(const char* text) {
        // Lines that no longer fit the text are dropped.
        if (v.text.size() + std::strlen(text) + 2 > DEBRIEF_TEXT_MAX) return;
        v.text += text;
        v.text += '\n';
    }
    void linef(const char* format, const char* arg) {
        // A longer text is cut to 255 characters. The format must hold exactly one %s.
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, format, arg);
        line(buffer);
    }
    // Touches a success or an outstanding result and nothing else. A flight that had already
    // missed its goals keeps flight_result at 3, which lets debrief_run tell missed goals from a
    // spoilt flight.
    void fail_flight() {
        if (v.result >= 3) {
            v.result = 2;
            v.flight_result = 2;
        }
    }
    // An even chance from one bit of the library's random sequence, which moves on with each call.
    bool odd() {
        return ((lib_random_step() >> 16) & 1) != 0;
    }
    // The first rule to set a fate wins. After a crash half the pilots are killed, or missing when
    // down in enemy territory, and the rest are injured. In enemy territory an injured pilot may
    // still be captured, depending on the distance to the front.
    void fate_rule(bool crash) {
        if (v.fate != 0) return;
        bool enemy = v.enemy_landing != 0;
        if (crash) {
            if (odd()) {
                v.fate = enemy ? 1 : 4;
                return;
            }
            v.fate = 3;
        }
        // On his own side the pilot keeps the fate set above, which is 0 when there was no crash.
        if (!enemy) return;
        // Next to the front it is an even chance between capture and escape, but an injured pilot
        // who isn't captured stays injured. Further than 2 means certain capture, while distances
        // 0 and 2 change nothing.
        if (v.front_distance == 1) {
            if (odd())
                v.fate = 2;
            else if (v.fate == 0)
                v.fate = 5;
        } else if (v.front_distance > 2) {
            v.fate = 2;
        }
    }

    // Fills tally[side of the victim][object number][killer], where the killer is 0 for the
    // player, 1 for allied and 2 for enemy forces. The kill totals of the verdict are counted in
    // the same pass.
    void kill_tallies() {
        for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r)) {
            bool mobile = r->type == DBRECORD_MOBILE_KILL;
            if (!mobile && r->type != DBRECORD_STATIC_KILL) continue;
            // A record without its object has no flags to read a side from.
            if (mobile ? !r->victim : !r->ground) continue;
            int32_t killer = -1;
            bool by_player = false;
            // The side noted in the record is tried first, then the killer's drone, then its
            // instance. A code of 3 marks the player directly, and the player's drone is
            // recognised before its side is asked for, so his kills don't land under allied
            // forces.
            if (r->d == 3) {
                killer = 0;
                by_player = true;
            } else if (r->d == 1 || r->d == 2) {
                killer = r->d;
            } else if (r->killer_drone && r->killer_drone == f.player) {
                killer = 0;
                by_player = true;
            } else if (r->killer_drone || r->killer) {
                int32_t side = r->killer_drone ? drone_side(r->killer_drone)
                                               : side_of_flags(r->killer->flags);
                if (side == 1 || side == 2) killer = side;
                else {
                    std::fprintf(stderr, "debrief: an object destroyed by neutral forces\n");
                    continue;
                }
            }
            if (killer < 0) {
                // The damage code records kills without a round with no killer.
                std::fprintf(stderr, "debrief: a destroyed object with no killer\n");
                continue;
            }
            // A mobile victim carries its number in its instance, while a static kill has it in
            // the record.
            int32_t number = mobile ? r->victim->object : r->c;
            // Keeps the index inside debrief_alias and the tally tables.
            if (number < 0 || number >= DEBRIEF_OBJECTS) continue;
            int32_t side = mobile ? side_of_flags(r->victim->flags) : side_of_flags(r->ground->flags);
            // Read from the object's own number, before the groups are folded together below.
            bool counted = debrief_alias[number] != 0;
            switch (side) {
                case 1:
                    v.tally[0][number][killer]++;
                    // An allied loss caused by the pilot counts twice over: against the mission's
                    // casualty limit and in his log. A civilian one counts against the limit
                    // alone.
                    if (by_player && counted) {
                        v.failure_kills++;
                        v.friendly_kills++;
                    }
                    break;
                case 3:
                    v.tally[2][number][killer]++;
                    if (by_player && counted) v.failure_kills++;
                    break;
                case 2:
                    v.tally[1][number][killer]++;
                    // The pilot's own kills only: the log counts them as his.
                    if (!by_player) break;
                    if (mobile) {
                        v.air_kills++;
                    } else if (number == f.enemy_aaa || number == f.enemy_sam) {
                        v.ground_kills++;
                        v.outstanding_kills++;
                    }
                    break;
                default:
                    break;
            }
        }
        // Moves each number's counts to the number it is counted under, so two kills of 103 end up
        // in row 64. No target of a group is itself renamed, so a single pass is enough. Uncounted
        // objects gather in row 0, which the listing skips.
        for (auto& table : v.tally)
            for (int32_t n = 0; n < DEBRIEF_OBJECTS; n++) {
                int32_t to = debrief_alias[n];
                if (to == n) continue;
                for (int32_t k = 0; k < 3; k++) {
                    table[to][k] += table[n][k];
                    table[n][k] = 0;
                }
            }
    }

    // Can lower the result but not raise it, so the caller sets its result first. A goal for
    // people loaded hides one for people deployed.
    void humans_check() {
        const int32_t hl = mission_counts[COUNT_HUMANS_LOADED],
                      hd = mission_counts[COUNT_HUMANS_DEPLOYED];
        if (hl > 0) {
            line(" ");
            if (f.humans_loaded < hl) v.result = 2;
        } else if (hd > 0) {
            line(" ");
            if (f.humans_deployed < hd) v.result = 2;
        }
    }

    // Works out the result from the mission's goals: casualties first, then targets, and with no
    // target goal from people, mines or plain flying. v.result comes in as 2 and stays so unless a
    // branch changes it.
    void target_check() {
        for (const debrief_facts::target& t : f.dead_drones) {
            // Failure and success flags count whoever destroyed the drone, but an outstanding
            // target must be the pilot's own kill.
            if (t.flags & DF_KILL_FAILURE) v.failure_kills++;
            if (t.flags & DF_KILL_SUCCESS) v.success_kills++;
            if ((t.flags & DF_KILL_OUTSTANDING) && t.player_kill) v.outstanding_kills++;
        }
        const int32_t fc = mission_counts[COUNT_FAILURE], sc = mission_counts[COUNT_SUCCESS],
                      oc = mission_counts[COUNT_OUTSTANDING];
        const int32_t hl = mission_counts[COUNT_HUMANS_LOADED],
                      hd = mission_counts[COUNT_HUMANS_DEPLOYED], m = f.mines_required;
        const int32_t goal = v.success_kills + v.outstanding_kills;
        // The limit itself is still allowed: with 2 permitted, the third casualty fails the
        // mission. This comes before all targets, so no number of kills makes up for it.
        if (v.failure_kills > fc) {
            line("Allied or civilian casualties too high.");
            v.result = 2;
        } else if (v.success_kills >= sc && sc > 0) {
            // Outstanding kills are added to the successes here. With 3 needed for success and 5
            // for outstanding, 3 successes and 1 outstanding kill give goal 4 and result 3, and
            // one more kill gives 4.
            if (goal >= oc) {
                v.result = 4;
                line(hl == 0 && hd == 0 && m == 0 ? "Enough targets for success."
                                                  : "Outstanding number of targets.");
            } else {
                v.result = 3;
                line("Enough targets for success.");
            }
            humans_check();
            if (m > 0) {
                if (f.mine_hits >= m) {
                    line("and enough mines successfully layed.");
                } else {
                    line("but not enough mines successfully layed.");
                    v.result = 2;
                }
            }
        } else if (sc == 0 && v.outstanding_kills > 0 && goal >= oc) {
            v.result = 4;
            line("Outstanding number of targets destroyed.");
            humans_check();
            // The result is already 4, so enough mines add just a line, while too few fail the
            // mission.
            mines_alone(m, false);
        } else if (sc == 0) {
            if (hl > 0) {
                line(" ");
                // With no targets asked for, the people decide the result in both directions.
                v.result = f.humans_loaded >= hl ? 3 : 2;
            } else if (hd > 0) {
                line(" ");
                v.result = f.humans_deployed >= hd ? 3 : 2;
            }
            mines_alone(m, true);
            // For a mission without any goal, a landing or an ending other than quitting is enough
            // for success, provided the aircraft wasn't lost.
            bool ended = f.end_reason != END_NONE && f.end_reason != END_QUIT;
            if (m == 0 && hd == 0 && hl == 0 && (f.touchdowns > 0 || ended) &&
                !is_loss(f.end_reason)) {
                line("Good flying.");
                v.result = 3;
            }
        } else {
            line("Insufficient targets destroyed.");
        }
        // Keeps what the goals gave before the flight rules change the result, so debrief_run can
        // decide whether the mission's failure text fits.
        v.target_result = v.result;
    }

    // Too few mines fail the mission in either mode. success_sets tells whether enough of them
    // make it a success, which is wanted only where no target goal has set the result.
    void mines_alone(int32_t m, bool success_sets) {
        if (m <= 0) return;
        if (f.mine_hits >= m) {
            line("Enough mines successfully layed.");
            if (success_sets) v.result = 3;
        } else {
            line("Not enough mines successfully layed.");
            v.result = 2;
        }
    }

    void reconnaissance() {
        if (f.recon_required <= 0) return;
        if (f.recon_sent < f.recon_required) {
            v.result = 2;
            line(f.recon_sent == 0 ? "You failed to send any reconnaissance data."
                                   : "You failed to send all required reconnaissance data.");
        } else {
            // An outstanding result is kept; any other becomes a success.
            if (v.result != 4) v.result = 3;
            line("Reconnaissance data was sent successfully.");
        }
    }

    void waypoint_targets() {
        if (f.waypoint_targets <= 0) return;
        if (f.waypoint_targets_destroyed < f.waypoint_targets) {
            // The wording depends on the result so far, so the line is chosen before the result is
            // lowered.
            line(v.result > 2 ? "However, not all waypoint targets were destroyed."
                              : "You also failed to destroy all waypoint targets.");
            v.result = 2;
            // Waypoint targets count as goals, so missing them also brings up the mission's
            // failure text.
            v.target_result = 2;
        } else {
            line("All waypoint targets were destroyed.");
        }
    }

    void extra_and_prohibited() {
        // The first extra target lifts a success to outstanding and further ones change nothing. A
        // failed mission isn't lifted.
        for (int32_t i = 0; i < f.extra_destroyed; i++)
            if (v.result == 3) v.result = v.target_result = 4;
        // Runs after the extra targets, so a prohibited one outweighs them: one of each takes 3 to
        // 4 and then to 2. The result of 2 ends the loop, so the line appears once.
        for (int32_t i = 0; i < f.keep_destroyed && v.result > 2; i++) {
            line("However, you destroyed a prohibited target.");
            v.result = 2;
            v.flight_result = 2;
        }
    }

    // Must run before loss_reason and landing, since fate_rule depends on the enemy_landing and
    // front_distance set here. Outside enemy territory both keep their zero from the fresh
    // verdict.
    void position() {
        v.not_back = !f.back_home;
        if (f.sector_side != 2) return;
        fail_flight();
        v.aborted = 1;
        v.enemy_landing = f.on_ground;
        v.front_distance = f.front_distance;
    }

    void loss_reason() {
        const int32_t reason = f.end_reason;
        if (!is_loss(reason)) return;
        line("Mission Failed - Vyr destroyed.");
        // The goals' own result stays in target_result.
        fail_flight();
        switch (reason) {
            case END_COLLISION:
                if (f.end_detail == 11) {
                    line("Vyr crash landed.");
                    fate_rule(true);
                    break;
                }
                if (f.end_detail != 0)
                    linef("Vyr collided with %s.", f.collided_with.c_str());
                else
                    line("Vyr crashed");
                // Too high above the ground for any chance of survival, so no random draw is made.
                if (f.height > 5120)
                    v.fate = 4;
                else
                    fate_rule(true);
                v.pilot_lost = 1;
                break;
            case END_DITCHED:
                fate_rule(true);
                // Over land there is no water to name: it reads as the crash it was.
                switch (f.feature) {
                    case FEATURE_RIVER: line("Vyr ditched in a river."); break;
                    case FEATURE_LAKE: line("Vyr ditched in a lake."); break;
                    case FEATURE_OCEAN: line("Vyr ditched in the sea."); break;
                    default: line("Vyr crashed"); break;
                }
                v.pilot_lost = 1;
                break;
            case END_CRASH_LANDING:
                fate_rule(true);
                line("Vyr crash landed.");
                v.pilot_lost = 1;
                break;
            case END_OVERSPEED:
                line("Vyr disintegrated due to excessive speed.");
                v.fate = 4;
                v.pilot_lost = 1;
                break;
            // is_loss lets five reasons through and four are handled above, so this one is being
            // shot down.
            default:
                if (!f.shot_down_by.empty())
                    linef("Vyr was shot down by %s.", f.shot_down_by.c_str());
                else
                    line("Vyr was shot down");
                v.fate = 4;
                v.pilot_lost = 1;
                break;
        }
        // position may have marked the flight as aborted over enemy territory, but a destroyed
        // aircraft is titled a failure.
        v.aborted = 0;
    }

    // m becomes the hardest landing recorded: 0 is none, 3 and 4 are heavy, and 5 or more is a
    // crash. One bad landing therefore counts even when a gentle one followed.
    void landing() {
        int32_t m = 0;
        for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r))
            if (r->type == DBRECORD_LANDING) m = std::max(m, r->e);
        const int32_t reason = f.end_reason;
        if (m == 0) {
            // A flight that already failed isn't given a second reason.
            if (v.result >= 3) {
                line("Mission failed because you did not land.");
                v.result = v.flight_result = 2;
            }
            // Simply leaving in the air turns the title into an aborted mission rather than a
            // failure.
            if (reason == END_NONE || reason == END_QUIT) v.aborted = 1;
        } else if (m >= 5) {
            line("Mission failed because you crash landed.");
            fail_flight();
            v.pilot_lost = 1;
            // Has no effect when loss_reason has already settled the fate.
            fate_rule(true);
        } else if (m >= 3) {
            if (v.result == 4) {
                line("Mission not outstanding due to heavy landing.");
                v.result = 3;
            }
        } else if (v.enemy_landing && reason != END_CRASH_LANDING) {
            line("Misson failed due to landing in enemy territory.");
            v.result = 2;
            fate_rule(false);
        } else if (v.not_back && !is_loss(reason)) {
            line("Mission failed due to not returning to landing point.");
            v.result = 2;
            fate_rule(false);
        }
    }

    // Runs after landing, the last rule that can set a fate. Fate 0 has no line, and the texts are
    // indexed by the fate number.
    void fate_line() {
        static const char* const lines[6] = {
            nullptr,
            "%s is missing in action.",
            "%s was captured by enemy forces and is now a prisoner of war.",
            "%s was injured.",
            "%s was killed.",
            "%s landed in enemy territory, but fortunately escaped."};
        if (v.fate >= 1 && v.fate <= 5) linef(lines[v.fate], f.pilot.c_str());
    }

    // Lists the tallies by killer and then by the victim's side. The headings are printed with the
    // first count found beneath them, so empty groups leave no trace in the text.
    void tally_listing() {
        static const char* const killers[3] = {nullptr, "\nTargets destroyed by other allied forces:",
                                               "\nTargets destroyed by enemy forces:"};
        static const char* const headings[3][3] = {
            {"  Friendly Fire Casualties Caused:", "  Enemy Targets:", "  Civilian Casualties:"},
            {"  Allied Friendly Fire Casualties:", "  Enemy Targets:", "  Civilian Casualties:"},
            {"  Allied Targets:", "  Enemy Friendly Fire Casualties:", "  Civilian Casualties:"}};
        for (int32_t k = 0; k < 3; k++) {
            bool killer_named = false;
            for (int32_t t = 0; t < 3; t++) {
                bool table_named = false;
                // Row 0 holds the objects that aren't counted.
                for (int32_t n = 1; n < DEBRIEF_OBJECTS; n++) {
                    int32_t count = v.tally[t][n][k];
                    if (!count) continue;
                    if (!killer_named) {
                        if (k == 0 && f.pilot_name.empty())
                            line("\nTargets destroyed by you:");
                        else if (k == 0)
                            linef("\nTargets destroyed by %s:", f.pilot_name.c_str());
                        else
                            line(killers[k]);
                        killer_named = true;
                    }
                    if (!table_named) {
                        line(headings[k][t]);
                        table_named = true;
                    }
                    char buffer[128];
                    std::snprintf(buffer, sizeof buffer, "  %d x %s", count,
                                  debrief_object_name(n, false));
                    line(buffer);
                }
            }
        }
    }
};

void yes_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_yes();
}
void no_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_no();
}
void retry_clicked(ui_object*, event* ev) {
    if (selected(ev)) debrief_retry();
}

ui_object* answer(const char* name, const char* label, int32_t x, int32_t y, ui_handler_fn fn) {
    return ui_object_create(UI_PUSH_BUTTON, debrief_question_box, name,
                            {{A_POS, {x, y}},
                             {A_SIZE, {50, 18}},
                             {A_TEXT, {label}},
                             {A_FONT, {&front_menu_font}},
                             {A_POPUP, {0}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {fn}}});
}

// Installed as the back hook by debrief_run, so that going back first leads to the logging
// question.
int32_t layout_hook() {
    return debrief_layout_buttons();
}

// Leaving the debriefing: the map's own Exit button back, the screen left.
void leave_map() {
    brief_stream_poll();
    ui_set_visible(map_exit_button, 1);
    ui_set_visible(map_debrief_exit_button, 0);
    debrief_question_box_show(0);
    ui_screen_back();
}

// Belongs to all three answers. Dropping the hook keeps the question from coming up again on later
// screens.
void after_answer() {
    dbrecord_restore_destroyed();
    gameflow_set_back_hook(nullptr);
}

// Without the music option the debriefing stays silent.
void stream_jingle(const char* name) {
    if (sound_music) music_start(name, 1, MUSIC_RATE, 0, 0);
}

// Awards still to be shown, the last one on top.
void show_awards(uint8_t flags, int32_t rank) {
    // Medal n has bit n of the flags. Going down from 3 leaves medal 1 uppermost among the medals,
    // and a promotion is put above them all.
    for (int32_t medal = 3; medal >= 1; medal--)
        if (flags & (1u << medal)) ui_screen_show_no_fade(medal_screens[medal - 1]);
    if ((flags & LOG_PROMOTED) && rank >= 3 && rank <= 7) {
        char name[32];
        // Ranks 3 to 7 use pictures 1 to 5, so rank 4 shows "promo002". Other ranks have no
        // promotion screen.
        std::snprintf(name, sizeof name, "menuscrn\\promo%03d.lbm", rank - 2);
        ui_set_picture(promo_screen, name);
        ui_screen_show_no_fade(promo_screen);
    }
}

// Asked only for a lost pilot. Fate 1 for missing and 0 for unsettled both end in the default.
int32_t status_of_fate(int32_t fate) {
    switch (fate) {
        case 2: return STATUS_POW;
        case 3: return STATUS_INJURED;
        // A death in training gets a status of its own.
        case 4: return game_flow == FLOW_TRAINING ? STATUS_KIT : STATUS_KIA;
        default: return STATUS_MIA;  // a lost pilot whose fate is unknown is missing
    }
}

}  // namespace

// Built hidden. debrief_layout_buttons shows it when the pilot wants to leave the map.
void debrief_build_question_box(ui_object* map) {
    debrief_question_box = ui_object_create(UI_WINDOW, map, "Debrief Log Do Not Log Box",
                                            {{A_POS, {170, 140}},
                                             {A_SIZE, {240, 100}},
                                             {A_VISIBLE, {0}}});
    ui_object* q = ui_object_create(UI_TEXT, debrief_question_box, "Debrief Log Question",
                                    {{A_POS, {10, 6}},
                                     {A_SIZE, {220, 40}},
                                     {A_WRAP, {1}},
                                     {A_FONT, {&front_menu_font}},
                                     {A_TEXT_OPTION, {1}},
                                     {A_PICKABLE, {0}}});
    ui_set_text(q, "Do you wish to log this mission?");
    debrief_yes_button = answer("Yeap", "Yes", 30, 50, yes_clicked);
    debrief_no_button = answer("No", "No", 120, 50, no_clicked);
    debrief_retry_button = answer("Retry", "Retry", 75, 75, retry_clicked);
}

void debrief_question_box_show(int32_t on) {
    if (debrief_question_box) ui_set_visible(debrief_question_box, on);
}

// The order matters: each object first stands for itself, then the uncounted ones are set to 0,
// and the groups come last.
void debrief_init() {
    for (int32_t n = 0; n < DEBRIEF_OBJECTS; n++) debrief_alias[n] = n;
    for (int32_t n : {0, 13, 19, 25, 28, 102, 141, 144}) debrief_alias[n] = 0;
    struct group {
        int32_t to;
        std::initializer_list<std::pair<int32_t, int32_t>> from;  // inclusive ranges
    };
    // Variants of one object are counted and named as a single type, so 154 and 155 both appear as
    // 153. A number used as a target must not appear in another group's ranges, because the
    // tallies follow the alias just once.
    const group groups[] = {
        {11, {{41, 41}, {62, 62}, {195, 195}, {197, 197}, {257, 257}}},
        {16, {{350, 370}, {374, 383}}},
        {64, {{103, 103}}},
        {99, {{100, 101}}},
        {111, {{46, 46}}},
        {153, {{154, 155}}},
        {156, {{157, 168}, {185, 188}}},
        {216, {{426, 426}}},
        {243, {{472, 472}}},
        {267, {{264, 264}, {476, 476}}},
        {273, {{38, 38}}},
        {408, {{412, 412}}},
        {442, {{482, 483}}},
        {447, {{334, 334}}},
        {473, {{312, 312}}},
        {480, {{215, 215}, {341, 341}, {440, 440}, {443, 443}, {481, 481}}},
        {640, {{916, 918}}},
        {678, {{679, 679}}},
        {680, {{681, 682}, {696, 696}, {708, 708}, {710, 710}, {712, 712}, {714, 714},
               {716, 716}, {718, 718}, {720, 720}}},
        {686, {{687, 695}}},
        {743, {{919, 921}}},
        {769, {{772, 772}, {775, 775}, {778, 778}}},
        {797, {{798, 806}}},
        {807, {{808, 816}, {819, 828}}},
        {829, {{874, 874}, {879, 879}}},
        {833, {{834, 834}, {838, 838}, {841, 841}}},
        {844, {{847, 847}, {849, 849}}},
        {880, {{881, 889}}},
        {932, {{935, 935}, {938, 938}, {941, 941}, {944, 944}, {947, 947}, {949, 949},
               {952, 952}, {955, 955}, {958, 958}, {961, 961}, {964, 964}}},
        {984, {{987, 989}}},
    };
    for (const group& g : groups)
        for (auto [first, last] : g.from)
            for (int32_t n = first; n <= last; n++) debrief_alias[n] = g.to;
}

// Numbers outside the table and empty entries get a fixed name, so callers may pass a recorded
// number unchecked.
const char* debrief_object_name(int32_t number, bool short_name) {
    if (number < 0 || number >= objects3d_count || !objects3d_table || !objects3d_table[number])
        return "unknown object";
    const object_3d* o = objects3d_table[number];
    return short_name ? o->name : o->long_name;
}

// Copies the texts, with null becoming empty, so they don't depend on the mission's own storage
// during the flight.
void debrief_set_outcome_texts(const char* failure, const char* success, const char* outstanding) {
    const char* texts[3] = {failure, success, outstanding};
    for (int i = 0; i < 3; i++) outcome_texts[i] = texts[i] ? texts[i] : "";
}

void debrief_evaluate(const debrief_facts& f, debrief_verdict& v) {
    v = debrief_verdict{};
    // The goals start as failed and must be earned, while the flight starts as good and can be
    // spoilt.
    v.result = 2;
    v.target_result = 2;
    v.flight_result = 3;
    // With nothing recorded the verdict stays a failure without text, and debrief_run shows no
    // result for it.
    if (dbrecord_count() == 0) return;
    v.flight_time = dbrecord_total_time();
    // The order is part of the rules. Kills are counted before the goals use them, the position is
    // known before a fate is drawn, and both the fate line and the listing follow once everything
    // is settled.
    verdict_work w{v, f};
    w.kill_tallies();
    w.target_check();
    w.reconnaissance();
    w.waypoint_targets();
    w.extra_and_prohibited();
    w.position();
    w.loss_reason();
    w.landing();
    w.fate_line();
    w.tally_listing();
}

// Reads ground objects, drones and counters as the flight left them, so it has to run before an
// answer calls dbrecord_restore_destroyed.
debrief_facts debrief_gather() {
    debrief_facts f;
    f.end_reason = end_reason;
    f.end_detail = end_detail;
    task* user = task_user();
    drone* player = user ? task_first_drone(user) : nullptr;
    f.player = player;
    if (player && player->first_waypoint) waypoint_select(player->first_waypoint);
    int32_t x = 0, y = 0, z = 0;
    // The flight model's position is preferred, with the player's drone as the fallback. With
    // neither, the origin is used.
    if (flight_model.vp) {
        x = flight_model.vp->x;
        y = flight_model.vp->y;
        z = flight_model.vp->z;
    } else if (player && player->inst.vp) {
        x = player->inst.vp->x;
        y = player->inst.vp->y;
        z = player->inst.vp->z;
    }
    int32_t ground = terrain_height(x, y);
    f.height = z - ground;
    f.on_ground = z <= ground;
    f.feature = feature_at_point(x, y);
    f.sector_side = gameplay_sector_side(x, y);
    f.front_distance = gameplay_front_distance(x, y);
    waypoint* last = player ? player->first_waypoint : nullptr;
    while (last && last->next) last = last->next;
    // The last waypoint of the route serves as home. A flight without waypoints counts as having
    // returned.
    f.back_home = !last || gameplay_point_near_home(x, y, last);
    for (waypoint* w = player ? player->first_waypoint : nullptr; w; w = w->next) {
        if (w->type != WP_TARGET) continue;
        gndobj_entry* e = gameplay_nearest_ground_object(w->x, w->y);
        // A target waypoint with no ground object near it isn't required, so it can't fail the
        // mission.
        if (!e) continue;
        f.waypoint_targets++;
        if (e->flags & GNDOBJ_DESTROYED) f.waypoint_targets_destroyed++;
    }
    for (const gameplay_object& o : gameplay_object_table) {
        if (o.kind != GP_EXTRA && o.kind != GP_KEEP) continue;
        gndobj_entry* e = gameplay_nearest_ground_object(o.x, o.y);
        if (!e || !(e->flags & GNDOBJ_DESTROYED)) continue;
        (o.kind == GP_EXTRA ? f.extra_destroyed : f.keep_destroyed)++;
    }
    f.recon_required = mission_recon_required();
    f.recon_sent = recon_reports_sent;
    f.humans_loaded = people_picked_up;
    f.humans_deployed = people_set_down;
    f.mines_required = mines_total;
    f.mine_hits = mines_good;
    for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r))
        if (r->type == DBRECORD_LANDING) f.touchdowns++;
    // Uses the same two signs of a player kill as kill_tallies. The test for a player matters,
    // because without one a record with no killer drone would match null against null.
    auto player_killed = [&](const drone* d) {
        for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r))
            if (r->type == DBRECORD_MOBILE_KILL && r->victim == &d->inst &&
                (r->d == 3 || (player && r->killer_drone == player)))
                return true;
        return false;
    };
    for (task* t = task_first(); t; t = task_next(t))
        for (drone* d = task_first_drone(t); d; d = d->next) {
            // Visits the drone itself, then its members: the first step goes to d->members and
            // later ones follow next. Leaving out the members would lose kills within a formation.
            for (drone* m = d; m; m = m == d ? d->members : m->next)
                if (m->dead) f.dead_drones.push_back({m->flags, player_killed(m)});
        }
    // The bounds protect the alias table. An uncounted object such as 13 is given by its own short
    // name, while 103 gets the long name of 64.
    if (f.end_reason == END_COLLISION && f.end_detail > 0 && f.end_detail < DEBRIEF_OBJECTS) {
        int32_t n = f.end_detail;
        f.collided_with = debrief_alias[n] == 0 ? debrief_object_name(n, true)
                                                : debrief_object_name(debrief_alias[n], false);
    }
    if (f.end_reason == END_SHOT_DOWN && f.end_detail > 0)
        f.shot_down_by = debrief_object_name(f.end_detail, false);
    f.enemy_aaa = gameplay_kind1_object_type(2);
    f.enemy_sam = gameplay_kind2_object_type(2);
    // The display name goes into the fate line and the plain name into the listing, where an empty
    // one reads as "you".
    const char* pilot = log_current ? log_display_name(log_current) : nullptr;
    const char* name = log_current ? log_name(log_current) : nullptr;
    f.pilot = pilot ? pilot : "";
    f.pilot_name = name ? name : "";
    return f;
}

void debrief_run() {
    brief_set_title("Debrief");
    map_tool_boxes_hide();
    debrief_question_box_show(0);
    map_waypoint_bounds();
    // No second flight and no track walking before the question is answered.
    if (brief_takeoff_button) ui_set_visible(brief_takeoff_button, 0);
    for (ui_object* b : brief_nav_buttons)
        if (b) ui_set_visible(b, 0);
    if (subtitles_box) ui_set_visible(subtitles_box, 1);
    brief_subtitles_size(210);
    map_tool_box_show(game_mode == 0 && mission_planner_option);
    // The debriefing has its own exit button in place of the map's. leave_map swaps them back.
    ui_set_visible(map_exit_button, 0);
    ui_set_visible(map_debrief_exit_button, 1);
    gameflow_set_back_hook(layout_hook);
    map_tool_reset();

    debrief_facts facts = debrief_gather();
    debrief_evaluate(facts, debrief_last);
    // Changes the result alone. The lines already written and the kill counts stay as evaluated.
    if (developer_shift()) debrief_last.result = 3;
    const debrief_verdict& v = debrief_last;
    // Nothing was recorded, so the plain title stays, without verdict, text or jingle.
    if (dbrecord_count() == 0) {
        brief_set_subtitles("");
        return;
    }
    std::string title = "Debrief";
    std::string shown;
    switch (v.result) {
        case 3:
            title += " - SUCCESS";
            shown = outcome_texts[1];
            break;
        case 4:
            title += " - OUTSTANDING";
            shown = outcome_texts[2];
            break;
        default:
            title += v.aborted ? " - ABORTED" : " - FAILURE";
            // The mission's failure text speaks of missed goals. When the flight itself was
            // spoilt, the lines in v.text give the reason instead.
            if (v.target_result == 2 && v.flight_result != 2) shown = outcome_texts[0];
            break;
    }
    brief_set_title(title.c_str());
    shown += "\n" + v.text;
    brief_set_subtitles(shown.c_str());
    // The death jingle can replace only the failure one, since success and outstanding are tested
    // first.
    const char* jingle = v.result == 3   ? "sound\\success.raw"
                         : v.result == 4 ? "sound\\outstand.raw"
                         : v.pilot_lost  ? "sound\\death.raw"
                                         : "sound\\fail.raw";
    stream_jingle(jingle);
}

// In a campaign each flight counts, so no question is asked and the verdict is logged at once.
// Elsewhere the box appears, with Retry offered in game mode 0.
int32_t debrief_layout_buttons() {
    if (game_flow == FLOW_CAMPAIGN) {
        debrief_question_box_show(0);
        debrief_yes();
        return 1;
    }
    debrief_question_box_show(1);
    ui_set_visible(debrief_retry_button, game_mode == 0);
    return 1;
}

// Training and single missions store their state directly, while campaign_log_result also steps
// the level and seed. The totals below are added in every flow.
void debrief_log_mission(const debrief_verdict& v) {
    pilot_log* log = log_current;
    if (!log) return;
    if (game_flow == FLOW_TRAINING || game_flow == FLOW_SINGLE)
        log_set_mission_state(log, mission_log_number, v.result);
    else if (game_flow == FLOW_CAMPAIGN)
        campaign_log_result(v.result);
    log_add_total_time(log, v.flight_time);
    // Training hours count towards the total time but not as combat.
    if (game_flow == FLOW_SINGLE || game_flow == FLOW_CAMPAIGN) log_add_combat_time(log, v.flight_time);
    log_add_missions(log, 1);
    if (v.result == 2) log_add_failures(log, 1);
    if (v.result == 3) log_add_successes(log, 1);
    if (v.result == 4) log_add_outstanding(log, 1);
    log_add_air_kills(log, v.air_kills);
    log_add_ground_kills(log, v.ground_kills);
    log_add_friendly_kills(log, v.friendly_kills);
    if (v.pilot_lost) {
        // debrief_yes reads this status afterwards to decide whether the pilot can go on.
        log_set_status(log, status_of_fate(v.fate));
        log_add_aircraft_lost(log, 1);
    }
    log_save(log);
}

// The order matters: the mission is logged first, so that the career update sees its result and
// any campaign award, and the pilot's status is read after both.
void debrief_yes() {
    leave_map();
    debrief_log_mission(debrief_last);
    if (log_current) log_update_career(log_current);
    mission_list_compile();
    after_answer();
    // campaign_log_result returns early without a pilot, so the result is also stored here.
    if (game_flow == FLOW_CAMPAIGN) campaign_last_result = debrief_last.result;
    bool active = log_current && log_status(log_current) == STATUS_ACTIVE;
    if (log_current && !active) {
        // The lost pilot's campaign is put aside for a successor, and the flag tells the log
        // screen that the next active pilot takes it over.
        log_campaign_stash(log_current);
        campaign_handover = 1;
        ui_screen_show(log_screen);
    }
    debrief_awards = log_current ? log_flags(log_current) : 0;
    if (developer_shift()) debrief_awards = LOG_PROMOTED | LOG_MEDAL_1 | LOG_MEDAL_2 | LOG_MEDAL_3;
    if (debrief_awards) {
        stream_jingle("sound\\medal.raw");
        // These screens lie over whatever was shown before, so a lost pilot's awards appear above
        // the log screen.
        show_awards(debrief_awards, log_current ? log_rank(log_current) : 0);
    } else if (game_flow == FLOW_CAMPAIGN && active) {
        campaign_enter_situation();
    }
}

// Nothing is logged, so the pilot's log stays as it was before the flight.
void debrief_no() {
    leave_map();
    after_answer();
    if (game_flow == FLOW_CAMPAIGN) campaign_enter_situation();
}

// Loads the selected mission again without logging the flight. With no mission selected it just
// leaves the map.
void debrief_retry() {
    leave_map();
    after_answer();
    if (mission* m = mission_selected()) mission_load_selected(m);
}

void debrief_award_clicked(ui_object* o, event* ev) {
    if (!selected(ev)) return;
    int32_t value = ui_get_user_value(o);
    // User values 1 to 4 stand for bits 0 to 3. Dismissing value 3 with flags 5 clears bit 2 and
    // leaves 1, so one more screen is still to come.
    if (value >= 1 && value <= 4) debrief_awards &= static_cast<uint8_t>(~(1u << (value - 1)));
    ui_screen_back_no_fade();
    bool active = log_current && log_status(log_current) == STATUS_ACTIVE;
    // Mirrors the end of debrief_yes: the Situation screen waits for the last award, and a pilot
    // who is no longer active isn't taken there.
    if (!debrief_awards && game_flow == FLOW_CAMPAIGN && active) campaign_enter_situation();
}

// The object's user value decides which bit is cleared, just as for the medals.
void debrief_promotion_exit(ui_object* o, event* ev) {
    debrief_award_clicked(o, ev);
}
