/*
 * Checks the record that two machines of a two-player flight exchange: how it is built from the
 * global flight state, laid out as bytes, checked on reading and applied on the other side. The
 * plain fixture drives one machine and hands it partner records made by hand; the derived one
 * sends real frames over an in-memory line and switches between its two ends. The link keeps its
 * state in globals, so SetUp brings these to a known start and replaces the outgoing calls with
 * recorders. Order counts within a test: building a record uses up what was held and can settle
 * the result before a partner's record is applied.
 */
#include "game/netplay/pair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/models/models.h"
#include "game/netplay/killpass.h"
#include "game/netplay/netplay.h"
#include "game/radar/radar.h"
#include "game/weapons/rounds.h"
#include "library/3dvisual/view3d.h"
#include "library/config/prefs.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "library/os/file.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/secure_pair.h"

namespace {

// One machine of a two-player flight: player 1 in head-to-head unless a test says otherwise,
// its partner bound to `peer`, its own aircraft `own`; what the link asks of the flight is
// recorded.
struct PairFlight : ::testing::Test {
    // The replaced calls are lambdas without captures, so they reach the running fixture through
    // this pointer.
    static PairFlight* self;
    drone peer{}, own{};
    viewpoint vp{};
    std::vector<std::string> comms;
    std::vector<drone*> destroyed;
    int32_t chaff = 0, flares = 0;
    // SetUp keeps the hook it found here, for TearDown to put back.
    void (*end_camera)() = nullptr;

