/*
 * Carries a two-player flight over the link: each frame it packs this machine's aircraft, target,
 * launch, decoys and end reason into one 96-byte record, and turns the partner's record into
 * changes of the partner's table entry and drone. Launches, decoys and canned calls are held as
 * they happen and go out once, with the next record built. On both sides the record comes first,
 * then the kill list, then the ground-object list, whose lengths follow from the counts in that
 * record. pair_start resets this state and has to run before a flight's first frame.
 */
#include "game/netplay/pair.h"

#include <cstdio>
#include <cstring>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/models/models.h"
#include "game/netplay/killpass.h"
#include "game/netplay/netplay.h"
#include "game/netplay/players.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/view3d.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/network/secure.h"
#include "library/os/cursor.h"
#include "library/system/key.h"

// The 48 bytes are three position words and nine orientation words; the 6 are the single-byte
// fields from AT_KILLS to AT_FLAGS, and the last 2 are padding that goes out as zero.
static_assert(PAIR_RECORD_SIZE == 48 + 4 + 4 + 12 + 4 + 4 + 12 + 6 + 2);
static_assert(NET_KILL_RECORD_SIZE == 4 && NET_GOB_RECORD_SIZE == 12);
// Each list travels as one packet built in a MAX_PACKET_SIZE buffer, so raising either maximum has
// to keep it within this bound: 63 x 4 and 21 x 12 both give 252 bytes.
static_assert(int32_t{PAIR_KILLS_MAX} * NET_KILL_RECORD_SIZE <= MAX_PACKET_SIZE - 5);
static_assert(int32_t{PAIR_GOBS_MAX} * NET_GOB_RECORD_SIZE <= MAX_PACKET_SIZE - 5);
// Shows that 21 is the largest count that fits: 22 x 12 is 264, over the 255 data bytes of a link
// frame.
static_assert((PAIR_GOBS_MAX + 1) * NET_GOB_RECORD_SIZE > 255);

// pair_out has to stay as built until pair_send_lists has run, which reads the announced counts
// back from it.
pair_record pair_out{}, pair_in{};
// While this is PAIR_SET_NONE, the message keys are ignored and a received call is neither shown
// nor played.
int32_t pair_message_set = PAIR_SET_NONE;
char canned_messages[PAIR_SETS][PAIR_MESSAGES][PAIR_MESSAGE_LENGTH + 1] = {};

