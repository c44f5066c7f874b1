// Target handles: the pool, what each kind answers, and the line of sight past mobile and
// static objects.
#include "game/weapons/targets.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/world3d_setup.h"
#include "round_fixture.h"
#include "support/obj3d_fixture.h"

namespace {

// Positions count 256 units to the foot, so a tile of 1 << 22 units is 16384 ft across, and 5 *
// TILE + 8000 * FT still lies inside tile 5.
constexpr int32_t TILE = 1 << 22, FT = 256;

// The instance points back into its own drone for both the viewpoint and the owner, so a
// test_drone must stay where it was built: a copy would still refer to the first one's fields.
// User type 1 makes target_new_mobile accept it as a drone.
struct test_drone {
    drone d{};
    test_drone(int32_t x, int32_t y, int32_t z, int32_t object, int32_t cls) {
        d.vp = {x, y, z, {}};
        matrix_identity(d.vp.m);
        d.inst.object = object;
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        d.drone_class = cls;
    }
    // The tests ask for this repeatedly on one drone and never give it back, since target_release
    // leaves a drone's own handle alone.
    target_handle* handle() { return target_new_mobile(&d.inst); }
};

// The handle pool and user_drone are globals, so each test starts from an empty pool and with no
// user jet. A user_drone left over could make a test's drone answer from the flight model instead
// of its own fields.
struct Targets : ::testing::Test {
    void SetUp() override {
        maths_init();
        targets_reset();
        user_drone = nullptr;
    }
    void TearDown() override { targets_reset(); }
};

TEST_F(Targets, TheUsersJetIsReadFromItsFlightModelExceptInLockStepPlay) {
    // In lock-step play every machine must read each player's jet alike, its own too: from the
    // drone, which holds the state exchanged for the frame, as the other machines read it.
    test_drone jet(5 * TILE, 5 * TILE, 3000 * FT, 606, CLASS_FIXED_WING);
    // Speeds count 432 to the knot. The drone says 400 knots (172800) and the flight model 420
    // (181440), so the number that comes back tells which of the two was read.
    jet.d.speed = 400 * 432;
    user_drone = &jet.d;
    flight_model.knots = 420;
    flight_physics.u = 300.0;  // flying on with some climb and slip: not along the nose
    flight_physics.v = 30.0;
    flight_physics.w = -40.0;
    target_handle* h = jet.handle();
    // Connection 3 alone does not make lock-step play: the second row has it too, but with
    // client_server 1 and mode 5, and still reads the flight model. The last row alone must read
    // the drone.
    const struct {
        int32_t connection, client_server, mode;
        bool from_drone;
    } rows[] = {{0, 0, 0, false}, {3, 1, 5, false}, {3, 0, 2, true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.connection * 10 + r.client_server);
        connection_type = r.connection;
        net_client_server = r.client_server;
        game_mode = r.mode;
        int32_t dir[3] = {};
        target_get_direction(h, dir);
        // Elements 3 to 5 of the matrix are the nose direction, here straight along y from the
        // identity matrix. The comparison is exact: the drone's answer is this row unchanged,
        // while the climb and slip set above turn the flight model's answer away from it.
        const int32_t* nose = &jet.d.vp.m.m[3];
        bool along_nose = dir[0] == nose[0] && dir[1] == nose[1] && dir[2] == nose[2];
        EXPECT_EQ(along_nose, r.from_drone);
        EXPECT_EQ(target_get_speed(h), r.from_drone ? 400 * 432 : 420 * 432);
        EXPECT_EQ(drone_speed(&jet.d), r.from_drone ? 400 * 432 : 420 * 432);
    }
    // The fixture resets neither these mode globals nor the flight model, so the test puts them
    // back itself. user_drone points at the local jet and must not outlive it.
    connection_type = net_client_server = game_mode = 0;
    flight_physics = {};
    flight_model.knots = 0;
    user_drone = nullptr;
}

TEST_F(Targets, PoolRunsOutFatallyAndTheHintWraps) {
    std::vector<target_handle*> all;
    int32_t p[3] = {1, 2, 3};
    for (int i = 0; i < TARGET_POOL_SIZE; i++) all.push_back(target_new_point(p));
    EXPECT_EQ(target_live_count, TARGET_POOL_SIZE);
    EXPECT_FATAL(target_new_point(p), "No target slots left");
    // Set again because the refused allocation may have changed the count, and the check after the
    // release needs a known start.
    target_live_count = TARGET_POOL_SIZE;
    // One released near the start: the search from the hint at the end wraps to it.
    target_release(all[5]);
    EXPECT_EQ(target_live_count, TARGET_POOL_SIZE - 1);
    EXPECT_EQ(all[5]->kind, TARGET_NONE);
    EXPECT_EQ(target_new_point(p), all[5]);
    // The hint moves to the slot after the one just handed out: slot 5 was reused, so the next
    // search begins at 6.
    EXPECT_EQ(target_hint, 6);
    // A live count that has gone wrong is fatal rather than a null handle.
    target_live_count = 0;
    // Every slot is in use again here, so a count of 0 promises room that the search cannot find.
    // The allocator has to notice that its search came back with nothing.
    EXPECT_FATAL(target_alloc(), "No target slots left");
}

TEST_F(Targets, KindsAnswerPositionDirectionAndDomain) {
    gndobj_entry building{1, 100, 200, 0x4000, 0, 0};
    int32_t at[3] = {5 * TILE, 6 * TILE, 77 * FT};
    target_handle* s = target_new_static(&building, at);
    int32_t x, y, z, dir[3];
    ASSERT_EQ(target_get_position(s, &x, &y, &z), 1);
    EXPECT_EQ(z, 0) << "a static target stands on the ground whatever its stored height";
    EXPECT_EQ(x, at[0]);
    ASSERT_EQ(target_get_direction(s, dir), 1);
    // A static target has no heading of its own and answers the x axis at full scale, whereas a
    // fixed point, further down, answers the y axis.
    EXPECT_EQ(dir[0], 0x7fffffff);
    EXPECT_EQ(dir[1], 0);
    EXPECT_EQ(dir[2], 0);
    EXPECT_EQ(target_get_domain(s), DOMAIN_SURFACE);

    // No terrain is loaded: the ground is at 0.
    int32_t ground[3] = {TILE, TILE, 0}, above[3] = {TILE, TILE, FT};
    // The ground itself is the limit: a point at height 0 is a surface target and one a single
    // foot up is already in the air.
    target_handle* g = target_new_point(ground);
    target_handle* a = target_new_point(above);
    EXPECT_EQ(target_get_domain(g), DOMAIN_SURFACE);
    EXPECT_EQ(target_get_domain(a), DOMAIN_AIR);
    // Cached: the same answer after the point moves.
    g->z = 5000 * FT;
    EXPECT_EQ(target_get_domain(g), DOMAIN_SURFACE);
    ASSERT_EQ(target_get_direction(g, dir), 1);
    EXPECT_EQ(dir[1], 0x7fffffff);

    // The two differ in class and in height alike, so these checks do not show which of them
    // settles a drone's domain.
    test_drone heli(TILE, TILE, 500 * FT, 222, 1), tank(TILE, TILE, 0, 68, 3);
    EXPECT_EQ(target_get_domain(heli.handle()), DOMAIN_AIR);
    EXPECT_EQ(target_get_domain(tank.handle()), DOMAIN_SURFACE);
    tank.d.speed = 1234;
    EXPECT_EQ(target_get_speed(tank.handle()), 1234);
    EXPECT_EQ(target_get_speed(s), 0);
}

TEST_F(Targets, EqualityReleaseAndDestroyedState) {
    test_drone heli(TILE, TILE, 500 * FT, 222, 1);
    target_handle* own = heli.handle();
    // A copy at another address still equals the original, so handles are compared by what they
    // refer to and not by pointer.
    target_handle copy = *own;
    EXPECT_TRUE(target_equal(own, &copy));
    int32_t p[3] = {10, 20, 30};
    target_handle *p1 = target_new_point(p), *p2 = target_new_point(p);
    EXPECT_TRUE(target_equal(p1, p2));
    // One unit, 1/256 ft, is enough to make two points differ: there is no tolerance.
    p2->z++;
    EXPECT_FALSE(target_equal(p1, p2));
    EXPECT_FALSE(target_equal(p1, own));

    // Read after both points were allocated, so any later change could come only from the two
    // releases below.
    int32_t live = target_live_count;
    target_release(own);
    EXPECT_EQ(target_live_count, live) << "a drone's own handle is never released";
    EXPECT_EQ(own->kind, TARGET_MOBILE);
    target_release(nullptr);
    EXPECT_EQ(target_live_count, live);

    EXPECT_FALSE(target_is_destroyed(own));
    heli.d.inst.flags |= 1;
    EXPECT_TRUE(target_is_destroyed(own));
    // A handle of kind 0 may be asked whether it is destroyed and what it is called, but asking
    // for its position or domain ends the program, as KindZeroAndWrongUserTypesAreFatal shows.
    target_handle none{};
    EXPECT_TRUE(target_is_destroyed(&none));
    EXPECT_STREQ(target_get_name(&none, 1), "No Target");
    EXPECT_STREQ(target_get_name(p1, 1), "Fixed point target");
}

TEST_F(Targets, FlagsOfAStaticObject) {
    // Destroyed bit 0, side bits 1-2, damage bits 3-10, laser bit 11.
    gndobj_entry e{1, 0, 0, 0, 0, static_cast<uint16_t>(1 | (2 << 1) | (37 << 3) | (1 << 11))};
    int32_t at[3] = {TILE, TILE, 0};
    // The flag word is 1 + 4 + 296 + 2048 = 2349. Every field is non-zero, so a getter that shifts
    // without masking would pick up its neighbours' bits and fail.
    target_handle* h = target_new_static(&e, at);
    EXPECT_TRUE(target_is_destroyed(h));
    EXPECT_EQ(target_get_side(h), 2);
    EXPECT_EQ(target_get_damage(h), 37);
    EXPECT_TRUE(target_is_laser_designated(h));
}

TEST_F(Targets, NearSectorRoundsTheDistanceToTiles) {
    int32_t at[3] = {10 * TILE, 10 * TILE, 0};
    target_handle* h = target_new_point(at);
    // The distance is rounded to whole tiles with an exact half going down: 0x600000 is 1.5 tiles
    // and reaches 1, while 0x600001 reaches 2. The limit holds on each axis separately, so with a
    // reach of 2 the tile at (2, 2) is near although it lies about 2.8 tiles away.
    const struct {
        int32_t distance, tiles_x, tiles_y;
        bool near;
    } cases[] = {
        {0x600000, 1, 0, true},  {0x600000, 2, 0, false}, {0x600001, 2, 2, true},
        {0x600001, 3, 0, false}, {0x200000, 0, 0, true},  {0x200000, 0, -1, false},
        {0x200001, -1, 1, true},
    };
    for (const auto& c : cases) {
        int32_t p[3] = {at[0] + c.tiles_x * TILE, at[1] + c.tiles_y * TILE, 0};
        EXPECT_EQ(target_near_sector(h, p, c.distance), c.near)
            << c.distance << " " << c.tiles_x << "," << c.tiles_y;
    }
}

TEST_F(Targets, KindZeroAndWrongUserTypesAreFatal) {
    target_handle none{}, odd{};
    odd.kind = 7;
    int32_t x, y, z;
    EXPECT_FATAL(target_get_position(&none, &x, &y, &z),
                 "Trying to get data on target of unknown type");
    EXPECT_FATAL(target_get_position(&odd, &x, &y, &z),
                 "Trying to get data on target of illegal (7) type");
    EXPECT_FATAL(target_get_domain(&none), "Trying to get data on target of unknown type");
    // The user type decides the message: 2 is a weapon round, 0 is unknown and another value such
    // as 5 is illegal.
    object_instance round{}, sub{};
    round.user_type = 2;
    EXPECT_FATAL(target_new_mobile(&round),
                 "Trying to designate weapon round as target, no AMMs thank you!");
    EXPECT_FATAL(target_new_mobile(&sub), "Weapon targeted on object with unknown user type!");
    sub.user_type = 5;
    EXPECT_FATAL(target_new_mobile(&sub), "Weapon targeted on object with illegal user type!");
    // Built by hand because target_new_mobile refuses a round, as checked above.
    target_handle r{};
    r.kind = TARGET_MOBILE;
    r.object = &round;
    EXPECT_FATAL(target_release(&r),
                 "Trying to release weapon round as target, no AMMs thank you!");
    round.object = 345;  // an AAA tracer
    EXPECT_FATAL(target_chaff_active(&r), "Weapon targeted on another weapon! How'd that happen?");
}

// Low byte first: 8000 is 0x1F40 and goes in as 0x40, 0x1F.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// Line of sight from a point along y past one mobile and one static object at most.
// Objects: 1 collidable, radius 100 ft and 200 ft tall; 2 the same, not collidable.
struct LineOfSight : obj3d_fixture {
    // A member and not a local of ground(), so the bytes stay alive for the rest of the test after
    // gndobjs_install has been given their address.
    std::vector<uint8_t> file;
    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 3;
        auto make = [](int32_t flags) {
            obj3d::def d = facing_square();
            d.list.end();
            d.radius = 100 * FT;
            // The sight lines run at 10 ft, far below this top, so an object of this height cannot
            // be missed by passing over it.
            d.height = 200 * FT;
            d.box[5] = 200 * FT;
            d.flags = flags;
            return d;
        };
        f.defs = {{1, make(OBJ_COLLIDABLE)}, {2, make(0)}};
        ASSERT_EQ(install(f), "");
        world3d_setup.dynamic_gndobjs = nullptr;
        mobobj_reset();
        targets_reset();
    }
    void TearDown() override {
        mobobj_reset();
        targets_reset();
        obj3d_fixture::TearDown();
    }
    // Ground objects of tile (5, 5) at y feet within it, x 8000 ft.
    void ground(const std::vector<int>& y_feet) {
        // The file opens with a 4-byte offset for each of 64 by 64 tiles, 16384 bytes in all. Tile
        // (5, 5) is number 5 * 64 + 5 = 325, so its offset sits at byte 1300 and points to 16384,
        // right behind the table. The other tiles keep offset 0.
        file.assign(4096 * 4, 0);
        uint32_t off = static_cast<uint32_t>(file.size());
        int tile = 5 * 64 + 5;
        for (int i = 0; i < 4; i++) file[4 * tile + i] = static_cast<uint8_t>(off >> (8 * i));
        put16(file, static_cast<int>(y_feet.size()));
        // Each object is six 16-bit words in the order of gndobj_entry: the object number, x and y
        // in feet within the tile, then three more. The last holds the flags, and 0 there leaves
        // the building undestroyed.
        for (int y : y_feet) {
            put16(file, 1);
            put16(file, 8000);
            put16(file, y);
            for (int i = 0; i < 3; i++) put16(file, 0);
        }
        ASSERT_EQ(fatal_text_of([&] {
                      gndobjs_install(file.data(), static_cast<int32_t>(file.size()),
                                      "ZONE\\GNDOBJS.BIN");
                  }),
                  "");
    }
};