    // Also called by hand for each row of a table test, so it must reset whatever an applied
    // record can change and the tests compare. The default calls go in first and the recorders
    // after them, since the other order would lose the recorders.
    void SetUp() override {
        self = this;
        comms.clear();
        destroyed.clear();
        peer.dead = own.dead = 0;
        end_camera = gameloop_end_camera;
        gameloop_end_camera = nullptr;  // the views' camera would change the view the table reads
        netplay_use_default_calls();
        netplay.comms = [](const char* t, int32_t, int32_t) { self->comms.push_back(t); };
        // Marks the drone dead as well as recording it, so that a later record finds the partner
        // already down.
        netplay.destroy_mobile = [](drone* d, int32_t) {
            self->destroyed.push_back(d);
            d->dead = 1;
        };
        netplay.drop_chaff = [](drone*) { self->chaff++; };
        netplay.drop_flare = [](drone*) { self->flares++; };
        netplay.user_drone = [] { return &self->own; };
        // Task 3, number 7 is the only drone that can be found, and it is the partner. Tests that
        // send a kill or a target use this pair to reach it.
        netplay.find_drone = [](int32_t task, int32_t number) -> drone* {
            return task == 3 && number == 7 ? &self->peer : nullptr;
        };
        netplay.log = [](const char*, const char*) {};
        game_mode = 1;
        networked = 1;
        connection_type = 1;
        two_player_number = 1;
        pair_start();
        net_player_table[1].player_drone = &peer;
        game_running = 1;
        gameloop_clear_end_reason();
        end_countdown = end_countdown_running = 0;
        link_players = 0;
        view_mode = 0;
        pair_message_set = PAIR_SET_NONE;
        designated_target = target_handle{};
        flight_model.vp = &vp;
        pair_load_canned_messages();
    }
    // The player table and the flight model outlive the fixture, so their pointers into it are
    // cleared here.
    void TearDown() override {
        gameloop_end_camera = end_camera;
        net_player_table[1].player_drone = nullptr;
        flight_model.vp = nullptr;
        netplay_use_default_calls();
        game_mode = networked = connection_type = game_running = 0;
        two_player_number = 1;
        two_player_result = 0;
        gameloop_clear_end_reason();
        end_countdown = end_countdown_running = 0;
        net_own_index = -1;
        killpass_clear();
    }
    // A partner's record that carries nothing but an end reason, flags and 10 ticks of frame time.
    pair_record received(int32_t reason, uint8_t flags = 0) {
        pair_record r{};
        r.end_reason = static_cast<uint8_t>(reason);
        r.flags = flags;
        r.ticks = 10;
        return r;
    }
};
PairFlight* PairFlight::self = nullptr;

// Reads one little-endian 32-bit field of the written record by its byte offset.
uint32_t le32_at(const uint8_t* raw, int at) {
    return get_le32(raw + at);
}

// Pins the byte layout both machines must agree on, from offset 0 to 95. The inputs differ from
// field to field, so that two swapped fields or a wrong byte order show up as a wrong value.
TEST_F(PairFlight, ABuiltRecordHoldsEveryFieldAtItsOffset) {
    vp.x = 0x01020304;
    vp.y = 0x11121314;
    vp.z = 0x00212223;
    for (int i = 0; i < 9; i++) vp.m.m[i] = 0x100 * (i + 1);
    flight_model.knots = 420;
    link_local_ticks = 13;
    designated_target.kind = TARGET_STATIC;
    designated_target.x = 5000;
    designated_target.y = 6000;
    designated_target.z = 70;
    // Two launches in one frame: type 2 is overwritten by type 19, so offset 52 must hold 19 and
    // the launch word and velocity must be those of the second round.
    weapon_round first{}, second{};
    first.type = 2;
    second.type = 19;
    second.launch_word = 0x55;
    second.velocity[0] = 9;
    second.velocity[1] = -8;
    second.velocity[2] = 7;
    pair_copy_weapon_record(&first);
    pair_copy_weapon_record(&second);  // only the last launch of a frame goes
    pair_copy_chaff_record();
    pair_copy_flare_record();
    pair_message_set = 2;
    // A call travels as its key's offset plus one, which leaves 0 for no call. The presses here
    // stand for calls 3 and 5, and byte 91 must hold 5.
    pair_select_message(PAIR_KEY_FIRST + 2);
    pair_select_message(PAIR_KEY_FIRST + 4);  // the second press stands
    peer.dead = 1;
    end_countdown = 3;

    pair_record r;
    pair_build_record(&r);
    uint8_t raw[PAIR_RECORD_SIZE];
    pair_write_record(r, raw);

    EXPECT_EQ(le32_at(raw, 0), 0x01020304u);
    EXPECT_EQ(le32_at(raw, 4), 0x11121314u);
    EXPECT_EQ(le32_at(raw, 8), 0x00212223u);
    for (int i = 0; i < 9; i++) EXPECT_EQ(le32_at(raw, 12 + 4 * i), 0x100u * (i + 1)) << i;
    EXPECT_EQ(le32_at(raw, 48), 420u);
    EXPECT_EQ(le32_at(raw, 52), 19u);
    EXPECT_EQ(le32_at(raw, 56), 5000u);
    EXPECT_EQ(le32_at(raw, 60), 6000u);
    EXPECT_EQ(le32_at(raw, 64), 70u);
    EXPECT_EQ(le32_at(raw, 68), 0x55u);
    EXPECT_EQ(le32_at(raw, 72), 1u);
    // The velocity is signed: -8 must come back as -8 through the unsigned field.
    EXPECT_EQ(static_cast<int32_t>(le32_at(raw, 76)), 9);
    EXPECT_EQ(static_cast<int32_t>(le32_at(raw, 80)), -8);
    EXPECT_EQ(static_cast<int32_t>(le32_at(raw, 84)), 7);
    EXPECT_EQ(raw[88], 0);
    EXPECT_EQ(raw[89], 0);
    // Seeing the partner dead in head-to-head ends the own flight with reason 9.
    EXPECT_EQ(end_reason, END_PARTNER_DEAD);
    EXPECT_EQ(raw[90], 0) << "the reason was taken before the partner's drone was looked at";
    EXPECT_EQ(raw[91], 5);
    EXPECT_EQ(raw[92], 13);
    // Compared as a whole byte, so that a flag too many fails as well. PAIR_HAS_REASON is absent
    // because the reason was still 0 when it was taken.
    EXPECT_EQ(raw[93], PAIR_ENDING | PAIR_LAUNCHED | PAIR_SEES_DEAD | PAIR_CHAFF | PAIR_FLARE);
    EXPECT_EQ(raw[94], 0);
    EXPECT_EQ(raw[95], 0);

    // Everything held went with that record.
    pair_build_record(&r);
    // Launch, decoys and call are sent once, while the end reason is a state: set while the first
    // record was built, it goes out with the second.
    EXPECT_EQ(r.flags & (PAIR_LAUNCHED | PAIR_CHAFF | PAIR_FLARE), 0);
    EXPECT_EQ(r.canned, 0);
    EXPECT_EQ(r.end_reason, END_PARTNER_DEAD);
    EXPECT_TRUE(r.flags & PAIR_HAS_REASON);

    pair_record back;
    pair_write_record(r, raw);
    // Reading the bytes back must give the same values as were built.
    ASSERT_TRUE(pair_read_record(raw, PAIR_RECORD_SIZE, &back));
    EXPECT_EQ(back.state.position.x, 0x01020304);
    EXPECT_EQ(back.end_reason, END_PARTNER_DEAD);
}

// Building a record also settles the result from this machine's own reason: -1 is a loss, 1 a win
// and 0 leaves it open.
TEST_F(PairFlight, TheOwnEndReasonDecidesAnUndecidedHeadToHead) {
    struct row {
        int32_t reason, result;
    } rows[] = {{2, -1}, {3, -1}, {4, -1}, {10, -1}, {11, -1}, {12, -1}, {9, 1}, {1, 0}, {5, 0}, {8, 0}};
    for (const row& c : rows) {
        two_player_result = 0;
        end_reason = c.reason;
        pair_record r;
        pair_build_record(&r);
        EXPECT_EQ(two_player_result, c.result) << c.reason;
        EXPECT_EQ(r.end_reason, c.reason);
        EXPECT_TRUE(r.flags & PAIR_HAS_REASON);
        // A result of -1 must survive another build. The row for reason 9 shows it best: it gives
        // 1 from an open result, but may not turn a loss into a win.
        two_player_result = -1;
        pair_build_record(&r);
        EXPECT_EQ(two_player_result, -1) << "a decided result stays";
    }
}

// Runs a partner's end reason through head-to-head (mode 1) and cooperative play (mode 2). In the
// third row the partner reports reason 4: its drone is destroyed, this machine gets reason 9, a
// countdown of 2 and the win. The same kind of loss in cooperative play, reason 2, destroys the
// partner but leaves this flight going.
TEST_F(PairFlight, ThePartnersEndReasonByMode) {
    struct row {
        int32_t mode, reason, result_before, view;
        int32_t own_reason, countdown;  // countdown 0: none started
        bool stopped;
        int32_t result_after;
        bool partner_destroyed;
    } rows[] = {
        {1, 1, 0, 0, 1, 2, false, 0, false},
        {1, 8, 0, 0, 8, 2, false, 0, false},
        {1, 4, 0, 0, 9, 2, false, 1, true},
        {1, 12, -1, 0, 9, 2, false, -1, true},
        {1, 5, 0, 0, 5, 2, true, 0, false},
        {1, 7, 0, 0, 7, 2, true, 0, false},
        {1, 9, 0, 0, 10, 2, false, -1, false},
        {1, 9, 1, 11, 10, 0, false, 1, false},
        {2, 1, 0, 0, 1, 2, false, 0, false},
        {2, 2, 0, 0, 0, 0, false, 0, true},
        {2, 6, 0, 0, 6, 2, true, 0, false},
        {2, 9, 0, 11, 10, 2, false, 0, false},
    };
    for (const row& c : rows) {
        // Applying a reason changes the end reason, the countdown, the running flag and the
        // result, so each row starts from a new set-up.
        SetUp();
        game_mode = c.mode;
        two_player_result = c.result_before;
        view_mode = c.view;
        // Flag bit 3 goes with every reason; it is looked at after the table.
        pair_apply_record(received(c.reason));
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " reason " << c.reason);
        EXPECT_EQ(end_reason, c.own_reason);
        EXPECT_EQ(end_countdown, c.countdown);
        // Reasons 5, 6 and 7 stop the game at once; the others in the table leave it running, with
        // or without a countdown.
        EXPECT_EQ(game_running, c.stopped ? 0 : 1);
        EXPECT_EQ(two_player_result, c.result_after);
        EXPECT_EQ(destroyed.size(), c.partner_destroyed ? 1u : 0u);
        TearDown();
    }
}