namespace {

// Offsets inside the record.
enum : int32_t {
    // The writer seeks to some of these and otherwise relies on fields following each other, so a
    // moved field needs the order of the writes and reads changed as well.
    AT_STATE = 0,
    AT_SPEED = 48,
    AT_WEAPON = 52,
    AT_TARGET = 56,
    AT_PARAM = 68,
    AT_KIND = 72,
    AT_AIM = 76,
    AT_KILLS = 88,
    AT_GOBS = 89,
    AT_REASON = 90,
    AT_CANNED = 91,
    AT_TICKS = 92,
    AT_FLAGS = 93,
};

// These names are also the first part of the preference keys, as in "Gunner to Pilot 0", so a
// changed name no longer finds the texts saved under the old one.
const char* const SET_NAMES[PAIR_SETS] = {"Gunner to Pilot", "Pilot to Gunner", "Leader Wingman"};
// A text has at most 17 characters; "GOING ROUND AGAIN" fills that exactly.
const char* const DEFAULT_MESSAGES[PAIR_SETS][PAIR_MESSAGES] = {
    {"BREAK LEFT", "BREAK RIGHT", "BREAK OFF", "SLOW DOWN", "FLY FASTER", "TURN LEFT", "TURN RIGHT",
     "STRAIGHT AHEAD", "GO ROUND AGAIN", "LET'S GO HOME"},
    {"TARGET LEFT", "TARGET RIGHT", "TARGET AHEAD", "TARGET BEHIND", "TAKE DEFENCES", "TAKE GND TARGETS",
     "TAKE AIR TARGETS", "HOLD YOUR FIRE", "GOING ROUND AGAIN", "LET'S GO HOME"},
    {"BREAK LEFT", "BREAK RIGHT", "BREAK OFF", "REGROUP", "TAKE DEFENCES", "TAKE GND TARGETS",
     "TAKE AIR TARGETS", "LOW ON WEAPONS", "GOING ROUND AGAIN", "I'M GOING HOME"},
};

// The held launch and decoys of this frame.
struct held_launch {
    // The other fields count only while this is true; pair_build_record clears it once the launch
    // is in a record.
    bool launched;
    int32_t weapon_type, param;
    int32_t aim[3];
} held{};
bool chaff_held = false, flare_held = false;
// Numbered 1..10 as on the wire, with 0 for no call.
int32_t pending_message = 0;
// A sender with an end reason repeats PAIR_HAS_REASON in each record, so this keeps the death text
// to one showing a flight.
bool partner_death_announced = false;
bool link_failed = false;
bool no_drone_said = false;
// The static target made for the partner's drone, released when it is replaced.
target_handle* partner_static_target = nullptr;

// 0 is a frame of the flight's start, which both machines fly without time.
constexpr int32_t TICKS_MAX = 200;
// The countdown's frames when the partner's flight ends: this frame and the next.
constexpr int32_t PARTNER_ENDING_FRAMES = 2;

// Reasons that count as a defeat of the player who has them: in mode 1 they set the result to -1
// on that machine and to 1 on the partner's.
bool reason_lost(int32_t r) {
    return r == 2 || r == 3 || r == 4 || r == 10 || r == 11 || r == 12;
}
// Reasons that, when received, stop this flight at once instead of through the end countdown.
bool link_reason(int32_t r) {
    return r == 5 || r == 6 || r == 7;
}
// A weapon a drone can fire for its player: 1..38 but the two that none launches.
bool launchable(int32_t type) {
    return type >= 1 && type <= 38 && type != 20 && type != 29;
}
// Both ends of each range belong to the world. Only the position is judged, not the orientation
// that comes with it.
bool in_world(const vector3& p) {
    return p.x >= 0 && p.x <= NET_MAX_XY && p.y >= 0 && p.y <= NET_MAX_XY && p.z >= 0 && p.z <= NET_MAX_Z;
}

// Table entry 0 is player 1 and entry 1 is player 2 on both machines, so the partner is whichever
// entry is not the own one.
int32_t partner_index() {
    return net_own_index == 1 ? 0 : 1;
}
net_player& partner() {
    return net_player_table[partner_index()];
}

// A mission without a drone for the partner flies on; what needs that drone is skipped.
drone* partner_drone() {
    // May be null, and callers have to allow for it; the note on stderr appears once a flight,
    // since this is asked several times a frame.
    drone* d = partner().player_drone;
    if (!d && !no_drone_said) {
        std::fprintf(stderr, "two-player link: the partner has no drone in this mission\n");
        no_drone_said = true;
    }
    return d;
}

void destroy_partner_drone() {
    drone* d = partner_drone();
    // Several paths of one record can lead here, and the dead flag keeps a drone already dead from
    // being destroyed again.
    if (d && !d->dead) netplay.destroy_mobile(d, 0);
}

void own_end(int32_t reason) {
    netplay.end_flight(reason);
}

// Leaves the writer just behind the three words, which the callers use: after AT_TARGET (56) it
// stands at 68, which is AT_PARAM.
void write3(byte_writer& w, int32_t at, const int32_t* v) {
    w.seek(at);
    for (int i = 0; i < 3; i++) w.le32(static_cast<uint32_t>(v[i]));
}
// The cursor is taken by value, so the caller's own position does not move.
void read3(byte_cursor c, int32_t* v) {
    for (int i = 0; i < 3; i++) v[i] = c.le32s();
}
byte_cursor at(const uint8_t* data, int32_t length, int32_t offset) {
    byte_cursor c(data, length);
    c.take(offset);
    return c;
}
// A 1.31 value from the wire; the most negative one cannot be negated and is taken one up.
int32_t fix_from_wire(int32_t v) {
    return v == INT32_MIN ? -INT32_MAX : v;
}

void log_record(const char* event, const pair_record& r) {
    char fields[200];
    std::snprintf(fields, sizeof fields,
                  "\"frame_count\":%d,\"global_time\":%d,\"kills\":%d,\"gobs\":%d,\"flags\":%d,\"end_reason\":%d,"
                  "\"canned\":%d,\"ticks\":%d,\"x\":%d,\"y\":%d,\"z\":%d",
                  frame_count, global_time, r.kill_count, r.gob_count, r.flags, r.end_reason, r.canned, r.ticks,
                  r.state.position.x, r.state.position.y, r.state.position.z);
    netplay.log(event, fields);
}

// The link cannot be followed or has given up: the flight ends at once and nothing more comes.
void link_down(int32_t reason, const char* cause) {
    // Set before anything else here; from now on pair_receive_frame returns without waiting for
    // the link.
    link_failed = true;
    char fields[80];
    std::snprintf(fields, sizeof fields, "\"reason\":%d,\"cause\":\"%s\"", reason, cause);
    netplay.log("pair_link_down", fields);
    own_end(reason);
    game_running = 0;
}

// Modes 1, 2 and 6 pass. The check runs at the start and again before each record is built, so a
// mode that changed during the flight is caught too.
void check_mode(const char* who) {
    switch (game_mode) {
        case 1:
        case 2:
        case 6:
            return;
        case GAME_SINGLE:
            fatal_error("GAME_SINGLE is not a two player mode.", who, __LINE__);
            return;
        case 4:
        case 5:
            fatal_error("GAME_MULTI_PLAYER is not a two player mode.", who, __LINE__);
            return;
        default:
            fatal_error("Unknown game mode (%d).", who, __LINE__, game_mode);
    }
}

}  // namespace

