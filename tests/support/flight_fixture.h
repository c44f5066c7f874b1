// A flight in the test process: the headless display, the small files a flight reads (3D
// palette set, quit prompt picture) in a temporary folder, and the flight's state reset.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/dtypes.h"
#include "game/flight/gameloop.h"
#include "game/menus/missions.h"
#include "game/netplay/netplay.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/world3d.h"
#include "library/maths/maths.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "support/cockpit_files.h"
#include "support/quick_mission.h"
#include "support/graphics_fixture.h"
#include "support/temp_dir.h"

// Builds the state a quick mission starts from and puts shared parts back afterwards. SetUp brings
// up the display, writes the small files by names relative to the working folder, points the 3D
// world at them, clears input and game state, and starts the mission. TearDown stops the clock,
// restores the saved values and takes the display down last. A test that wants time to pass under
// its control calls virtual_clock, and feeds keys in through post_key.
inline void flight_write_file(const std::string& name, const std::vector<char>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

struct FlightTest : GraphicsTest {
    temp_dir dir{true};
    world3d_setup_t saved_setup{};
    int saved_active = 0;

    void SetUp() override {
        GraphicsTest::SetUp();
        // The clock only runs while the program has the focus.
        saved_active = global_app_active;
        global_app_active = 1;
        trig_init();
        // These 672 bytes are three for each of colours 0 to 223; cockpit_write_files fills in
        // those from 224 up.
        flight_write_file("common/3DPAL.RGB", std::vector<char>(224 * 3, 20));
        for (const char* sky : {"CLEAR.RGB", "OVERCAST.RGB", "ABOVE.RGB"})
            flight_write_file(std::string("common/") + sky, std::vector<char>(13 * 3, 90));
        for (const char* fog : {"FOG.RGB", "FOGDULL.RGB"})
            flight_write_file(std::string("common/") + fog, std::vector<char>(20 * 3, 60));
        // The effects' sprite frames, empty (every texel transparent).
        for (const char* set : {"GNDEXP", "NEWGND", "AIREXP", "AIREXL", "FLKEXP"})
            for (int f = 1; f <= 32; f++)
                flight_write_file("common/" + std::string(set) + std::to_string(f) + ".BMP",
                                  std::vector<char>(64 * 64, 0));
        // Eight raw frames of 1024 texels each, with no header in spite of the name.
        for (int f = 1; f <= 8; f++)
            flight_write_file("common/SMOKE" + std::to_string(f) + ".BMP",
                              std::vector<char>(32 * 32, 0));
        flight_write_file("zone.wz/GLASS.CMP", std::vector<char>(256, 3));
        flight_write_file("zone.wz/TERRAIN.RGB", std::vector<char>(64 * 3, 40));
        // The braces make a file of two zero bytes, not a count and a fill value as in the calls
        // above.
        flight_write_file("zone.wz/TERRCOLS.BIN", {0, 0});
        // The quit prompt: a plain panel of colour 7.
        flight_write_file("COCKPITS/ENDMISS.640", std::vector<char>(248 * 40, 7));
        cockpit_write_files(".");
        saved_setup = world3d_setup;
        world3d_setup = {0, "common\\", "zone.wz\\", nullptr};
        world3d_setup_ptr = &world3d_setup;
        key_reset_for_tests();
        event_reset_for_tests();
        game_mode = 0;
        networked = connection_type = 0;
        two_player_number = 1;
        player_invulnerable = collisions_off = pause_toggle_mode = 0;
        avionics_clear_failures();
        flight_model_hold = 0;
        gameloop_clear_end_reason();
        end_countdown = end_countdown_running = 0;
        link_players = 0;
        quit_request = 0;
        drone_types_init();
        // Comes last, after the files, the drone types and the resets, so that none of them undoes
        // what it sets up.
        quick_mission_start();
    }
    void TearDown() override {
        timer_stop();
        // Also drops the hook, so that a later test does not run this one's.
        timer_set_virtual(false, nullptr);
        global_app_active = saved_active;
        key_reset_for_tests();
        event_reset_for_tests();
        world3d_setup = saved_setup;
        world3d_setup_ptr = &world3d_setup;
        pal3d_reset_for_tests();
        GraphicsTest::TearDown();
    }

    // The virtual clock, ticking (each shown frame is one tick); hook runs after every tick.
    static void virtual_clock(void (*hook)()) {
        // The clock is switched while stopped. The hook is a plain function pointer, so a lambda
        // passed here cannot capture, and what it works on must be static or global.
        timer_stop();
        timer_set_virtual(true, hook);
        timer_start();
    }
    static void post_key(int32_t code) {
        event ev{EV_KEY, code, 0, 0, 0};
        event_post(&ev);
    }
};
