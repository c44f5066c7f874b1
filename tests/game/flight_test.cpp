// Whole flights in the test process: set-up and shut-down, the loop's first and last frames,
// the pause and the quit prompt, and the flight thread around them.
#include <gtest/gtest.h>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/flight/gameloop.h"
#include "game/flight/initgame.h"
#include "game/menus/frontend.h"
#include "game/menus/gameflow.h"
#include "game/menus/logs.h"
#include "game/menus/takeoff.h"
#include "game/menus/topten.h"
#include "game/models/models.h"
#include "game/sound/speech.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/planmap.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/network/secure.h"
#include "library/network/serial.h"
#include "support/quick_mission.h"
#include "support/expect_fatal.h"
#include "support/flight_fixture.h"

namespace {

constexpr int32_t CTRL_Q = 0x2010, ALT_X = 0x102D, KEY_Y = 0x15, KEY_N = 0x31, KEY_P = 0x19,
                  KEY_A = 0x1E;

// What the virtual clock's tick hook does while a flight runs in the test.
struct flight_script {
    int ticks = 0;
    // The default -1 matches no tick, since the count is raised to 1 before the first comparison;
    // such a script posts no key of its own.
    int post_at = -1;  // tick at which `code` is posted
    int32_t code = 0;
    bool answer_prompt = false;  // post Y whenever the quit prompt waits
    // A plain function pointer, so a lambda given here cannot capture. The tests pass values in
    // and out through static locals.
    void (*each_tick)() = nullptr;
    bool from_first_frame = false;
};
// Shared by run_script and the hook, because the clock calls the hook without arguments.
flight_script script;

// A partner on the serial port that flies along quietly: each record read is a fresh one with
// nothing to report, numbered as the reliable link expects.
struct quiet_partner_port final : platform::SerialPort {
    std::vector<uint8_t> frame;
    size_t next = 0;
    uint8_t sequence = 0;
    // Claims that the whole record was sent and drops it, so the sender has nothing to repeat.
    int write(const uint8_t*, int length, int) override { return length; }
    // Refills when the last record is used up, which is also true at the start with an empty frame
    // and next at 0. A record is 96 zero bytes of content and 5 around it, 101 in all, with the
    // running number going from 0 to 9 and then back to 0.
    int read_byte() override {
        if (next == frame.size()) {
            frame.assign(96 + 5, 0);
            frame[0] = 0x67;
            frame[1] = sequence;
            frame[2] = 96;
            sequence = static_cast<uint8_t>((sequence + 1) % 10);
            next = 0;
        }
        return frame[next++];
    }
    bool dsr() override { return true; }
    bool wait(int) override { return true; }
    std::string device() const override { return "quiet partner"; }
    int32_t rate() const override { return 115200; }
};

void on_tick() {
    // A whole flight's ticks count from its first frame: the set-up's own ticks (its palette
    // changes go through the window thread) do not move the script on.
    if (script.from_first_frame && frame_count == 0) return;
    // The count goes up first, so the key, the prompt's answer and each_tick all see the same tick
    // number.
    script.ticks++;
    if (script.ticks == script.post_at) FlightTest::post_key(script.code);
    // Y is posted again on each tick until the prompt takes it and sets end_reason, so it does not
    // matter on which tick the prompt starts to wait.
    if (script.answer_prompt && quit_request && end_reason == 0) FlightTest::post_key(KEY_Y);
    if (script.each_tick) script.each_tick();
}

void run_script(const flight_script& s) {
    script = s;
    // A count left by an earlier flight would make on_tick start the script during the next
    // set-up.
    frame_count = 0;
    FlightTest::virtual_clock(on_tick);
}

// Flies one flight on the flight thread's body: Ctrl+Q after a few frames, then Y.
void fly_one_flight(void (*each_tick)() = nullptr) {
    // Tick 10 posts Ctrl+Q, which raises quit_request; from then on on_tick sees a request without
    // an end reason and posts Y, and the flight can end. each_tick has ticks 1 to 9 to change
    // things before the quit is asked for.
    flight_script s;
    s.post_at = 10;
    s.code = CTRL_Q;
    s.answer_prompt = true;
    s.each_tick = each_tick;
    s.from_first_frame = true;
    run_script(s);
    takeoff_run();
}

}  // namespace