// ---- the wire ----

void pair_write_record(const pair_record& r, uint8_t out[PAIR_RECORD_SIZE]) {
    // Also zeroes the two padding bytes at 94 and 95, which nothing below writes.
    std::memset(out, 0, PAIR_RECORD_SIZE);
    byte_writer w(out, PAIR_RECORD_SIZE);
    // Used as an array of three, so x, y and z have to lie next to each other as 32-bit values.
    const int32_t* pos = &r.state.position.x;
    write3(w, AT_STATE, pos);
    for (int i = 0; i < 9; i++) w.le32(static_cast<uint32_t>(r.state.orientation.m[i]));
    w.seek(AT_SPEED);
    w.le32(static_cast<uint32_t>(r.speed));
    w.le32(static_cast<uint32_t>(r.weapon_type));
    write3(w, AT_TARGET, r.target);
    w.le32(static_cast<uint32_t>(r.weapon_param));
    w.le32(static_cast<uint32_t>(r.target_kind));
    write3(w, AT_AIM, r.aim);
    // The aim ends at 76 + 12 = 88, which is AT_KILLS, so the six bytes follow without a seek.
    // Their order is the one pair_read_record takes them in.
    w.u8(r.kill_count);
    w.u8(r.gob_count);
    w.u8(r.end_reason);
    w.u8(r.canned);
    w.u8(r.ticks);
    w.u8(r.flags);
}