TEST_F(PairFlight, BothDownInOneFrameBothLose) {
    // Each machine builds its record from its own crash before it applies the other's.
    end_reason = END_SHOT_DOWN;
    pair_record mine;
    pair_build_record(&mine);
    // The build above has already set the result to -1, so the partner's crash can no longer make
    // it a win. Applied first, the partner's record would have found the result open.
    pair_apply_record(received(END_SHOT_DOWN, PAIR_HAS_REASON));
    EXPECT_EQ(two_player_result, -1);
    EXPECT_EQ(end_reason, END_SHOT_DOWN);
}

TEST_F(PairFlight, CooperativeAnnouncesThePartnersDeathOnceAndTheCannedCall) {
    game_mode = 2;
    pair_message_set = 2;
    // The reason byte is 0 here: in cooperative play the flag alone tells of the partner's death.
    pair_record r = received(0, PAIR_HAS_REASON);
    // Call 10 is entry 9 of set 2, since calls count from 1 and the table from 0. It is shown
    // before the death that came in the same record.
    r.canned = 10;
    pair_apply_record(r);
    r.canned = 0;
    pair_apply_record(r);
    ASSERT_EQ(comms.size(), 2u);
    EXPECT_EQ(comms[0], "I'M GOING HOME");
    EXPECT_EQ(comms[1], "PLAYER 2 - DEAD");
    EXPECT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(end_reason, 0);

    // Flag bit 4: this machine's aircraft is down; bit 1: the flight ends after the next
    // frame, which the partner flies too, and never later than the own countdown says.
    pair_apply_record(received(0, PAIR_SEES_DEAD | PAIR_ENDING));
    EXPECT_EQ(own.dead, 1);
    EXPECT_EQ(end_reason, END_PARTNER_DESTROYED);
    EXPECT_EQ(end_countdown, 2);
    // An own countdown of 1 is already shorter than the 2 the partner's flag asks for, so it must
    // stay at 1.
    end_countdown = 1;
    pair_apply_record(received(0, PAIR_ENDING));
    EXPECT_EQ(end_countdown, 1);
}