// The modem needs two more frames than the other connections both before the clock starts and
// after the flight ends. The single player starts like the cable but ends without a countdown.
TEST_F(FlightTest, TheFirstFramesKeepTheClockAtZeroAndTheCountdownFitsTheLink) {
    struct row {
        const char* what;
        int32_t networked, connection;
        int zero_frames, countdown;
    } rows[] = {
        {"single player", 0, 0, 3, 0},
        {"serial cable", 1, 1, 3, 2},
        {"network", 1, 3, 3, 2},
        {"modem", 1, 2, 5, 4},
    };
    virtual_clock(nullptr);
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        quiet_partner_port port;
        serial_line line{};
        serial_line_attach(&line, &port, SERIAL_LINE_DIRECT);
        serial_use(&line);
        // Each row's port numbers its records from 0 again, so the link's state has to start over
        // with it.
        secure_reset();
        game_init();
        networked = r.networked;
        connection_type = r.connection;
        game_mode = r.networked ? 1 : 0;
        gameloop_begin();
        for (int i = 0; i < r.zero_frames; i++) {
            gameloop_frame();
            EXPECT_EQ(global_time, 0) << "frame " << i;
            // 5.0 is the rate of a 40-tick frame, 200 / 40. It is held while the clock stands
            // still.
            EXPECT_EQ(frame_rate, 5.0) << "frame " << i;
        }
        gameloop_frame();
        EXPECT_NE(frame_rate, 5.0) << "the clock runs from the next frame";
        EXPECT_EQ(frame_count, r.zero_frames + 1);

        gameloop_end_flight(END_QUIT);
        int frames = 0;
        // Alone, END_QUIT has already cleared game_running and the loop does not run. The cable
        // takes 2 frames and the modem 4; the bound of 10 turns a countdown that does not end into
        // a failed row instead of a hang.
        while (game_running && frames < 10) {
            gameloop_frame();
            frames++;
        }
        EXPECT_EQ(game_running, 0);
        EXPECT_EQ(frames, r.countdown);
        gameloop_finish();
        game_shutdown();
        networked = connection_type = game_mode = 0;
        // The port and the line are locals of this pass of the loop, so the link must let go of
        // them before they are destroyed.
        serial_use(nullptr);
        key_reset_for_tests();
    }
}

// The wait lasts at least 1200 ticks, and the next frame may count no more than 2 units of it. If
// the pause or the prompt did not take the waited time out of the measurement, the aircraft would
// jump ahead on return.
TEST_F(FlightTest, TimeInThePauseOrTheQuitPromptIsNotOneLongFrame) {
    struct row {
        const char* what;
        int32_t answer;
        bool prompt;
        int32_t end_reason_after, quit_request_after;
    } rows[] = {
        {"pause, then P", KEY_P, false, 0, 0},
        {"pause, then Ctrl+Q: the prompt follows", CTRL_Q, false, 0, 1},
        {"prompt, then N", KEY_N, true, 0, 0},
        {"prompt, then Y", KEY_Y, true, END_QUIT, 1},
    };
    game_init();
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Static, because the hook's lambda cannot capture. It is assigned on its own line since a
        // static's initialiser would run for the first row only.
        static int32_t answer;
        answer = r.answer;
        flight_script s;
        s.post_at = 1000;  // ten seconds of waiting, then a stray key, which is dropped
        s.code = KEY_A;
        s.each_tick = [] {
            if (script.ticks == 1200) FlightTest::post_key(answer);
        };
        run_script(s);
        game_running = 1;
        gameloop_clear_end_reason();
        quit_request = r.prompt ? 1 : 0;
        // The result is dropped. The call moves the start of the measurement to this point, so
        // time spent on setting up the row is not counted with the wait.
        frame_time_delta();
        uint32_t before = timer_virtual_elapsed();
        if (r.prompt)
            gameloop_quit_prompt();
        else
            pause_key(KEY_P);
        EXPECT_GE(timer_virtual_elapsed() - before, 1200u) << "the wait took the script's time";
        gameloop_frame_time();
        EXPECT_LE(frame_ticks, 2);
        EXPECT_EQ(end_reason, r.end_reason_after);
        EXPECT_EQ(quit_request, r.quit_request_after);
        // Only the Y row ends the flight. Ctrl+Q in the pause leaves just the request behind, and
        // the flight is still running when the prompt takes over.
        EXPECT_EQ(game_running, r.end_reason_after ? 0 : 1);
    }
    game_shutdown();
}