bool pair_read_record(const uint8_t* data, int32_t length, pair_record* r) {
    *r = pair_record{};
    // The result is already reset at this point, so a refused length leaves an empty record and
    // not the last frame's.
    if (!data || length != PAIR_RECORD_SIZE) return false;
    byte_cursor c(data, length);
    int32_t* pos = &r->state.position.x;
    for (int i = 0; i < 3; i++) pos[i] = c.le32s();
    for (int i = 0; i < 9; i++) r->state.orientation.m[i] = fix_from_wire(c.le32s());
    r->speed = c.le32s();
    r->weapon_type = c.le32s();
    // The running cursor has read 48 + 4 + 4 bytes and stops here at 56; the remaining fields are
    // read through cursors of their own, placed by offset.
    read3(at(data, length, AT_TARGET), r->target);
    r->weapon_param = at(data, length, AT_PARAM).le32s();
    r->target_kind = at(data, length, AT_KIND).le32s();
    read3(at(data, length, AT_AIM), r->aim);
    byte_cursor tail = at(data, length, AT_KILLS);
    r->kill_count = tail.u8();
    r->gob_count = tail.u8();
    r->end_reason = tail.u8();
    r->canned = tail.u8();
    r->ticks = tail.u8();
    r->flags = tail.u8();
    if (!c.ok || !tail.ok) return false;
    if (r->end_reason > 12 || r->kill_count > PAIR_KILLS_MAX || r->gob_count > PAIR_GOBS_MAX) return false;
    // What follows is taken in a harmless form.
    if (r->ticks > TICKS_MAX) r->ticks = TICKS_MAX;
    // 0 means no call, so an unknown number is silently ignored by pair_apply_record.
    if (r->canned > PAIR_MESSAGES) r->canned = 0;
    if (r->target_kind < 0 || r->target_kind > 2) {
        r->target_kind = 0;
        std::memset(r->target, 0, sizeof r->target);
    }
    // Clearing the flag is enough, because pair_apply_record looks at the weapon fields only when
    // it is set.
    if ((r->flags & PAIR_LAUNCHED) && !launchable(r->weapon_type)) r->flags &= static_cast<uint8_t>(~PAIR_LAUNCHED);
    return true;
}

// The buffer has to hold count x 4 bytes; pair_send_lists keeps the count within PAIR_KILLS_MAX.
void pair_write_kills(const net_kill_record* k, int32_t count, uint8_t* out) {
    byte_writer w(out, count * NET_KILL_RECORD_SIZE);
    for (int32_t i = 0; i < count; i++) {
        w.le16(static_cast<uint16_t>(k[i].drone_number));
        w.u8(k[i].task_number);
        w.u8(k[i].side);
    }
}

void pair_write_gobs(const net_gob_record* g, int32_t count, uint8_t* out) {
    // A record uses 9 of its 12 bytes (x, y and side). The clearing makes the other three zero,
    // and the seek below steps over them.
    std::memset(out, 0, static_cast<size_t>(count * NET_GOB_RECORD_SIZE));
    byte_writer w(out, count * NET_GOB_RECORD_SIZE);
    for (int32_t i = 0; i < count; i++) {
        w.seek(i * NET_GOB_RECORD_SIZE);
        w.le32(static_cast<uint32_t>(g[i].x));
        w.le32(static_cast<uint32_t>(g[i].y));
        w.u8(g[i].side);
    }
}

// Whole records only: 10 bytes give 2 kills and the last two bytes are ignored. The array has to
// have room for PAIR_KILLS_MAX entries.
int32_t pair_read_kills(const uint8_t* data, int32_t length, net_kill_record* out) {
    int32_t n = length / NET_KILL_RECORD_SIZE;
    if (n > PAIR_KILLS_MAX) n = PAIR_KILLS_MAX;
    byte_cursor c(data, n * NET_KILL_RECORD_SIZE);
    for (int32_t i = 0; i < n; i++) {
        out[i].drone_number = static_cast<int16_t>(c.le16());
        out[i].task_number = c.u8();
        out[i].side = c.u8();
        if (out[i].side > 2) out[i].side = 0;
    }
    // All or nothing: if the cursor ran out of data, none of the entries count.
    return c.ok ? n : 0;
}

int32_t pair_read_gobs(const uint8_t* data, int32_t length, net_gob_record* out) {
    int32_t n = length / NET_GOB_RECORD_SIZE;
    if (n > PAIR_GOBS_MAX) n = PAIR_GOBS_MAX;
    for (int32_t i = 0; i < n; i++) {
        // Each record gets a fresh cursor at its own offset, since reading stops 3 bytes short of
        // the next one.
        byte_cursor c = at(data, length, i * NET_GOB_RECORD_SIZE);
        out[i].x = c.le32s();
        out[i].y = c.le32s();
        out[i].side = c.u8();
        if (out[i].side > 2) out[i].side = 0;
        if (!c.ok) return 0;
    }
    return n;
}