TEST_F(PairFlight, SetNoneMakesTheCannedKeysInertAndNeverShowsACall) {
    EXPECT_EQ(pair_select_message(PAIR_KEY_FIRST), 0);
    pair_record r;
    pair_build_record(&r);
    EXPECT_EQ(r.canned, 0);
    // A call can still arrive from a partner that has a set. With no set here there is no text to
    // look up, so it is dropped.
    r = received(0);
    r.canned = 3;
    pair_apply_record(r);
    EXPECT_TRUE(comms.empty());
}

// The flight's game set-up chooses the calls: the keys speak in the games flown together and
// stay inert in the others, also right after a game that had them.
TEST_F(PairFlight, TheKindOfGameChoosesTheCannedCallsTheKeysSend) {
    // The rows overwrite the set-up shared by the whole program, so it is kept and put back at the
    // end.
    int32_t saved_setup[5];
    std::memcpy(saved_setup, link_setup, sizeof saved_setup);
    struct row {
        const char* what;
        int32_t networked, network_active, game_type, player_two, set;
    } rows[] = {
        {"cable cooperative, player 1", 1, 0, 2, 0, 2},
        {"cable head-to-head after it", 1, 0, 1, 0, PAIR_SET_NONE},
        {"modem cooperative, player 2", 1, 0, 2, 1, 2},
        {"network cooperative", 0, 1, 2, 0, 2},
        {"network deathmatch after it", 0, 1, 4, 0, PAIR_SET_NONE},
        {"pilot", 1, 0, 3, 0, 0},
        {"gunner", 1, 0, 3, 1, 1},
    };
    // The rows build on each other without a reset: a game without calls follows one that had
    // them, which would show a set left over from before.
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        networked = r.networked;
        net_game_active = r.network_active;
        const int32_t setup[5] = {r.game_type, r.player_two, 0, 0, 1};
        std::memcpy(link_setup, setup, sizeof link_setup);
        net_setup_game_type();
        EXPECT_EQ(pair_message_set, r.set);
        EXPECT_EQ(pair_select_message(PAIR_KEY_FIRST + 2), r.set == PAIR_SET_NONE ? 0 : 1);
        pair_record out;
        pair_build_record(&out);
        // The third key gives call 3 where there is a set, and 0 where the press was refused.
        EXPECT_EQ(out.canned, r.set == PAIR_SET_NONE ? 0 : 3);
    }
    // The partner's call 4 reads from this machine's own set.
    comms.clear();
    // The last row left set 1, the one stored under Pilot to Gunner, so the gunner's machine shows
    // the pilot's words. Only the number travels; call 4 is entry 3 of that set.
    pair_record in = received(0);
    in.canned = 4;
    pair_apply_record(in);
    ASSERT_EQ(comms.size(), 1u);
    EXPECT_EQ(comms[0], "TARGET BEHIND");
    std::memcpy(link_setup, saved_setup, sizeof link_setup);
    net_game_active = 0;
    crew_role = 2;
}

