/*
 * Checks the speech stack and the radio chatter over a mixer that the tests advance by hand.
 * Samples go onto speech_stack singly or as a phrase, speech_stack_pop starts the newest when the
 * speech slot is free, and mix() runs it to its end so that the next can start. Chatter takes
 * another path: the flight state, a due time and a random draw decide whether a message channel
 * starts. This state lives in globals, so the chatter tables reset what they depend on before each
 * row.
 */
#include "game/sound/sound_fixture.h"

namespace {

struct Speech : GameSound {
    void SetUp() override {
        GameSound::SetUp();
        write_rows(0, 206, 400);
        sound_load_samples();
        speech_next_chatter_time = 6000;
        speech_first_chatter = 0;
    }
    // The order in which the stack's samples are heard, each played to its end in turn.
    std::vector<int32_t> heard() {
        std::vector<int32_t> order;
        while (speech_stack.count > 0) {
            speech_stack_pop();
            order.push_back(sound_last_speech);
            // A pop takes nothing while a sample plays, so without this the count would stop
            // falling and the loop would not end.
            mix(2000);
        }
        return order;
    }
};

// The draw that gives chatter sample s next: the generator answers its current state.
void seed_for(int32_t s) {
    // The sample is the drawn value plus 51, so asking for sample 53 means a seed of 2.
    game_random_set_seed(s - 51);
}

}  // namespace

TEST_F(Speech, TheStackHoldsTenAndPlaysTheNewestFirstOneAtATime) {
    for (int i = 0; i < 10; i++) EXPECT_EQ(speech_stack_push(131 + i), 0);
    EXPECT_EQ(speech_stack_push(150), -1) << "the eleventh is refused";
    EXPECT_EQ(speech_stack.count, 10);

    speech_stack_pop();
    EXPECT_EQ(sound_last_speech, 140) << "the tenth plays first";
    // Sample 140 is still playing, so this pop must leave the other nine in place.
    speech_stack_pop();
    EXPECT_EQ(speech_stack.count, 9) << "nothing is taken while the speech slot is busy";
    mix(2000);
    speech_stack_pop();
    EXPECT_EQ(sound_last_speech, 139);

    // Clearing also writes -1 into the entries, so no old sample number is left behind the zero
    // count.
    speech_stack_clear();
    EXPECT_EQ(speech_stack.count, 0);
    for (int32_t e : speech_stack.entries) EXPECT_EQ(e, -1);
    speech_stack_pop();  // an empty stack plays nothing
}

TEST_F(Speech, APhraseIsHeardInTheOrderItIsSpoken) {
    // The rows fit 144 - b, then 130 + n, then 146 - a. For {3, 0, 1} that is 143, 133, 146. As
    // the stack plays the newest first, the last part of a phrase has to be pushed first.
    struct row {
        int32_t n, a, b;
        std::vector<int32_t> order;
    } rows[] = {
        {3, 0, 1, {143, 133, 146}},
        {3, 1, 0, {144, 133, 145}},
        {12, 1, 1, {143, 142, 145}},
        {100, 0, 0, {144, 146}},  // 230 is no sample: nothing plays for it
    };
    for (const row& r : rows) {
        sound_last_speech = -1;
        speech_say_phrase(r.n, r.a, r.b);
        std::vector<int32_t> order = heard();
        // A pop may leave 230 in sound_last_speech although it makes no sound, so it is taken out
        // before comparing.
        order.erase(std::remove(order.begin(), order.end(), 130 + 100), order.end());
        EXPECT_EQ(order, r.order) << r.n << " " << r.a << " " << r.b;
    }
    view_mode = 3;
    speech_say_phrase(3, 0, 1);
    EXPECT_EQ(speech_stack.count, 0) << "only in the cockpit";
}

TEST_F(Speech, TheCallSignSampleFollowsThePilot) {
    // The sample is the call sign plus 164, checked at both ends of 1 to 20 and at 12.
    struct row {
        int32_t callsign, sample;
    } rows[] = {{1, 165}, {12, 176}, {20, 184}};
    for (const row& r : rows) {
        pilot_callsign = r.callsign;
        EXPECT_EQ(speech_callsign_sample(), r.sample);
    }
    pilot_callsign = 12;
}