TEST_F(FlightTest, TheQuitPromptShowsItsPictureOnlyWhileNoReasonIsSet) {
    game_init();
    // Fills the screen with colour 5 in each byte, so a pixel the picture does not cover is told
    // apart from its colour 7.
    screen_clear(0x05050505);
    flight_script s;
    s.post_at = 5;
    s.code = KEY_N;
    run_script(s);
    quit_request = 1;
    gameloop_quit_prompt();
    // The prompt's frame: the picture at (116, 196), 248 x 40, over the frame.
    EXPECT_EQ(shown(116, 196), 7);
    // The last pixel inside is 116 + 248 - 1 = 363 across and 196 + 40 - 1 = 235 down. The three
    // checks below it lie one pixel outside the left, right and lower edges.
    EXPECT_EQ(shown(363, 235), 7);
    EXPECT_EQ(shown(115, 196), 5);
    EXPECT_EQ(shown(364, 235), 5);
    EXPECT_EQ(shown(116, 236), 5);

    int before = presented();
    // With a reason already set the prompt must return by itself: the script's one key went out at
    // tick 5, so a prompt that waited here would get no answer.
    end_reason = END_CRASH_LANDING;
    quit_request = 1;
    gameloop_quit_prompt();
    EXPECT_EQ(presented(), before) << "nothing shown, nothing waited for";
    game_shutdown();
}

TEST_F(FlightTest, SetUpZeroesTheClockFirstAndShutDownGivesTheMapItsColourBack) {
    // A leftover from an earlier flight, which game_init has to clear.
    global_time = 12345;
    game_init();
    EXPECT_EQ(global_time, 0);
    EXPECT_EQ(game_running, 1);
    ASSERT_NE(user_drone, nullptr);
    EXPECT_EQ(user_drone->inst.object, USER_AIRCRAFT_OBJECT);
    EXPECT_EQ(view_mode, VIEW_COCKPIT);
    EXPECT_EQ(scr.current, game_flight_screen());
    EXPECT_EQ(scr.width, 640);
    EXPECT_EQ(scr.height, 480);
    // A value other than the 99 expected below, so the check shows that shut-down puts the colour
    // back.
    map_base_colour = 212;  // the cockpit's map page
    game_shutdown();
    EXPECT_EQ(map_base_colour, 99);
    EXPECT_EQ(game_flight_screen(), nullptr);
    EXPECT_EQ(shown(320, 240), 0) << "the screen is cleared and shown before it goes";
}

TEST_F(FlightTest, ARefusedDisplayModeIsFatalAfterTheKeysAreBound) {
    // Resolution 0 asks for 320 x 240, the one mode that is then marked as not present.
    visual_resolution = 0;
    all_modes_present(true);
    platform::headless_set_mode_present(320, 240, false);
    int before = presented();
    EXPECT_FATAL(game_init(), "Graphics mode not available.");
    EXPECT_EQ(presented(), before) << "no frame is shown";
    quit_request = 0;
    game_mode = 0;
    // Alt+X raises quit_request only through the flight's handler, so the dispatch shows how far
    // the set-up had come when it stopped.
    key_dispatch(ALT_X);
    EXPECT_EQ(quit_request, 1) << "the flight's keys were bound";
    // The failed set-up is still shut down at the end. A mode that is present is selected and the
    // colours are started first, so that game_shutdown has a display to work with.
    visual_resolution = 1;
    all_modes_present(true);
    ASSERT_EQ(colour_init(0, 1), 1);
    game_shutdown();
}