// The record names a drone target as task, then number, while the player's entry keeps number,
// then task: 3, 7 becomes 7, 3. That drone is the partner's own, so its current target must become
// its own handle. Chaff is dropped and, without the flag, no flare.
TEST_F(PairFlight, ALaunchAndItsTargetReachThePartnersEntry) {
    pair_record r = received(0, PAIR_LAUNCHED | PAIR_CHAFF);
    r.weapon_type = 2;
    r.weapon_param = 77;
    r.target_kind = 2;
    r.target[0] = 3;  // task
    r.target[1] = 7;  // drone
    pair_apply_record(r);
    const net_player& p = net_player_table[1];
    EXPECT_EQ(p.weapon_type, 2);
    EXPECT_EQ(p.weapon_param, 77);
    EXPECT_EQ(p.target_kind, 2);
    EXPECT_EQ(p.target[0], 7);
    EXPECT_EQ(p.target[1], 3);
    EXPECT_EQ(peer.current_target, &peer.own_handle);
    EXPECT_EQ(chaff, 1);
    EXPECT_EQ(flares, 0);
}

// The partner's entry can be without a drone. Building and applying must then pass over the death
// and the decoy and leave the flight running.
TEST_F(PairFlight, APartnerWithoutADroneSkipsWhatNeedsIt) {
    net_player_table[1].player_drone = nullptr;
    game_mode = 2;
    pair_record out;
    pair_build_record(&out);
    pair_apply_record(received(END_SHOT_DOWN, PAIR_HAS_REASON | PAIR_CHAFF));
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(chaff, 0);
    EXPECT_EQ(game_running, 1);
}