// ---- building and applying ----

void pair_build_record(pair_record* r) {
    *r = pair_record{};
    // Without a viewpoint the state stays all zero from the reset above.
    if (const viewpoint* vp = flight_model.vp) r->state = {{vp->x, vp->y, vp->z}, vp->m};
    r->speed = flight_model.knots;
    int32_t ticks = link_local_ticks;
    // Limited to what a byte holds, so that 300 goes out as 255 and does not wrap round to 44.
    r->ticks = static_cast<uint8_t>(ticks < 0 ? 0 : ticks > 255 ? 255 : ticks);

    const target_handle& t = designated_target;
    // The object is asked after before its pointer is followed, as a target can vanish while it is
    // still designated.
    if (t.kind == TARGET_MOBILE && t.object && !target_object_gone(&t)) {
        const object_instance* inst = static_cast<const object_instance*>(t.object);
        // Only a drone can be named to the partner; any other mobile object goes as no target.
        if (inst->user_type == 1 && inst->owner) {
            const drone* d = static_cast<const drone*>(inst->owner);
            r->target_kind = 2;
            // A pointer means nothing on the other machine, so the drone is named by task number
            // and then its number within the task; the receiver looks it up in this order.
            r->target[0] = d->task_number;
            r->target[1] = d->number;
        }
    } else if (t.kind == TARGET_STATIC || t.kind == TARGET_POINT) {
        // A fixed target is named by its place alone; the partner finds its own ground object
        // there.
        r->target_kind = 1;
        r->target[0] = t.x;
        r->target[1] = t.y;
        r->target[2] = t.z;
    }

    if (end_countdown > 0) r->flags |= PAIR_ENDING;
    // Taken once and cleared, so a key press is heard in one record only.
    r->canned = static_cast<uint8_t>(pending_message);
    pending_message = 0;
    if (held.launched) {
        r->flags |= PAIR_LAUNCHED;
        r->weapon_type = held.weapon_type;
        r->weapon_param = held.param;
        if (held.weapon_type == 19) std::memcpy(r->aim, held.aim, sizeof r->aim);
        held.launched = false;
    }
    if (chaff_held) r->flags |= PAIR_CHAFF;
    if (flare_held) r->flags |= PAIR_FLARE;
    chaff_held = flare_held = false;

    // The reader refuses a whole record with a reason above 12, so anything outside 0..12 is sent
    // as 0.
    r->end_reason = static_cast<uint8_t>(end_reason >= 0 && end_reason <= 12 ? end_reason : 0);
    // The first result stands: once it is 1 or -1, later reasons no longer change it.
    if (game_mode == 1 && two_player_result == 0) {
        if (reason_lost(end_reason)) two_player_result = -1;
        if (end_reason == END_PARTNER_DEAD) two_player_result = 1;
    }
    if (r->end_reason != 0) r->flags |= PAIR_HAS_REASON;

    // Runs after the end reason was copied, so a reason that own_end sets here can reach the
    // partner only with a later record. The flag itself is repeated as long as the drone is dead.
    if (drone* d = partner_drone(); d && d->dead) {
        r->flags |= PAIR_SEES_DEAD;
        if (game_mode == 1) own_end(END_PARTNER_DEAD);
    }
}

