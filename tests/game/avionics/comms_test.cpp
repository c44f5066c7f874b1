// The comms panel's queue: order by priority, running down only once shown, the restart of the
// walk after an expiry, persistent messages, and the lines and their flicker.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/comms.h"
#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/graphics/screen.h"
#include "support/expect_fatal.h"

namespace {

// Drives the comms message queue through its public calls and reads it back in two ways: as the
// linked list from comms_head and as the text lines built by comms_fill_lines. The usual path is
// add, fill the lines, then tick. That order matters, because filling marks the top three messages
// as shown and a tick takes time from marked messages. Durations are multiples of the ten ticks in
// a step, so an expiry falls on an exact step. The last test follows the lines on to the pixels of
// the panel.
struct Comms : testing::Test {
    void SetUp() override {
        comms_init();
        frame_step = 0.05;  // ten ticks a step
        // View 0 is the one in which comms_draw_panel draws; with view 1 the last test expects it
        // to stop with a fatal error.
        view_mode = 0;
        game_flow = FLOW_SINGLE;
    }
    void TearDown() override {
        comms_shutdown();
        game_flow = FLOW_NONE;
        view_mode = 13;
    }
    // The queued texts, head first.
    static std::vector<std::string> queue() {
        std::vector<std::string> out;
        const comms_message* n = comms_head();
        // The walk stops at the count as well as at null, so a node linked beyond the queued ones
        // would not be listed.
        for (int32_t i = 0; i < comms_count() && n; i++, n = n->next) out.push_back(n->text);
        return out;
    }
    static const comms_message* node(const char* text) {
        // This walk is not bounded by the count. The duration test below skips a node whose time
        // has run out, even if its old text is still in it.
        for (const comms_message* n = comms_head(); n; n = n->next)
            if (n->duration >= 1 && std::strcmp(n->text, text) == 0) return n;
        return nullptr;
    }
};

TEST_F(Comms, AHigherPriorityTakesTheTopAndAMessagePushedBelowStopsRunningDown) {
    for (const char* t : {"A", "B", "C", "D"}) comms_add_message(t, 2, 400);
    comms_fill_lines();  // A, B, C shown
    // Priority 4 beats the 2 of the others, so this goes in at the head. The lines are not rebuilt
    // until the next fill, which is when C loses its place and its mark.
    comms_add_message("URGENT", 4, 400);
    EXPECT_EQ(queue(), (std::vector<std::string>{"URGENT", "A", "B", "C", "D"}));
    comms_fill_lines();
    EXPECT_STREQ(comms_line(0), "URGENT");
    EXPECT_STREQ(comms_line(1), "A");
    EXPECT_STREQ(comms_line(2), "B");
    EXPECT_EQ(node("C")->shown, 0) << "fourth of five: its mark is cleared";
    EXPECT_EQ(node("D")->shown, 0);
    comms_tick();
    EXPECT_EQ(node("URGENT")->duration, 390);
    EXPECT_EQ(node("A")->duration, 390);
    EXPECT_EQ(node("C")->duration, 400) << "below the panel it waits";
    EXPECT_EQ(node("D")->duration, 400) << "never shown, never started";
}

TEST_F(Comms, EqualPrioritiesKeepTheirOrderOfArrivalAndALowerOneGoesBehind) {
    comms_add_message("LOW", 1, 100);
    comms_add_message("FIRST", 3, 100);
    comms_add_message("SECOND", 3, 100);
    comms_add_message("MIDDLE", 2, 100);
    EXPECT_EQ(queue(), (std::vector<std::string>{"FIRST", "SECOND", "MIDDLE", "LOW"}));
}

// At ten ticks a step, 400 ticks last 40 steps. The first 50 steps take nothing because the lines
// have not been filled yet; after the fill, 39 steps leave 10 and the fortieth removes the node.
TEST_F(Comms, AMessageRunsDownOnlyOnceItHasBeenShown) {
    comms_add_message("RADAR ON", 2, 400);
    view_mode = 1;  // another view: the panel is not drawn
    for (int i = 0; i < 50; i++) comms_tick();
    EXPECT_EQ(node("RADAR ON")->duration, 400);
    comms_fill_lines();
    for (int i = 0; i < 39; i++) comms_tick();
    EXPECT_EQ(node("RADAR ON")->duration, 10);
    comms_tick();
    EXPECT_EQ(comms_count(), 0);
    EXPECT_EQ(node("RADAR ON"), nullptr);
}

TEST_F(Comms, AnExpiryRestartsTheWalkSoTheNodesBeforeItLoseTheirTicksTwice) {
    comms_add_message("A", 3, 100);
    comms_add_message("B", 3, 10);  // expires in the first step
    comms_add_message("C", 3, 100);
    comms_fill_lines();
    comms_tick();
    // The walk: A (100 -> 90), B expires, restart with the counter at 1: A again (80), and the
    // restarted walk stops before C, the last of the two left.
    EXPECT_EQ(queue(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(node("A")->duration, 80);
    EXPECT_EQ(node("C")->duration, 100);
    // Nothing expires in this step, so the walk runs once and both nodes lose the plain ten ticks.
    comms_tick();
    EXPECT_EQ(node("A")->duration, 70);
    EXPECT_EQ(node("C")->duration, 90);
}

TEST_F(Comms, SixteenNodesAreAllThereIsAndTheSeventeenthIsDropped) {
    // M0 to M15 take the sixteen nodes. M16 finds none free and is not queued, although
    // comms_last_message already returns it.
    for (int i = 0; i < 17; i++) comms_add_message(("M" + std::to_string(i)).c_str(), 1, 200);
    EXPECT_EQ(comms_count(), 16);
    EXPECT_EQ(node("M16"), nullptr);
    EXPECT_STREQ(comms_last_message(), "M16") << "the log still sees it";
    // Priority 4 is above the queued 1s, yet it does not push one of them out: a full queue
    // refuses a persistent message too.
    comms_add_persistent("PULL UP PULL UP", 4);
    EXPECT_EQ(node("PULL UP PULL UP"), nullptr);
}

TEST_F(Comms, APersistentMessageIsOneNodeByItsTextAndOutlivesItsCallersBuffer) {
    char buffer[40];
    std::strcpy(buffer, "PULL UP PULL UP");
    comms_add_persistent(buffer, 4);
    comms_add_persistent("PULL UP PULL UP", 4);
    EXPECT_EQ(comms_count(), 1);
    // Overwriting the buffer after the add shows that the queue holds its own copy of the text and
    // not the caller's pointer.
    std::strcpy(buffer, "garbage");
    comms_fill_lines();
    EXPECT_STREQ(comms_line(0), "PULL UP PULL UP");
    for (int i = 0; i < 1000; i++) comms_tick();
    EXPECT_EQ(comms_count(), 1) << "a persistent message never runs down";
    comms_remove_persistent("PULL UP PULL UP");
    EXPECT_EQ(comms_count(), 0);
    // The text is 40 characters long, so 9 of them are lost.
    comms_add_message("0123456789012345678901234567890123456789", 1, 10);
    EXPECT_EQ(std::strlen(comms_head()->text), 31u) << "texts are cut to 31 characters";
}

TEST_F(Comms, WithNothingQueuedTheLinesShowTheIlsOrTheQuickStartScoreAndWeapon) {
    ils_read_airfield_image(nullptr, 0);  // a theatre without airfields
    ils_selected = 0;
    comms_fill_lines();
    EXPECT_STREQ(comms_line(1), "NO ILS   000.0 00");
    game_flow = FLOW_QUICK_START;
    quickstart_score = 120;
    int32_t saved = selected_weapon;
    const char* saved_name = weapon_names[24];
    // A known name goes into the table so that the padding can be checked: "WPN:" is 4 characters,
    // 7 spaces follow and "AMRAAM" is 6, which makes 17. The old pointer is put back at the end
    // because the table is shared with other tests.
    weapon_names[24] = "AMRAAM";
    selected_weapon = 24;
    comms_fill_lines();
    EXPECT_STREQ(comms_line(0), "");
    EXPECT_STREQ(comms_line(1), "SCORE:        120");
    EXPECT_STREQ(comms_line(2), "WPN:       AMRAAM");
    EXPECT_EQ(std::strlen(comms_line(1)), 17u);
    EXPECT_EQ(std::strlen(comms_line(2)), 17u);
    weapon_names[24] = saved_name;
    selected_weapon = saved;
    quickstart_score = 0;
}

TEST_F(Comms, ThePanelFlickersUnderAnElectricFailureAndOnlyTheCockpitViewDrawsIt) {
    std::vector<uint8_t> pixels(1280 * 580, 0);
    screen* s = screen_create_on(1280, 580, 0, pixels.data());
    screen* was = screen_current();
    screen_select(s);
    comms_add_message("ENGINE FIRE", 3, 400);
    // Counts how often each palette index occurs inside the panel's rectangle, x 737 to 838 and y
    // 233 to 263, both ends included.
    auto text_colours = [&] {
        std::array<int, 256> seen{};
        for (int y = 233; y <= 263; y++)
            for (int x = 737; x <= 838; x++) seen[pixels[y * 1280 + x]]++;
        return seen;
    };
    comms_draw_panel();
    std::array<int, 256> steady = text_colours();
    EXPECT_GT(steady[0xDE], 0);
    EXPECT_EQ(steady[0xD8] + steady[0xD2], 0);
    for (int y = 0; y < 580; y++)
        for (int x = 0; x < 1280; x++)
            if (x < 737 || x > 838 || y < 233 || y > 263) {
                ASSERT_EQ(pixels[y * 1280 + x], 0) << x << "," << y;
            }

    failure_flags[0] |= FAIL_ELECTRIC;
    global_time = 1000;
    electric_fail_time[0] = electric_fail_time[1] = 0;
    // The seed is set after the steady draw and before the first failing frame. The twelve frames
    // then have to use exactly one generator step each to match the sequence worked out below.
    comms_seed_flicker(1);
    std::vector<int> colours;
    for (int frame = 0; frame < 12; frame++) {
        std::fill(pixels.begin(), pixels.end(), 0);
        comms_draw_panel();
        std::array<int, 256> c = text_colours();
        colours.push_back(c[0xDE] ? 0xDE : c[0xD8] ? 0xD8 : c[0xD2] ? 0xD2 : 0);
    }
    // The same seed draws the same colours: (seed >> 16) & 0x7fff of each step, modulo 5.
    uint32_t seed = 1;
    for (int frame = 0; frame < 12; frame++) {
        seed = seed * 1103515245u + 12345u;
        uint32_t r = ((seed >> 16) & 0x7fff) % 5;
        // Three of the five remainders keep the steady colour. For seed 1 the first step gives
        // 16838, whose remainder is 3, so frame 0 is drawn in 0xD8.
        EXPECT_EQ(colours[frame], r <= 2 ? 0xDE : r == 3 ? 0xD8 : 0xD2) << "frame " << frame;
    }
    failure_flags[0] = 0;
    global_time = 0;

    view_mode = 1;
    EXPECT_FATAL(comms_draw_panel(), "Unknown view mode.");
    screen_select(was);
    screen_destroy(s);
}

}  // namespace