// Damage is handled in two ways. A bad end reason or list count makes the whole record unreadable,
// because the counts say how much follows it; other bad fields are cleared or limited and the
// record still counts.
TEST_F(PairFlight, DamagedFieldsAreRefusedOrMadeHarmless) {
    struct row {
        const char* what;
        int at;
        uint8_t value;
        bool readable;
    } rows[] = {
        {"end reason 13", 90, 13, false},
        {"kill count 64", 88, 64, false},
        {"ground-object count 22", 89, 22, false},
        {"kill count 63", 88, 63, true},
        {"ground-object count 21", 89, 21, true},
    };
    for (const row& c : rows) {
        uint8_t raw[PAIR_RECORD_SIZE];
        pair_write_record(received(0), raw);
        raw[c.at] = c.value;
        pair_record r;
        EXPECT_EQ(pair_read_record(raw, PAIR_RECORD_SIZE, &r), c.readable) << c.what;
    }

    // Each field here is just outside what is accepted, such as call 11 where 10 is the last.
    // Reading must turn the target, the launch and the call into none.
    pair_record bad = received(0, PAIR_LAUNCHED);
    bad.target_kind = 3;
    bad.target[0] = 1;
    bad.weapon_type = 20;
    bad.canned = 11;
    bad.ticks = 0;
    uint8_t raw[PAIR_RECORD_SIZE];
    pair_write_record(bad, raw);
    pair_record r;
    ASSERT_TRUE(pair_read_record(raw, PAIR_RECORD_SIZE, &r));
    EXPECT_EQ(r.target_kind, 0);
    EXPECT_EQ(r.target[0], 0);
    EXPECT_FALSE(r.flags & PAIR_LAUNCHED);
    EXPECT_EQ(r.canned, 0);
    EXPECT_EQ(r.ticks, 0) << "the start's frames fly without time on both machines";
    raw[92] = 250;
    ASSERT_TRUE(pair_read_record(raw, PAIR_RECORD_SIZE, &r));
    EXPECT_EQ(r.ticks, 200);
    // Types on both sides of 20 pass, so 20 is refused by itself and not as the end of a range.
    for (int32_t type : {1, 19, 21, 38}) {
        bad.weapon_type = type;
        pair_write_record(bad, raw);
        ASSERT_TRUE(pair_read_record(raw, PAIR_RECORD_SIZE, &r));
        EXPECT_TRUE(r.flags & PAIR_LAUNCHED) << type;
    }
    EXPECT_FALSE(pair_read_record(raw, PAIR_RECORD_SIZE - 1, &r));
}

// Stored texts replace the defaults, and a default that was missing is written back to the
// preferences. A long text is cut to 17 characters, which here ends it after THA.
TEST_F(PairFlight, CannedCallsAreWrittenWithTheirDefaultsWhereMissing) {
    prefs_set_string("Leader Wingman 0", "CHECK SIX");
    prefs_set_string("Pilot to Gunner 9", "A CALL LONGER THAN SEVENTEEN");
    pair_load_canned_messages();
    EXPECT_STREQ(canned_messages[2][0], "CHECK SIX");
    EXPECT_STREQ(canned_messages[2][9], "I'M GOING HOME");
    EXPECT_STREQ(canned_messages[1][9], "A CALL LONGER THA");
    EXPECT_STREQ(canned_messages[0][3], "SLOW DOWN");
    ASSERT_NE(prefs_lookup("Gunner to Pilot 3"), nullptr);
    EXPECT_STREQ(prefs_lookup("Gunner to Pilot 3"), "SLOW DOWN");
}

// Two machines of one flight over an in-memory line: this one sends, the other receives.
struct PairLine : PairFlight, secure_pair {
    // The line must be started before one of its ends can be chosen. The tests begin at end a, the
    // sender.
    void SetUp() override {
        PairFlight::SetUp();
        start();
        secure_use(&a);
    }
    void TearDown() override {
        stop();
        PairFlight::TearDown();
    }
    // The frames on the line, by their data lengths.
    std::vector<int> frames_sent() const {
        std::vector<int> lengths;
        const std::vector<uint8_t>& w = pipe.a.written;
        for (size_t i = 0; i + 2 < w.size();) {
            lengths.push_back(w[i + 2]);
            i += static_cast<size_t>(w[i + 2]) + 5;
        }
        return lengths;
    }
};