void pair_apply_record(const pair_record& r) {
    net_player& p = partner();
    // A position outside the world keeps the whole previous state, orientation included; the speed
    // is taken all the same.
    if (in_world(r.state.position)) p.state = r.state;
    p.speed = r.speed;
    // Only player 2 takes over the time, so that player 1's clock leads for both machines.
    if (two_player_number == 2) link_frame_ticks = r.ticks;

    drone* d = partner_drone();
    if (d) {
        // The handle made for the last record is released here. The drone has to let go of it
        // first, or its current_target would point at a released handle.
        if (partner_static_target) {
            if (d->current_target == partner_static_target) d->current_target = nullptr;
            target_release(partner_static_target);
            partner_static_target = nullptr;
        }
        // Cleared for each record, so no target, or one that is not found below, leaves the drone
        // without any.
        d->current_target = nullptr;
        if (r.target_kind == 1) {
            int32_t where[3] = {r.target[0], r.target[1], r.target[2]};
            if (gndobj_entry* e = gndobj_find_at(where)) {
                partner_static_target = target_new_static(e, where);
                d->current_target = partner_static_target;
            }
        } else if (r.target_kind == 2) {
            // This is the target drone's own handle, only borrowed, so it is never stored in
            // partner_static_target and never released here.
            if (drone* t = netplay.find_drone(r.target[0], r.target[1])) d->current_target = &t->own_handle;
        }
    }

    if (r.flags & PAIR_LAUNCHED) {
        // The launch is only noted in the partner's table entry; no round is made in this
        // function.
        p.target_kind = r.target_kind;
        p.weapon_type = r.weapon_type;
        p.weapon_param = r.weapon_param;
        if (r.weapon_type == 1 || r.weapon_type == 19) {
            std::memcpy(p.target, r.aim, sizeof p.target);
        } else if (r.target_kind == 1) {
            std::memcpy(p.target, r.target, sizeof p.target);
        } else if (r.target_kind == 2) {
            // The table wants the drone number first, the record has the task first: a record
            // target of 3, 7 becomes 7, 3, 0.
            p.target[0] = r.target[1];
            p.target[1] = r.target[0];
            p.target[2] = 0;
        }
    }
    if (d && (r.flags & PAIR_CHAFF)) netplay.drop_chaff(d);
    if (d && (r.flags & PAIR_FLARE)) netplay.drop_flare(d);

    // Only the number crosses the link; text and set are this machine's own. Call 3 shows entry 2
    // of the set and plays sample 184 + 3 = 187.
    if (r.canned >= 1 && r.canned <= PAIR_MESSAGES && pair_message_set >= 0 && pair_message_set < PAIR_SETS) {
        netplay.comms(canned_messages[pair_message_set][r.canned - 1], 4, 1000);
        sound_play(PAIR_FIRST_SAMPLE + r.canned, 63, 0x8000);
    }

    // A reason is told from the sender's side and has to be turned round: its defeat is
    // END_PARTNER_DEAD here, while its END_PARTNER_DEAD means that the aircraft of this machine
    // was destroyed.
    int32_t reason = r.end_reason;
    if (reason == END_QUIT || reason == END_PARTNER_END) {
        own_end(reason);
        gameloop_start_end_countdown();
    } else if (reason_lost(reason)) {
        if (game_mode == 1) {
            own_end(END_PARTNER_DEAD);
            gameloop_start_end_countdown();
            if (two_player_result == 0) two_player_result = 1;
        }
        destroy_partner_drone();
    } else if (link_reason(reason)) {
        own_end(reason);
        game_running = 0;
    } else if (reason == END_PARTNER_DEAD) {
        own_end(END_PARTNER_DESTROYED);
        if (game_mode != 1 || view_mode != 11) gameloop_start_end_countdown();
        if (game_mode == 1 && two_player_result == 0) two_player_result = -1;
    }

    if (r.flags & PAIR_HAS_REASON) {
        if (game_mode == 1) {
            own_end(END_PARTNER_DEAD);
        } else if (!partner_death_announced) {
            partner_death_announced = true;
            // Names the partner, so player 1 reads "PLAYER 2 - DEAD".
            netplay.comms(two_player_number == 1 ? "PLAYER 2 - DEAD" : "PLAYER 1 - DEAD", 4, 6000);
            destroy_partner_drone();
        }
    }
    if (r.flags & PAIR_SEES_DEAD) {
        // The partner's view decides: the own drone is marked dead even if the simulation here has
        // not seen it die.
        if (drone* u = netplay.user_drone()) u->dead = 1;
        own_end(END_PARTNER_DESTROYED);
    }
    // The partner's flight ends after its next frame: this one flies that frame too, so that
    // both send and receive its records, and never longer than its own countdown says.
    if ((r.flags & PAIR_ENDING) && (end_countdown == 0 || end_countdown > PARTNER_ENDING_FRAMES))
        end_countdown = PARTNER_ENDING_FRAMES;
}