// The line runs along y from 1000 ft to the target at 3000 ft. The other mobile object and the
// nearer building stand at 2000 ft. The farther building stands at 3050 ft, so its 100 ft radius
// reaches back over the target although its centre lies beyond, and it must not hide it.
TEST_F(LineOfSight, MobileAndStaticObjectsOnTheWay) {
    constexpr int32_t X = 5 * TILE + 8000 * FT, Y = 5 * TILE, H = 10 * FT;
    enum mobile_case { NO_MOBILE, OTHER, TARGET };
    enum static_case { NO_STATIC, NEARER, FARTHER, OWN };
    const struct {
        mobile_case m;
        static_case s;
        bool clear;
    } cases[] = {
        // The target is a mobile object the mobile test misses (it is not collidable): a
        // building on the way does not count.
        {NO_MOBILE, NO_STATIC, true},
        {NO_MOBILE, NEARER, true},
        {NO_MOBILE, FARTHER, true},
        // The target is the building itself, or another one hides it.
        {NO_MOBILE, OWN, true},
        {OTHER, NO_STATIC, false},
        {OTHER, NEARER, false},
        {OTHER, FARTHER, false},
        {TARGET, NO_STATIC, true},
        {TARGET, NEARER, false},
        {TARGET, FARTHER, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mobile " << c.m << " static " << c.s);
        mobobj_reset();
        targets_reset();
        std::vector<int> statics;
        if (c.s == NEARER) statics.push_back(2000);
        if (c.s == FARTHER) statics.push_back(3050);
        if (c.s == OWN) statics.push_back(3000);
        ground(statics);
        test_drone other(X, Y + 2000 * FT, H, 1, 1);
        // The target is linked in every case. Unless the case is TARGET it is object 2, which is
        // not collidable, so NO_MOBILE means that the mobile test finds nothing and not that
        // nothing is there.
        test_drone target(X, Y + 3000 * FT, H, c.m == TARGET ? 1 : 2, 1);
        if (c.m == OTHER) mobobj_link(&other.d.inst);
        mobobj_link(&target.d.inst);
        int32_t from[3] = {X, Y + 1000 * FT, H};
        target_handle* a = target_new_point(from);
        target_handle* b = target.handle();
        // Here the building at 3000 ft becomes the target in place of the drone, which stays
        // linked at the same spot but cannot be hit.
        if (c.s == OWN) {
            int32_t at[3] = {X, Y + 3000 * FT, H}, out[3];
            gndobj_entry* e = gndobj_near_point(at, out, nullptr);
            ASSERT_NE(e, nullptr);
            b = target_new_static(e, at);
            // A static target is put on the ground whatever height it was given, so the handle is
            // raised to keep the sight line level at 10 ft.
            b->z = H;
        }
        EXPECT_EQ(target_segment_clear(from, target_get_position_ptr(b), a, b), c.clear);
        // Both drones are locals of this pass and must be out of the mobile object lists before
        // they are destroyed.
        mobobj_unlink(&target.d.inst);
        if (c.m == OTHER) mobobj_unlink(&other.d.inst);
    }
}

TEST_F(LineOfSight, AnotherBuildingHidesAStaticTarget) {
    constexpr int32_t X = 5 * TILE + 8000 * FT, Y = 5 * TILE, H = 10 * FT;
    ground({2000, 3000});
    int32_t from[3] = {X, Y + 1000 * FT, H}, at[3] = {X, Y + 3000 * FT, H}, out[3];
    gndobj_entry* own = gndobj_near_point(at, out, nullptr);
    ASSERT_NE(own, nullptr);
    // Makes sure the lookup found the far building: with the one at 2000 ft as the target, the
    // checks below would test something else.
    ASSERT_EQ(own->y, 3000);
    target_handle* a = target_new_point(from);
    target_handle* b = target_new_static(own, at);
    // Unlike the non-collidable mobile target above, a static target is hidden by a building on
    // the way.
    EXPECT_FALSE(target_segment_clear(from, at, a, b));
    // Seen from beyond the near building, it is clear.
    int32_t past[3] = {X, Y + 2500 * FT, H};
    // The near building ends at 2000 + 100 = 2100 ft, behind the start at 2500 ft. The target's
    // own building still stands on the line and does not count as hiding it.
    EXPECT_TRUE(target_segment_clear(past, at, a, b));
}

}  // namespace