// A call needs flow 3 or 4, mode 0 or 3, acceleration 1 and a time that has reached the due time:
// 6000 passes, 5999 does not.
TEST_F(Speech, ChatterIsHeardOnlyInMissionFlightsAtNormalSpeedWhenDue) {
    struct row {
        const char* what;
        int32_t flow, mode, accel, time;
        bool heard;
    } rows[] = {
        {"single mission", 3, 0, 1, 6000, true},
        {"campaign", 4, 0, 1, 6000, true},
        {"pilot and gunner", 3, 3, 1, 6000, true},
        {"quick start", 1, 0, 1, 6000, false},
        {"training", 2, 0, 1, 6000, false},
        {"duel", 3, 1, 1, 6000, false},
        {"deathmatch", 5, 4, 1, 6000, false},
        {"capture the flag", 6, 5, 1, 6000, false},
        {"time acceleration 2", 3, 0, 2, 6000, false},
        {"time acceleration 16", 3, 0, 16, 6000, false},
        {"not yet due", 3, 0, 1, 5999, false},
    };
    for (const row& r : rows) {
        sound_stop_all();
        speech_next_chatter_time = 6000;
        speech_first_chatter = 0;
        gameflow_set(r.flow);
        game_mode = r.mode;
        acceleration = r.accel;
        global_time = r.time;
        // The draw would give 53, yet 59 is expected, because the first call of a flight replaces
        // whatever valid sample was drawn.
        seed_for(53);
        speech_radio_chatter();
        if (r.heard) {
            EXPECT_EQ(sound_channel_sample(sound_message_channel), 59)
                << r.what << ": the first call";
            EXPECT_GE(speech_next_chatter_time, r.time + 1000) << r.what;
            EXPECT_LT(speech_next_chatter_time, r.time + 3000) << r.what;
        } else {
            EXPECT_EQ(sound_message_channel, -1) << r.what;
            EXPECT_EQ(speech_next_chatter_time, 6000) << r.what << ": the time does not advance";
            EXPECT_EQ(game_random_get_seed(), 53 - 51) << r.what << ": nothing is drawn";
        }
    }
}

// Exclusion is tested before the first call is replaced: 52 at 6000 is dropped even with no call
// made yet, while 53 becomes 59. A dropped draw leaves the due time and the first-call mark
// untouched. The two minutes end at 24000, so time runs at 200 to the second.
TEST_F(Speech, SomeCallsAreNeverDrawnAndSomeNotInTheFirstTwoMinutes) {
    struct row {
        int32_t sample, time;
        bool first_done;
        int32_t heard;  // -1: excluded, the next step draws again
    } rows[] = {
        {59, 30000, true, -1},  {61, 30000, true, -1},   {130, 30000, true, -1},
        {99, 6000, true, -1},   {52, 23999, true, -1},   {128, 6000, true, -1},
        {52, 24000, true, 52},  {128, 30000, true, 128}, {53, 6000, true, 53},
        {129, 6000, true, 129}, {52, 6000, false, -1},   {53, 6000, false, 59},
        {60, 30000, false, 59},
    };
    for (const row& r : rows) {
        sound_stop_all();
        gameflow_set(3);
        global_time = r.time;
        speech_next_chatter_time = 6000;
        speech_first_chatter = r.first_done;
        seed_for(r.sample);
        speech_radio_chatter();
        if (r.heard < 0) {
            EXPECT_EQ(sound_message_channel, -1) << r.sample << " at " << r.time;
            EXPECT_EQ(speech_next_chatter_time, 6000) << r.sample;
            EXPECT_EQ(speech_first_chatter, r.first_done ? 1 : 0) << r.sample;
        } else {
            EXPECT_EQ(sound_channel_sample(sound_message_channel), r.heard)
                << r.sample << " at " << r.time;
            EXPECT_EQ(speech_first_chatter, 1);
        }
    }
}

TEST_F(Speech, ChatterWaitsForTheMessageBeforeAndIsSilentOutsideTheCockpit) {
    gameflow_set(3);
    global_time = 30000;
    speech_first_chatter = 1;
    sound_play_message(70);
    int32_t busy = sound_message_channel;
    seed_for(53);
    speech_radio_chatter();
    EXPECT_EQ(sound_channel_sample(busy), 70) << "a message is not cut by chatter";
    EXPECT_GT(speech_next_chatter_time, 30000) << "the chance is spent all the same";

    sound_stop_all();
    view_mode = 1;
    // Due again, so that the view is the one thing left to keep the chatter silent.
    speech_next_chatter_time = 0;
    seed_for(53);
    speech_radio_chatter();
    EXPECT_EQ(sound_message_channel, -1);
}