// Empty lists are left out altogether, not sent as frames of length 0.
TEST_F(PairLine, AFrameWithNoListsSendsOnlyTheRecord) {
    pair_send_frame();
    EXPECT_EQ(frames_sent(), std::vector<int>{PAIR_RECORD_SIZE});
}

// A record takes at most 21 ground objects with it and the rest wait. With 25 the first send gives
// the record, 4 bytes of kills and 252 of objects, and the second gives a record and 4 times 12,
// or 48 bytes.
TEST_F(PairLine, GroundObjectsBeyondOneFrameGoWithTheNextRecord) {
    for (int32_t n = 22; n <= 28; n++) {
        pipe.a.written.clear();
        killpass_clear();
        for (int32_t i = 0; i < n; i++) killpass_add_gob(1000 + i, 2000, 1);
        killpass_add_kill(3, 7, 2);
        pair_send_frame();
        pair_send_frame();
        EXPECT_EQ(frames_sent(), (std::vector<int>{PAIR_RECORD_SIZE, 4, 21 * 12, PAIR_RECORD_SIZE, (n - 21) * 12}))
            << n;
        EXPECT_EQ(killpass_gobs_waiting(), 0);
    }
}

// Both ends share one set of globals, so the machine plays player 2 throughout and finds its
// partner in entry 0.
TEST_F(PairLine, TheReceiverAppliesTheRecordAndItsLists) {
    two_player_number = 2;
    net_own_index = 1;
    net_player_table[0].player_drone = &peer;
    vp.x = 12345;
    vp.y = 54321;
    vp.z = 100;
    link_local_ticks = 9;
    killpass_add_kill(3, 7, 2);
    pair_send_frame();
    // Emptied after sending, so the kill applied below can only have come over the line.
    killpass_clear();

    secure_use(&b);
    pair_receive_frame();
    EXPECT_EQ(net_player_table[0].state.position.x, 12345);
    EXPECT_EQ(net_player_table[0].state.position.y, 54321);
    EXPECT_EQ(link_frame_ticks, 9);
    EXPECT_EQ(destroyed.size(), 1u) << "the kill list named the drone of task 3, number 7";
    EXPECT_FALSE(pair_link_failed());
    net_player_table[0].player_drone = nullptr;
}

TEST_F(PairLine, ADamagedRecordEndsTheFlightAsALinkThatGaveUp) {
    uint8_t raw[PAIR_RECORD_SIZE];
    pair_write_record(received(0), raw);
    raw[88] = 64;
    // Sent without pair_send_frame, which would build a proper record. Count 64 is the first one
    // refused.
    tx_secure(raw, PAIR_RECORD_SIZE);
    secure_use(&b);
    pair_receive_frame();
    EXPECT_EQ(end_reason, END_LINK_TIMEOUT);
    EXPECT_EQ(game_running, 0);
    EXPECT_TRUE(pair_link_failed());
    // Nothing more is read from a link that cannot be followed.
    pair_write_record(received(0), raw);
    // A good record follows the damaged one, and the reason already given must stand.
    secure_use(&a);
    tx_secure(raw, PAIR_RECORD_SIZE);
    secure_use(&b);
    pair_receive_frame();
    EXPECT_EQ(end_reason, END_LINK_TIMEOUT);
}

// A line that is cut ends the flight in the same way as a record that cannot be read.
TEST_F(PairLine, ACutLineEndsTheFlightWithReasonFive) {
    pipe.cut = true;
    secure_use(&b);
    pair_receive_frame();
    EXPECT_EQ(end_reason, END_LINK_TIMEOUT);
    EXPECT_EQ(game_running, 0);
}

}  // namespace