namespace {

// Handles kept to a drone or a round after it has gone: they answer as destroyed and never
// reach the freed object.
struct GoneTargets : round_fixture {
    void SetUp() override {
        obj3d_fixture::SetUp();
        install_rounds({7, 478});
    }
};

// Each pass first shows that the kept handle reads the live object, then removes the object and
// expects the handle to fall back on its own words.
TEST_F(GoneTargets, HandleToARemovedDroneOrRoundAnswersAsDestroyed) {
    enum how { DRONE_REMOVED, ROUND_FREED, SLOT_REUSED };
    for (how c : {DRONE_REMOVED, ROUND_FREED, SLOT_REUSED}) {
        SCOPED_TRACE(c);
        rounds_reset();
        test_drone heli(TILE, TILE, 500 * FT, 222, 1);
        heli.d.speed = 777;
        mobobj_link(&heli.d.inst);
        weapon_round* chaff =
            round_activate(round_launch_from_drone(8, heli.d.vp, heli.handle(), 0, &heli.d));
        ASSERT_NE(chaff, nullptr);
        chaff->speed = 4321;
        target_handle kept{};
        if (c == DRONE_REMOVED)
            kept = *heli.handle();  // a victim's copy
        else
            target_set_mobile(&kept, &chaff->inst);
        EXPECT_FALSE(target_is_destroyed(&kept));
        EXPECT_EQ(target_get_speed(&kept), c == DRONE_REMOVED ? 777 : 4321);
        // While the object lives, the pointer leads into its viewpoint and not into the handle.
        // Such a pointer should be fetched afresh, because once the object is gone the handle
        // answers with a different address.
        EXPECT_EQ(target_get_position_ptr(&kept), &(c == DRONE_REMOVED ? heli.d.vp : chaff->vp).x);

        if (c == DRONE_REMOVED) {
            drone_remove(&heli.d);
            EXPECT_EQ(heli.d.inst.tile_slot, 0);
            EXPECT_TRUE(target_is_destroyed(heli.handle())) << "its own handle too";
        } else {
            rounds_free(chaff);
            if (c == SLOT_REUSED) {
                // Starting the search at the freed slot makes the next launch take the same
                // memory. The handle's address then holds a live round again, so checking whether
                // the slot is in use would not be enough to tell that the old target has gone.
                rounds_hint = static_cast<int32_t>(chaff - round_pool);
                ASSERT_EQ(round_launch_ballistic(21, heli.d.vp, nullptr, nullptr), chaff);
            }
        }
        EXPECT_TRUE(target_is_destroyed(&kept));
        EXPECT_TRUE(target_object_gone(&kept));
        // Three values that no object here holds, so the answers below can have come only from the
        // handle.
        kept.x = 11, kept.y = 22, kept.z = 33;
        int32_t x, y, z, dir[3];
        ASSERT_EQ(target_get_position(&kept, &x, &y, &z), 1);
        EXPECT_EQ((std::vector<int32_t>{x, y, z}), (std::vector<int32_t>{11, 22, 33}))
            << "the handle's own words, not the freed object's";
        EXPECT_EQ(target_get_position_ptr(&kept), &kept.x);
        ASSERT_EQ(target_get_direction(&kept, dir), 1);
        // With the object gone the direction is the y axis at full scale, the same as for a fixed
        // point.
        EXPECT_EQ(dir[1], FIX_ONE);
        EXPECT_EQ(target_get_speed(&kept), 0);
        EXPECT_EQ(target_get_object_type(&kept), 0);
        EXPECT_EQ(target_get_side(&kept), 0);
        EXPECT_FALSE(target_chaff_active(&kept));
        EXPECT_FALSE(target_is_radar_platform(&kept));
        EXPECT_STREQ(target_get_name(&kept, 1), "No Target");
        int32_t from[3] = {TILE, TILE - 1000, 500 * FT};
        // The line ends at the handle's own 11, 22, 33. The first handle may be null.
        EXPECT_TRUE(target_segment_clear(from, target_get_position_ptr(&kept), nullptr, &kept));
        // In the two round cases the drone is still linked and has to be taken out before it goes
        // out of scope. drone_remove has already cleared the slot in the other case.
        if (heli.d.inst.tile_slot) mobobj_unlink(&heli.d.inst);
    }
}

}  // namespace