// ---- the frame ----

void pair_start() {
    check_mode(__FILE__);
    held = held_launch{};
    chaff_held = flare_held = false;
    two_player_result = 0;
    link_failed = false;
    no_drone_said = false;
    partner_static_target = nullptr;
    if (multidr_bound) {
        // The last flight's bindings go; the session's scores stay, flight after flight.
        int32_t scores[NET_PLAYERS];
        std::memcpy(scores, net_scores, sizeof scores);
        multidr_reset();
        std::memcpy(net_scores, scores, sizeof scores);
    }
    net_reset_player_names();
    net_other_count = 1;
    net_set_player_name(net_player_table[0], "Player 1");
    net_player_table[0].slot = 0;
    net_set_player_name(net_player_table[1], "Player 2");
    net_player_table[1].slot = 1;
    // Both machines fill the table alike and differ only in this index, from which partner_index
    // finds the other entry.
    net_own_index = two_player_number == 2 ? 1 : 0;
    partner_death_announced = false;
    killpass_clear();
}

void pair_send_frame() {
    check_mode(__FILE__);
    pair_build_record(&pair_out);
    // Counts are fixed before the record leaves, since the partner sizes its reads by them. With
    // 70 kills waiting, 63 are announced and 7 stay for a later record.
    pair_out.kill_count = static_cast<uint8_t>(killpass_kills_waiting() < PAIR_KILLS_MAX ? killpass_kills_waiting()
                                                                                          : PAIR_KILLS_MAX);
    pair_out.gob_count =
        static_cast<uint8_t>(killpass_gobs_waiting() < PAIR_GOBS_MAX ? killpass_gobs_waiting() : PAIR_GOBS_MAX);
    uint8_t raw[PAIR_RECORD_SIZE];
    pair_write_record(pair_out, raw);
    tx_secure(raw, PAIR_RECORD_SIZE);
    log_record("pair_sent", pair_out);
    pair_send_lists();
}

void pair_send_lists() {
    net_kill_record kills[NET_MAX_KILLS];
    net_gob_record gobs[NET_MAX_GOBS];
    uint8_t raw[MAX_PACKET_SIZE];
    // Uses the announced count, not what is waiting now; a kill added since the record was built
    // has to wait, or the list would be longer than the partner expects.
    int32_t k = pair_out.kill_count;
    if (k > 0) {
        int32_t taken = killpass_take_kills_at_most(kills, k);
        pair_write_kills(kills, taken, raw);
        tx_secure(raw, taken * NET_KILL_RECORD_SIZE);
    }
    int32_t g = pair_out.gob_count;
    if (g > 0) {
        // Beyond 21 the rest wait for the next frame's record.
        int32_t taken = killpass_take_gobs_at_most(gobs, g);
        pair_write_gobs(gobs, taken, raw);
        tx_secure(raw, taken * NET_GOB_RECORD_SIZE);
    }
}

namespace {
// One list frame of the announced length; false when the link failed meanwhile.
bool receive_list(uint8_t* raw, int32_t bytes, const char* what) {
    int32_t result = rx_secure(raw, bytes, 0);
    if (result == RX_SECURE_RECEIVED) return true;
    // Any result other than received or line lost counts as a timeout.
    link_down(result == RX_SECURE_LINE_LOST ? END_MODEM_LOST : END_LINK_TIMEOUT, what);
    return false;
}
}  // namespace