TEST_F(FlightTest, ASecondFlightStartsCleanAndTheFirstFlightsKeysAreGone) {
    static int front_end_quits;
    front_end_quits = 0;
    // The front end's handler is on the same key as the flight's quit. While a flight runs the
    // flight's one must answer, and afterwards this one again.
    key_add_handler(CTRL_Q, [](int32_t) -> int32_t { return ++front_end_quits; });
    gameflow_set(FLOW_QUICK_START);

    // The first flight goes to the end camera and runs its clock before the quit.
    fly_one_flight([] {
        if (script.ticks == 6) {
            view_mode = VIEW_END_CAMERA;
            flight_model.knots = 999;
            user_drone->vp.y += 1 << 20;
        }
    });
    EXPECT_EQ(end_reason, END_QUIT);
    EXPECT_GT(global_time, 0);

    struct seen {
        bool taken = false;
        int32_t end_reason, global_time, view_mode, knots, y;
    };
    static seen first_frame;
    // Cleared by hand, since a static keeps its contents when the test is repeated in one process.
    first_frame = seen{};
    fly_one_flight([] {
        // More than one tick can fall into frame 1; taken keeps the values of the first and stops
        // later ones from replacing them.
        if (!first_frame.taken && frame_count == 1) {
            first_frame = {true,      end_reason,         global_time,
                           view_mode, flight_model.knots, user_drone->vp.y};
        }
    });
    ASSERT_TRUE(first_frame.taken);
    EXPECT_EQ(first_frame.end_reason, 0);
    EXPECT_EQ(first_frame.global_time, 0);
    EXPECT_EQ(first_frame.view_mode, VIEW_COCKPIT);
    EXPECT_NE(first_frame.knots, 999);
    EXPECT_EQ(first_frame.y, user_drone->first_waypoint->y) << "back on the runway";
    // Both flights were sent Ctrl+Q, and neither press reached the front end's counter.
    EXPECT_EQ(front_end_quits, 0) << "Ctrl+Q went to the flight's quit key";

    // Back in the front end: its own Ctrl+Q answers, the flight's keys are gone.
    quit_request = 0;
    key_dispatch(CTRL_Q);
    EXPECT_EQ(front_end_quits, 1);
    // Alt+X has no handler of the front end, so quit_request stays 0 only if the flight's binding
    // was removed.
    key_dispatch(ALT_X);
    key_dispatch(0x0F);
    EXPECT_EQ(quit_request, 0);
    EXPECT_EQ(flight_run_flag, 0);
}

// The log and the table of scores grow over the rows, so each row compares the growth and not the
// totals. A campaign flight counts twice, as a mission tried and as a campaign flight; a quick
// start enters a score in mode 1 but not in mode 3.
TEST_F(FlightTest, TheFlightThreadMarksTriedMissionsAndScoresByGameFlow) {
    struct row {
        const char* what;
        int32_t flow, quick_mode;
        int tried, campaign, scores;
    } rows[] = {
        {"quick start", FLOW_QUICK_START, 1, 0, 0, 1},
        {"invincible quick start", FLOW_QUICK_START, 3, 0, 0, 0},
        {"single mission", FLOW_SINGLE, 0, 1, 0, 0},
        {"training", FLOW_TRAINING, 0, 1, 0, 0},
        {"campaign", FLOW_CAMPAIGN, 0, 1, 1, 0},
    };
    pilot_log* log = log_new();
    log_set_current(log);
    int32_t number = 10;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        gameflow_set(r.flow);
        quickstart_mode = r.quick_mode;
        int32_t missions = log->mission_count, campaign = log->campaign_count;
        int32_t scores = topten_entries;
        quick_mission_start();
        // Each flight its own mission, so that none is entered twice.
        mission_log_number = number++;
        fly_one_flight();
        EXPECT_EQ(log->mission_count - missions, r.tried);
        EXPECT_EQ(log->campaign_count - campaign, r.campaign);
        EXPECT_EQ(topten_entries - scores, r.scores);
    }
    log_release_all();
    quickstart_mode = 0;
    gameflow_set(FLOW_NONE);
}

TEST_F(FlightTest, OptionsSwitchedOnForAFlightAreSwitchedBackAfterIt) {
    // The values from before the flight, which must be back after it.
    unlimited_weapons = unlimited_fuel = player_invulnerable = 0;
    gameflow_set(FLOW_TRAINING);
    // Runs on each tick, so the options are still on when the flight ends and their return to 0
    // comes from the end of the flight itself.
    fly_one_flight([] {
        // What the training toggles and the network options do for one flight.
        unlimited_weapons = unlimited_fuel = 1;
        player_invulnerable = 1;
    });
    EXPECT_EQ(unlimited_weapons, 0);
    EXPECT_EQ(unlimited_fuel, 0);
    EXPECT_EQ(player_invulnerable, 0);
    gameflow_set(FLOW_NONE);
}

