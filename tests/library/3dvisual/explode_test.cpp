/*
 * Runs the explosion ring through its whole cycle: a ground or air start claims a record, updates
 * advance its frame and position, and then collection files it or drawing puts its sprite into a
 * 64 by 64 scene. The fixture first writes terrain and sprite frames with known colours, so that
 * heights and pixel counts can be predicted. The ring, its next index, the view parameters and the
 * effect delta are globals, which is why cases reset them before starting anything. An update must
 * come between a start and a draw for anything to appear.
 */
#include "library/3dvisual/explode.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/world3d.h"
#include "support/effect_files.h"
#include "support/expect_fatal.h"
#include "support/terrain_files.h"

namespace {

// World lengths carry 8 fractional bits, so the 0x1000 passed as a size in many tests is 4096 /
// 256 = 16 ft.
constexpr int32_t FT = 256, STEP_60 = FIX_ONE / 60;
// The order matters: 0 and 1 are the ground variants, and an air burst's variant v uses entry 2 +
// v, which puts flak, variant 2, at the last entry.
const char* const SETS[5] = {"GNDEXP", "NEWGND", "AIREXP", "AIREXL", "FLKEXP"};

// Frame texels: the set's colour 100 + set in the upper half, 200 in the lower half, and the
// left eight columns transparent.
std::vector<uint8_t> frame_texels(int set) {
    std::vector<uint8_t> t(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            t[y * 64 + x] = x < 8 ? 0 : static_cast<uint8_t>(y < 32 ? 100 + set : 200);
    return t;
}

struct Explosions : effect_files {
    void SetUp() override {
        effect_files::SetUp();
        // Sea level but for a hill of 100 ft at post (4, 5).
        terrain_files ground;
        // Posts lie 0x100000 apart, so this hill is under x = 0x400000, y = 0x500000, the place
        // used by the test of the start records.
        ground.at(4, 5).height = 100;
        ground.write("z.wz", "3d");
        terrain_load("Z.WZ\\", "3D\\");
        // The frame counts, 32 for the ground sets and 20 for the rest, are also the lifetimes in
        // steps checked further down.
        for (int s = 0; s < 5; s++)
            for (int f = 1; f <= (s < 2 ? 32 : 20); f++)
                write(std::string(SETS[s]) + std::to_string(f) + ".BMP", frame_texels(s));
        explosions_unload();
        explosions_load();
        world3d_effect_delta = STEP_60;
    }
    void TearDown() override {
        explosions_unload();
        explosions_reset();
        effect_files::TearDown();
    }
    int live() const {
        int n = 0;
        for (const explosion& e : explosions) n += e.type != EXPLOSION_FREE;
        return n;
    }
    // Draws the explosion's entry into a cleared scene.
    void draw(explosion& e) {
        // Colour 0 is both the cleared background and the transparent texel, so a count of 64 * 64
        // zeros means that nothing was drawn.
        scene.clear(0);
        display_entry entry = {};
        entry.type = DISPLAY_EXPLOSION;
        entry.ref = &e;
        explosion_draw(&entry);
    }
};

TEST_F(Explosions, the_ring_overwrites_its_oldest_and_ignores_starts_outside_the_world) {
    // One start more than there are slots: the last one wraps round to slot 0, giving x = 1000 +
    // EXPLOSION_COUNT there, and leaves slot 1 untouched.
    for (int i = 0; i <= EXPLOSION_COUNT; i++) {
        int32_t at[3] = {1000 + i, 2000, 0};
        explosion_start_ground(at, 0x1000);
    }
    EXPECT_EQ(explosions[0].x, 1000 + EXPLOSION_COUNT);
    EXPECT_EQ(explosions[1].x, 1001);
    EXPECT_EQ(explosion_next, 1);
    explosions_reset();
    // Both axes accept 0 to 0x0fffffff; 0x10000000 is the first coordinate outside.
    const struct {
        int32_t x, y;
        bool taken;
    } cases[] = {{0x0fffffff, 5, true}, {0x10000000, 5, false}, {-1, 5, false},
                 {5, 0x0fffffff, true}, {5, 0x10000000, false}, {0, 0, true}};
    for (const auto& c : cases) {
        for (int air = 0; air < 2; air++) {
            explosions_reset();
            int32_t at[3] = {c.x, c.y, 0x10000};
            if (air)
                explosion_start_air(at, 0x1000, nullptr, 0);
            else
                explosion_start_ground(at, 0x1000);
            EXPECT_EQ(live(), c.taken ? 1 : 0) << c.x << " " << c.y << " air " << air;
            // A refused start must not move the index either, or it would use up a slot.
            EXPECT_EQ(explosion_next, c.taken ? 1 : 0);
        }
    }
}

TEST_F(Explosions, a_start_sets_its_record_and_flak_picks_its_set) {
    lib_srand(7);
    int32_t at[3] = {0x400000, 0x500000, 0x30000}, v[3] = {10, -20, 30};
    // The z given here, 0x30000, is ignored for a ground blast, which takes the terrain height
    // instead: 100 ft, or 25600.
    explosion_start_ground(at, 0x2000);
    explosion_start_air(at, 0x3000, v, 1);
    explosion_start_air(at, 0x3000, nullptr, 0);
    const explosion &g = explosions[0], &f = explosions[1], &a = explosions[2];
    EXPECT_EQ(g.type, EXPLOSION_GROUND);
    EXPECT_EQ(g.z, 100 * FT) << "the terrain under it";
    // -1 means started but not yet updated; the first update brings the record to its first frame.
    EXPECT_EQ(g.frame, -1);
    EXPECT_TRUE(g.variant == 0 || g.variant == 1);
    EXPECT_EQ(f.variant, 2);
    EXPECT_EQ(f.vz, 30);
    EXPECT_EQ(a.vx, 0);
    EXPECT_EQ(a.z, 0x30000);
    // The variant is the program's own rand: the same seed gives the same variants.
    int first[2] = {g.variant, a.variant};
    lib_srand(7);
    explosions_reset();
    // The flak start is left out of this replay and yet the air burst gets the same variant, so
    // flak must take no number from the generator. If it did, the two sequences would drift apart.
    explosion_start_ground(at, 0x2000);
    explosion_start_air(at, 0x3000, nullptr, 0);
    EXPECT_EQ(explosions[0].variant, first[0]);
    EXPECT_EQ(explosions[1].variant, first[1]);
}

TEST_F(Explosions, lifetimes_count_steps_not_time) {
    // The deltas differ a hundredfold, yet each must give the same step counts.
    for (int32_t delta : {FIX_ONE / 200, STEP_60, FIX_ONE / 2}) {
        explosions_reset();
        int32_t at[3] = {0x400000, 0x400000, 0x100000};
        explosion_start_ground(at, 0x1000);
        explosion_start_air(at, 0x1000, nullptr, 0);
        int ground_steps = 0, air_steps = 0;
        for (int step = 1; step <= 40; step++) {
            world3d_update_effects(delta);
            // Keeps the last step after which the record was still in use, so 32 means that it
            // survives update 32 and is freed by the next one. The 40 steps leave room to see that
            // happen.
            if (explosions[0].type != EXPLOSION_FREE) ground_steps = step;
            if (explosions[1].type != EXPLOSION_FREE) air_steps = step;
        }
        EXPECT_EQ(ground_steps, 32) << delta;
        EXPECT_EQ(air_steps, 20) << delta;
    }
}

TEST_F(Explosions, an_air_burst_drifts_from_its_second_frame_and_keeps_above_the_ground) {
    // Velocity is scaled by the sixtieth set in the fixture: 0x3c00 / 60 = 0x100 a step. In the
    // last row -0x3c000 / 60 = -0x1000 would take 0x1100 down to 0x100, so the burst is held at
    // 0x1000, which equals its size over ground at zero.
    const struct {
        const char* name;
        int32_t z;
        int32_t v[3];
        bool has_velocity;
        int32_t z1, z2, x2;  // after one and two updates
    } cases[] = {
        {"still, high", 0x50000, {}, false, 0x50000, 0x50000, 0x400000},
        {"still, too low", 100, {}, false, 0x1000, 0x1000, 0x400000},
        {"drifting", 0x50000, {0x3c00, 0, 0x3c00}, true, 0x50000, 0x50000 + 0x100, 0x400100},
        {"falling to the floor", 0x1100, {0, 0, -0x3c000}, true, 0x1100, 0x1000, 0x400000},
    };
    for (const auto& c : cases) {
        explosions_reset();
        int32_t at[3] = {0x400000, 0x400000, c.z};
        explosion_start_air(at, 0x1000, c.has_velocity ? c.v : nullptr, 0);
        // The first update only shows the first frame and applies the floor; the velocity counts
        // from the second.
        explosions_update();
        EXPECT_EQ(explosions[0].z, c.z1) << c.name;
        explosions_update();
        EXPECT_EQ(explosions[0].z, c.z2) << c.name;
        EXPECT_EQ(explosions[0].x, c.x2) << c.name;
    }
}

TEST_F(Explosions, drawn_from_the_first_update_with_texel_zero_left_out) {
    int32_t cx = 0x8000000, cy = 0x8000000;
    // An air burst ahead at eye height; a ground blast whose base lies below the view's centre.
    int32_t air_at[3] = {cx, cy + 0x8000, 0x100000};
    explosion_start_air(air_at, 0x4000, nullptr, 0);
    int32_t ground_at[3] = {cx, cy + 0x8000, 0};
    explosion_start_ground(ground_at, 0x4000);
    explosion& air = explosions[0];
    explosion& ground = explosions[1];
    scene.camera_at(cx, cy, 0x100000);
    draw(air);
    EXPECT_EQ(scene.count(0), 64 * 64) << "not drawn in its start frame";
    explosions_update();
    draw(air);
    // The air sets follow the two ground sets, so variant 0 is painted in colour 102 and variant 1
    // in 103.
    int set = 2 + air.variant;
    EXPECT_GT(scene.count(static_cast<uint8_t>(100 + set)), 300);
    EXPECT_GT(scene.count(200), 300) << "the whole frame";
    EXPECT_EQ(scene.at(2, 32), 0) << "transparent columns";
    // Lowering the camera to 32 ft brings the blast on the ground into view.
    scene.camera_at(cx, cy, 0x2000);
    draw(ground);
    EXPECT_GT(scene.count(static_cast<uint8_t>(100 + ground.variant)), 300);
    EXPECT_EQ(scene.count(200), 0) << "the upper half of the frame only";
    EXPECT_EQ(scene.at(32, 60), 0) << "nothing below its base";
    // Behind the camera nothing is drawn.
    scene.camera_at(cx, cy + 0x10000, 0x100000);
    draw(air);
    EXPECT_EQ(scene.count(0), 64 * 64);
}

// The blast stands upright in the world whatever the camera's roll: it rises from its base
// toward where the world's up lies on the screen.
TEST_F(Explosions, a_ground_blast_stays_upright_while_the_camera_rolls) {
    // The camera stands at ground level facing the blast, so the base lies on the view axis and
    // stays there while the camera rolls.
    int32_t cx = 0x8000000, cy = 0x8000000;
    int32_t at[3] = {cx, cy + 0x10000, 0};
    explosion_start_ground(at, 0x3000);
    explosion& e = explosions[0];
    explosions_update();
    // A full turn is 2^32, so these are 30, 270 and 180 degrees.
    for (binary_angle roll : {0x15555555u, 0xc0000000u, 0x80000000u}) {
        viewpoint cam = {cx, cy, 0, {}};
        matrix_from_angles(0, 0, roll, cam.m);
        view3d_set_camera(cam);
        draw(e);
        // Screen positions of the base and of a point above it.
        auto screen_of = [](int32_t x, int32_t y, int32_t z, double& sx, double& sy) {
            vector3 v;
            view3d_world_to_view(x, y, z, v);
            sx = view3d_project_x(v.x, v.y);
            sy = view3d_project_y(view3d_scale_z(v.z), v.y);
        };
        double bx, by, ux, uy;
        screen_of(at[0], at[1], 0, bx, by);
        // This point is above the base by half of the blast's size, and its projection tells which
        // way is up on the rolled screen.
        screen_of(at[0], at[1], 0x1800, ux, uy);
        double mx = 0, my = 0;
        int n = 0;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++)
                if (scene.at(x, y)) mx += x, my += y, n++;
        // Guards the division below, and makes sure that enough pixels were drawn for their mean
        // position to say something.
        ASSERT_GT(n, 50) << roll;
        mx /= n, my /= n;
        // The drawn middle lies on the up side of the base, not the mirrored one.
        double toward = (mx - ux) * (mx - ux) + (my - uy) * (my - uy);
        // 2 * base - up is the up point mirrored through the base: with the base at (32, 32) and
        // up at (32, 20) it is (32, 44). Squared distances are enough for comparing.
        double away =
            (mx - 2 * bx + ux) * (mx - 2 * bx + ux) + (my - 2 * by + uy) * (my - 2 * by + uy);
        EXPECT_LT(toward, away) << roll;
    }
}

TEST_F(Explosions, collected_on_the_cameras_side_of_the_clouds) {
    const struct {
        const char* name;
        int32_t palette_mode, camera_z, z, filed;
    } cases[] = {
        {"below, under the base", 0, 2000, 1000, 1},  {"below, in the clouds", 0, 2000, 26000, 0},
        {"above, over the top", 0, 30000, 28000, 1},  {"above, in the clouds", 0, 30000, 26000, 0},
        {"above, under the base", 0, 30000, 1000, 0}, {"inside", 0, 26000, 26000, 0},
        {"sensor palette", 2, 2000, 1000, 0},
    };
    for (const auto& c : cases) {
        explosions_reset();
        // Starting from the defaults in each row keeps one row's palette mode from leaking into
        // the next.
        view3d_params p = view3d_default_params;
        p.cloud_base = 25000 * FT;
        p.cloud_top = 27000 * FT;
        p.palette_mode = c.palette_mode;
        view3d_set_params(p);
        int32_t at[3] = {0x8000000, 0x8020000, c.z * FT};
        explosion_start_air(at, 0x1000, nullptr, 0);
        scene.camera_at(0x8000000, 0x8000000, c.camera_z * FT);
        objbuf_reset();
        // No update has run, so a burst still in its start frame is filed all the same, though
        // drawing it would show nothing.
        explosion_collect();
        EXPECT_EQ(objbuf_counts.used, c.filed) << c.name;
    }
    // Beyond the depth window, or behind its near end.
    view3d_set_params(view3d_default_params);
    scene.camera_at(0x8000000, 0x8000000, 0x1000);
    // 0x400000 is 16384 ft ahead of the camera and -0x40000 is 1024 ft behind it.
    for (int32_t dy : {0x400000, -0x40000}) {
        explosions_reset();
        int32_t at[3] = {0x8000000, 0x8000000 + dy, 0x2000};
        explosion_start_air(at, 0x1000, nullptr, 0);
        objbuf_reset();
        explosion_collect();
        EXPECT_EQ(objbuf_counts.used, 0) << dy;
    }
}

TEST_F(Explosions, bad_sprites_and_records_are_fatal) {
    // A frame is exactly 64 * 64 = 4096 bytes; one byte fewer or more must stop the load with the
    // file's name.
    write("NEWGND3.BMP", std::vector<uint8_t>(4095, 1));
    explosions_unload();
    EXPECT_FATAL(explosions_load(), "NEWGND3.BMP");
    write("NEWGND3.BMP", std::vector<uint8_t>(4097, 1));
    explosions_unload();
    EXPECT_FATAL(explosions_load(), "NEWGND3.BMP");
    // The bad type is written straight into a slot that no start has filled, so the update has to
    // check slots beyond those handed out.
    explosions[5].type = 3;
    EXPECT_FATAL(explosions_update(), "Invalid explosion type.");
}

}  // namespace