// The counts have to be those checked by pair_read_record, which keeps both lists within the
// buffer. A count of 0 has no packet at all, so nothing may be waited for.
void pair_receive_lists(int32_t kills, int32_t gobs) {
    uint8_t raw[MAX_PACKET_SIZE];
    if (kills > 0) {
        // After a failed kill list the link is already down, and the ground-object list is not
        // waited for.
        if (!receive_list(raw, kills * NET_KILL_RECORD_SIZE, "kill list")) return;
        net_kill_record k[NET_MAX_KILLS];
        killpass_apply_kills(k, pair_read_kills(raw, kills * NET_KILL_RECORD_SIZE, k));
    }
    if (gobs > 0) {
        if (!receive_list(raw, gobs * NET_GOB_RECORD_SIZE, "ground-object list")) return;
        net_gob_record g[NET_MAX_GOBS];
        killpass_apply_gobs(g, pair_read_gobs(raw, gobs * NET_GOB_RECORD_SIZE, g));
    }
}

void pair_receive_frame() {
    // The end reason is looked at as well as the flag, so a link loss noted elsewhere also stops
    // the waiting.
    if (link_failed || end_reason == END_LINK_TIMEOUT || end_reason == END_MODEM_LOST) return;
    uint8_t raw[PAIR_RECORD_SIZE];
    int32_t result = rx_secure(raw, PAIR_RECORD_SIZE, 0);
    if (result == RX_SECURE_RECEIVED) {
        if (!pair_read_record(raw, PAIR_RECORD_SIZE, &pair_in)) {
            link_down(END_LINK_TIMEOUT, "damaged record");
            return;
        }
        log_record("pair_received", pair_in);
        // Applied before the lists are fetched, so the partner's state and target are in place
        // even if a list then fails.
        pair_apply_record(pair_in);
        pair_receive_lists(pair_in.kill_count, pair_in.gob_count);
    } else if (result == RX_SECURE_LINE_LOST) {
        link_down(END_MODEM_LOST, "line lost");
    } else {
        link_down(END_LINK_TIMEOUT, "no response");
    }
}

bool pair_link_failed() {
    return link_failed;
}

// ---- launches, decoys, canned calls ----

void pair_copy_weapon_record(const weapon_round* r) {
    // A later launch in the same frame overwrites the whole record of the earlier one, aim
    // included.
    if (!r) return;
    held.launched = true;
    held.weapon_type = r->type;
    held.param = r->launch_word;
    // The aim of a burst is its direction of flight.
    std::memcpy(held.aim, r->velocity, sizeof held.aim);
}

void pair_copy_chaff_record() {
    chaff_held = true;
}

void pair_copy_flare_record() {
    flare_held = true;
}

void pair_load_canned_messages() {
    for (int32_t s = 0; s < PAIR_SETS; s++) {
        for (int32_t n = PAIR_MESSAGES - 1; n >= 0; n--) {
            char key[40];
            // The number in the key is the entry's index, 0..9, one less than the call's number on
            // the wire.
            std::snprintf(key, sizeof key, "%s %d", SET_NAMES[s], n);
            char text[PAIR_MESSAGE_LENGTH + 1] = {};
            if (!prefs_get_string(key, text, sizeof text)) {
                prefs_set_string(key, DEFAULT_MESSAGES[s][n]);
                std::snprintf(text, sizeof text, "%s", DEFAULT_MESSAGES[s][n]);
            }
            std::memcpy(canned_messages[s][n], text, sizeof text);
            canned_messages[s][n][PAIR_MESSAGE_LENGTH] = 0;
        }
    }
    // A call chosen before loading is dropped.
    pending_message = 0;
}

int32_t pair_select_message(int32_t code) {
    // Returns 1 only when the press was taken as a call.
    if (pair_message_set == PAIR_SET_NONE || code < PAIR_KEY_FIRST || code > PAIR_KEY_LAST) return 0;
    // 0x203B gives 1 and 0x2044 gives 10. A second press before the next record replaces the
    // first.
    pending_message = code - PAIR_KEY_FIRST + 1;
    return 1;
}

// The keys are bound whatever set is chosen; pair_select_message looks at the set on each press,
// so it can change later without binding again.
void pair_bind_message_keys() {
    for (int32_t code = PAIR_KEY_FIRST; code <= PAIR_KEY_LAST; code++) key_add_handler(code, pair_select_message);
}
