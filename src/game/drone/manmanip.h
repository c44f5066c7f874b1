// The soldiers' movement files: keyframed joint angles, one text file an animation, read at
// start-up, and the poses between their frames.
//
// A pose: root value a (kept), root value b (the body's height above the drone's point, 1/256
// ft), root value c (the body's turn about the vertical, 1/65536 of a turn), and two angles for
// each of the 12 joints, in 1/65536 of a turn. The joints, in the order the figures' sub-object
// trees give them: 0 pelvis, 1 left hip, 2 left knee, 3 right hip, 4 right knee, 5 spine,
// 6 left shoulder, 7 left elbow, 8 right shoulder, 9 right elbow, 10 right hand (the hand-held
// weapon hangs from it), 11 neck. A limb's first angle swings it forward, its second sideways.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct drone;

constexpr int MOVEMENT_FILES = 74;
constexpr int HUMAN_JOINTS = 12;
constexpr int32_t MOVEMENT_FRAMES_MAX = 1000;

struct movement_frame {
    int32_t a, b, c;
    int32_t first[HUMAN_JOINTS];
    int32_t second[HUMAN_JOINTS];
};

struct movement_file {
    int32_t stride = 0;
    int32_t frames = 0;
    char kind = 0;  // 'I': plays once and holds its last frame; anything else loops
    int32_t cycle = 0;  // ms
    std::vector<movement_frame> frame;
};

extern movement_file movement_files[MOVEMENT_FILES];
extern const char* const movement_names[MOVEMENT_FILES];

enum movement_index : int32_t {
    ANIM_DEFAULT = 0, ANIM_WALK = 1, ANIM_WALK_JOG = 2, ANIM_JOG = 3, ANIM_JOG_RUN = 4,
    ANIM_RUN = 5, ANIM_DIE_N = 23, ANIM_IKNEEL = 31, ANIM_KNEELUP = 32, ANIM_OKNEEL = 33,
    ANIM_ISHOOT = 37, ANIM_SHOOTUP = 38, ANIM_OSHOOT = 39, ANIM_GET_IN = 48, ANIM_GET_OUT = 49,
    ANIM_DSHK = 50, ANIM_HMG = 51, ANIM_CASUALTY = 52, ANIM_WAVE = 53, ANIM_GUN = 56,
};

// The pose that manmanip_interpolate computed last (16.16: angles as binary angles).
struct movement_pose {
    int32_t b;
    int32_t c;
    int32_t first[HUMAN_JOINTS];
    int32_t second[HUMAN_JOINTS];
};
extern movement_pose manmanip_pose;

// Reads one file's text; false with the fault described when it is not a movement file.
bool manmanip_parse(const char* text, int32_t size, movement_file& out, std::string& fault);
// Loads the 74 files from "3DDATA\"; a missing or faulty file is a fatal error naming it.
void manmanip_load_all();
// Moves the time on by delta ms; 1 when the cycle completed (wrapped, or reached the end of a
// once-only animation).
int32_t manmanip_cycle_time(int32_t animation, int32_t delta, int32_t* time);
void manmanip_interpolate(int32_t animation, int32_t time);
// Poses the drone's figure from its body's animation and time.
void manmanip_apply(drone* d);