TEST_F(FlightTest, TheStatisticsLineIsDrawnWhileOnAndItsKeysNeedTheDeveloperLevel) {
    game_init();
    screen_clear(0);
    frame_rate = 50.0;
    average_frame_rate = 40.0;
    show_statistics = 1;
    gameloop_draw_statistics();
    // Counts the pixels of colour 1 in the top nine rows, the height of one line of the font.
    int lit = 0;
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 300; x++) lit += scr.rows[y][x] == 1;
    EXPECT_GT(lit, 100) << "the line at the top left in colour 1";
    for (int x = 0; x < 640; x++) ASSERT_EQ(scr.rows[20][x], 0) << "one line of the 5 x 9 font";

    // F with Ctrl held clears it, with Alt sets it, only from developer level 5 on.
    struct row {
        int32_t level, modifier, before, after;
    } rows[] = {
        {4, 0x1D, 1, 1}, {5, 0x1D, 1, 0}, {4, 0x38, 0, 0}, {5, 0x38, 0, 1}, {9, 0x38, 0, 1}};
    for (const row& r : rows) {
        special_mode_level = r.level;
        show_statistics = r.before;
        // The modifier goes down before F and both are still down during the draw call, which is
        // where the keys are looked at. The call does so with the line off too, or Alt+F could not
        // switch it on. The codes with 0x80 added release both keys, so that none is held in the
        // next row.
        key_post_code(static_cast<uint32_t>(r.modifier));
        key_post_code(0x21);
        gameloop_draw_statistics();
        key_post_code(0x21 | 0x80);
        key_post_code(static_cast<uint32_t>(r.modifier) | 0x80);
        EXPECT_EQ(show_statistics, r.after) << "level " << r.level << ", modifier " << r.modifier;
    }
    special_mode_level = 0;
    show_statistics = 0;
    game_shutdown();
}

TEST_F(FlightTest, AFlightStartsWithTheFirstRadioChatterDueAfterThirtySeconds) {
    // Leftovers that differ from the expected values, so a start that did not set them would be
    // seen.
    speech_next_chatter_time = 123;
    speech_first_chatter = 1;
    static int32_t due, first;
    gameflow_set(FLOW_QUICK_START);
    fly_one_flight([] {
        if (frame_count == 1) {
            due = speech_next_chatter_time;
            first = speech_first_chatter;
        }
    });
    // 30 seconds at 200 units a second, counted from a flight clock that starts at 0.
    EXPECT_EQ(due, 6000);
    EXPECT_EQ(first, 0);
    gameflow_set(FLOW_NONE);
}

TEST_F(FlightTest, UnderTheRealClockFlightTimeIsRealTimeHoweverFastTheFramesAre) {
    // The test world draws in a fraction of a millisecond: unpaced, every frame would still
    // count a whole unit and the flight would run many times faster than the clock.
    timer_stop();
    // The real timer is started only after the virtual one is stopped and switched off; otherwise
    // time would pass only as the virtual clock moves it.
    timer_set_virtual(false, nullptr);
    ASSERT_EQ(timer_start(), 1);
    game_init();
    gameloop_begin();
    for (int i = 0; i < 8; i++) gameloop_frame();  // past the frames that hold the clock at 0
    for (int32_t accel : {1, 16}) {
        SCOPED_TRACE(testing::Message() << "acceleration " << accel);
        acceleration_request = accel;
        // One frame is flown before the readings, so the new acceleration is in force for the
        // whole of the measured time.
        gameloop_frame();
        int32_t time0 = global_time, frames0 = frame_count;
        uint32_t start = timer_elapsed_units();
        // Two seconds of real time.
        while (timer_elapsed_units() - start < 400) gameloop_frame();
        auto real = static_cast<double>(timer_elapsed_units() - start);
        // Flight time runs accel times as fast, so it is divided back: at 16, two real seconds add
        // about 6400 units, which come to 400 again.
        double flown = static_cast<double>(global_time - time0) / accel;
        EXPECT_NEAR(flown, real, real * 0.03);
        // One tick is two units, so 400 units allow 200 frames, and two more for the partial ticks
        // at both ends.
        EXPECT_LE(frame_count - frames0, real / 2 + 2) << "a frame a tick at most";
    }
    gameloop_finish();
    game_shutdown();
}
