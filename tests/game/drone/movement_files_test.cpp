#include <gtest/gtest.h>

#include <string>

#include "game/drone/manmanip.h"
#include "support/movement_text.h"

namespace {

// A file of n frames whose every value in frame i is i + 1 (roots 1000 x (i + 1)).
std::string ramp(const char* head, int n, int joints, bool two) {
    std::string s = std::string(head) + "\n" + std::to_string(n) + " 900 64\n";
    if (head[0] != 'H') s += two ? "3\n" : "1\n";
    for (int i = 0; i < n; i++) {
        s += std::to_string(1000 * (i + 1)) + " " + std::to_string(1000 * (i + 1));
        if (head[0] == 'H') s += " " + std::to_string(i + 1);
        for (int j = 0; j < joints * (two ? 2 : 1); j++) s += " " + std::to_string(i + 1);
        s += "\r\n";
    }
    return s;
}

TEST(MovementFiles, TheThreeFormatsReadTheirJointsAndAngles) {
    // The old format: 11 joints with single angles; the 12th joint and second angles are 0.
    movement_file old = movement_parsed(ramp("L", 2, 11, false));
    EXPECT_EQ(old.kind, 'L');
    ASSERT_EQ(old.frames, 2);
    EXPECT_EQ(old.frame[1].b, 2000 * 840 / 1000);
    EXPECT_EQ(old.frame[1].first[10], 2);
    EXPECT_EQ(old.frame[1].first[11], 0);
    EXPECT_EQ(old.frame[1].second[3], 0);
    // 'G': 12 joints, two angles with mode 3; 'H' adds root c and always has two.
    movement_file g = movement_parsed(ramp("GI", 2, 12, true));
    EXPECT_EQ(g.kind, 'I');
    EXPECT_EQ(g.frame[0].second[11], 1);
    EXPECT_EQ(g.frame[0].c, 0);
    movement_file h = movement_parsed(ramp("H L", 3, 12, true));  // a space between marker and kind
    EXPECT_EQ(h.kind, 'L');
    EXPECT_EQ(h.frame[2].c, 3);
    EXPECT_EQ(h.frame[2].second[11], 3);
}

TEST(MovementFiles, MalformedFilesAreRefusedWithTheirFault) {
    const struct {
        const char* what;
        std::string text;
        const char* fault;
    } rows[] = {
        {"empty", "", "kind"},
        {"no header", "GL\n", "header"},
        {"two header numbers", "GL 4 900", "header"},
        {"no frames", "GL 0 900 64 3", "frame count"},
        {"one frame of a once-only", "GI 1 900 64 3 0 0", "frame count"},
        {"a thousand and one frames", "GL 1001 900 64 3", "frame count"},
        {"negative frames", "GL -4 900 64 3", "frame count"},
        {"cycle 0", "GL 2 0 64 3", "cycle"},
        {"stride 0", "GL 2 900 0 3", "stride"},
        {"no angle mode", "GL 2 900 64", "angle mode"},
        {"a short frame", ramp("GL", 2, 12, true).substr(0, 60), "frame"},
        {"a number too big", "GL 2 99999999999 64 3", "header"},
        {"letters for numbers", "GL two 900 64 3", "header"},
    };
    for (const auto& r : rows) {
        movement_file f;
        f.frames = 77;
        std::string fault;
        EXPECT_FALSE(manmanip_parse(r.text.data(), static_cast<int32_t>(r.text.size()), f, fault))
            << r.what;
        EXPECT_NE(fault.find(r.fault), std::string::npos) << r.what << ": " << fault;
        EXPECT_EQ(f.frames, 77) << r.what << ": a refused file changes nothing";
    }
}

struct Poses : testing::Test {
    void install(int index, const std::string& text) { movement_files[index] = movement_parsed(text); }
    void TearDown() override {
        for (int i : {1, 31}) movement_files[i] = {};
    }
};

TEST_F(Poses, OnceOnlyInterpolatesOverOneSegmentLessAndHoldsItsLastFrame) {
    install(31, ramp("GI", 10, 12, true));  // 10 frames over 900 ms: 9 segments of 100 ms
    install(1, ramp("GL", 10, 12, true));   // a loop: 10 segments of 90 ms, the last into the first
    const struct {
        int animation, time;
        double angle;  // joint 4's first angle, in frame units
    } rows[] = {{31, 0, 1}, {31, 50, 1.5}, {31, 850, 9.5}, {31, 900, 10}, {31, 5000, 10},
                {1, 45, 1.5}, {1, 855, 5.5}, {1, 899, 10 - 9 * 89.0 / 90}};
    for (const auto& r : rows) {
        manmanip_interpolate(r.animation, r.time);
        EXPECT_NEAR(manmanip_pose.first[4] / 65536.0, r.angle, 0.02)
            << r.animation << " at " << r.time;
    }
    // The cycle: a loop wraps and says so; a once-only stops at its end.
    int32_t t = 800;
    EXPECT_EQ(manmanip_cycle_time(1, 150, &t), 1);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(manmanip_cycle_time(1, 10, &t), 0);
    t = 800;
    EXPECT_EQ(manmanip_cycle_time(31, 10000, &t), 1);
    EXPECT_EQ(t, 900);
}

}  // namespace
