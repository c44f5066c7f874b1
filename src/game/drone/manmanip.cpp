/*
 * Reads the soldiers' keyframed animations from text files and turns an animation number and a
 * time into a posed figure. manmanip_load_all has to fill the shared table first; until then a
 * lookup finds no file, and the callers fall back to time 0 and an all-zero pose. From then on
 * manmanip_cycle_time moves a time on, and manmanip_apply blends the two frames around the body's
 * time into manmanip_pose and writes that to the figure's matrices. The pose is one global buffer,
 * so it lasts only until the next interpolation.
 */
#include "game/drone/manmanip.h"

#include <cstdio>
#include <cstring>

#include "game/drone/drone.h"
#include "game/drone/human.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/memory.h"

movement_file movement_files[MOVEMENT_FILES];
movement_pose manmanip_pose = {};

// A name's position is its animation number, so the order must stay in step with movement_index:
// entry 23 is die_n because ANIM_DIE_N is 23.
const char* const movement_names[MOVEMENT_FILES] = {
    "default", "walk",    "walk_jog", "jog",      "jog_run", "run",     "m_w",     "m_wj",
    "m_j",     "m_jr",    "m_r",      "r_d",      "r_w",     "r_wj",    "r_j",     "r_jr",
    "r_r",     "s_d",     "s_w",      "s_wj",     "s_j",     "s_jr",    "s_r",     "die_n",
    "die_n_t", "die_e",   "die_e_t",  "die_s",    "die_s_t", "die_w",   "die_w_t", "ikneel",
    "kneelup", "okneel",  "r_ik",     "r_ku",     "r_ok",    "ishoot",  "shootup", "oshoot",
    "r_is",    "r_su",    "r_os",     "s_is",     "s_su",    "s_os",    "idive",   "odive",
    "get_in",  "get_out", "dshk",     "hmg",      "casualty", "wave",   "r_wave",  "s_wave",
    "gun",     "r_g",     "s_g",      "scratch",  "r_s",     "s_s",     "look",    "r_l",
    "s_l",     "hip",     "r_h",      "s_h",      "nuts",    "r_n",     "s_n",     "swing",
    "r_sw",    "s_sw",
};

namespace {
constexpr const char* SOURCE = "\\source\\drone\\manmanip";

// A bounded reader of whitespace-separated decimal numbers.
struct text_cursor {
    const char* p;
    const char* end;
    void skip_space() {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\f' ||
                           *p == '\v'))
            p++;
    }
    // -1 marks the end of the text; the unsigned cast keeps a byte above 127 from turning negative
    // and passing for that end.
    int letter() {
        skip_space();
        return p < end ? static_cast<unsigned char>(*p++) : -1;
    }
    // Leaves out untouched on failure, though a sign or digits may already have been consumed.
    // Reading stops at the first character that is no digit, so "12.5" gives 12 and the next call
    // fails at the point.
    bool number(int32_t& out) {
        skip_space();
        bool negative = false;
        if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9') return false;
        int64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            // One more than the largest positive value is let through here because -2147483648 is
            // valid; the check after the sign is applied turns away +2147483648.
            if (v > 0x7fffffffLL + 1) return false;
        }
        v = negative ? -v : v;
        if (v > 0x7fffffffLL || v < -0x7fffffffLL - 1) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
};

// Root lengths shrink to 84 percent, rounded toward zero: 100 becomes 84. Angles and root c are
// not scaled.
int32_t scaled_root(int32_t v) {
    return static_cast<int32_t>(static_cast<int64_t>(v) * 840 / 1000);
}

// A file counts as loaded only with frames and a cycle above 0, which the divisions in the cycling
// and blending code rely on.
const movement_file* file_of(int32_t animation) {
    if (animation < 0 || animation >= MOVEMENT_FILES) return nullptr;
    const movement_file& f = movement_files[animation];
    return f.frames > 0 && f.cycle > 0 ? &f : nullptr;
}
}  // namespace

// Works on a local copy and moves it to out only when every frame has been read, so a faulty text
// leaves out as it was. Numbers after the last frame are ignored.
bool manmanip_parse(const char* text, int32_t size, movement_file& out, std::string& fault) {
    text_cursor in{text, text + (text && size > 0 ? size : 0)};
    int marker = in.letter();
    int format = 0;
    // G or H in first place is a format mark, and the kind letter follows it. Without a mark the
    // first letter is itself the kind.
    if (marker == 'G' || marker == 'H') {
        format = marker;
        marker = in.letter();
    }
    if (marker < 0 || marker <= ' ') {
        fault = "no kind letter";
        return false;
    }
    movement_file f;
    f.kind = static_cast<char>(marker);
    if (!in.number(f.frames) || !in.number(f.cycle) || !in.number(f.stride)) {
        fault = "the header's frame count, cycle length and stride are not three numbers";
        return false;
    }
    // A once-only animation has one interval fewer than it has frames, so with a single frame the
    // interpolation would divide by zero.
    int32_t least = f.kind == 'I' ? 2 : 1;
    if (f.frames < least || f.frames > MOVEMENT_FRAMES_MAX) {
        fault = "frame count " + std::to_string(f.frames) + " outside " + std::to_string(least) +
                ".." + std::to_string(MOVEMENT_FRAMES_MAX);
        return false;
    }
    if (f.cycle <= 0 || f.stride <= 0) {
        fault = "cycle length and stride must be above 0";
        return false;
    }
    int32_t mode = 3;
    if (format != 'H' && !in.number(mode)) {
        fault = "no angle mode";
        return false;
    }
    // Format H always carries two angles a joint and root c, and has no mode number; the others
    // carry second angles only in mode 3. Unmarked files list 11 joints, so joint 11 keeps the
    // zeros the frames are filled with below.
    bool two = format == 'H' || mode == 3;
    int joints = format ? HUMAN_JOINTS : HUMAN_JOINTS - 1;
    f.frame.assign(static_cast<size_t>(f.frames), movement_frame{});
    for (int32_t i = 0; i < f.frames; i++) {
        movement_frame& r = f.frame[static_cast<size_t>(i)];
        bool ok = in.number(r.a) && in.number(r.b);
        r.a = scaled_root(r.a);
        r.b = scaled_root(r.b);
        if (format == 'H') ok = ok && in.number(r.c);
        for (int j = 0; ok && j < joints; j++) {
            ok = in.number(r.first[j]);
            if (ok && two) ok = in.number(r.second[j]);
        }
        if (!ok) {
            fault = "frame " + std::to_string(i) + " is short of numbers";
            return false;
        }
    }
    out = std::move(f);
    return true;
}

void manmanip_load_all() {
    for (int i = 0; i < MOVEMENT_FILES; i++) {
        char name[64];
        std::snprintf(name, sizeof name, "3DDATA\\%s.ROT", movement_names[i]);
        if (!file_exists(name)) {
            fatal_error("Unable to open movement file %s", SOURCE, __LINE__, name);
            return;
        }
        int32_t size = 0;
        auto* text = static_cast<char*>(load_variable_file(name, &size, SOURCE, __LINE__));
        if (!text) {
            fatal_error("Unable to open movement file %s", SOURCE, __LINE__, name);
            return;
        }
        std::string fault;
        bool ok = manmanip_parse(text, size, movement_files[i], fault);
        mem_free(text, SOURCE, __LINE__);
        if (!ok) {
            fatal_error("Movement file %s: %s", SOURCE, __LINE__, name, fault.c_str());
            return;
        }
    }
}

// With no loaded file the cycle counts as complete at once, so a caller waiting for the end is not
// held up.
int32_t manmanip_cycle_time(int32_t animation, int32_t delta, int32_t* time) {
    const movement_file* f = file_of(animation);
    if (!f) {
        *time = 0;
        return 1;
    }
    int64_t t = static_cast<int64_t>(*time) + delta;
    int32_t done = 0;
    // A once-only animation stops exactly on its cycle length and reports completion on each later
    // call too. A loop keeps the rest: 900 plus 250 in a cycle of 1000 leaves 150.
    if (f->kind == 'I') {
        if (t >= f->cycle) t = f->cycle, done = 1;
    } else if (t >= f->cycle) {
        t %= f->cycle;
        done = 1;
    }
    if (t > f->cycle) {
        fatal_error("Cycled value too big!", SOURCE, __LINE__);
        return done;
    }
    if (t < 0) {
        fatal_error("Cycled value is negative!", SOURCE, __LINE__);
        return done;
    }
    *time = static_cast<int32_t>(t);
    return done;
}

void manmanip_interpolate(int32_t animation, int32_t time) {
    const movement_file* f = file_of(animation);
    movement_pose& p = manmanip_pose;
    if (!f) {
        p = {};
        return;
    }
    const int64_t n = f->frames, L = f->cycle;
    // An aim kept as the time of a shorter hold takes its last frame.
    int64_t t = time < 0 ? 0 : time > L ? L : time;
    // The exact end needs its own case, since the frame index below would come out one interval
    // too far. Angles are multiplied by 65536 so that a full turn fills 32 bits; b stays in its
    // own unit.
    if (t == L) {
        const movement_frame& last = f->frame[static_cast<size_t>(n - 1)];
        p.b = last.b;
        p.c = static_cast<int32_t>(static_cast<int64_t>(last.c) * 65536);
        for (int j = 0; j < HUMAN_JOINTS; j++) {
            p.first[j] = static_cast<int32_t>(static_cast<int64_t>(last.first[j]) * 65536);
            p.second[j] = static_cast<int32_t>(static_cast<int64_t>(last.second[j]) * 65536);
        }
        return;
    }
    // A loop has as many intervals as frames, because the last blends back into the first. With 5
    // frames and a cycle of 1000, time 250 falls in interval 1: h is 150, a is 50, so frame 1
    // weighs three quarters and frame 2 one quarter.
    const int64_t m = f->kind == 'I' ? n - 1 : n;
    int64_t fi = t * m / L;
    int64_t g = fi + 1 == n ? 0 : fi + 1;
    int64_t s = L / m > 0 ? L / m : 1;
    int64_t k = (m * 65536) / L;
    int64_t h = g * L / m - t;
    // In a loop's last interval the next frame is frame 0, whose time lies behind t; adding a
    // cycle puts it ahead. At time 900 in the same example, -900 becomes 100.
    if (h < 0) h += L;
    int64_t a = t - fi * L / m;
    if (a < 0) a += L;
    const movement_frame& F = f->frame[static_cast<size_t>(fi)];
    const movement_frame& G = f->frame[static_cast<size_t>(g)];
    // Blends the stored numbers directly, not the shorter way round: from 65000 to 500 the angle
    // runs down through the middle.
    auto mix = [&](int64_t x, int64_t y) { return static_cast<int32_t>(k * h * x + k * a * y); };
    p.b = static_cast<int32_t>((h * F.b + a * G.b) / s);
    p.c = mix(F.c, G.c);
    for (int j = 0; j < HUMAN_JOINTS; j++) {
        p.first[j] = mix(F.first[j], G.first[j]);
        p.second[j] = mix(F.second[j], G.second[j]);
    }
}

void manmanip_apply(drone* d) {
    auto* body = static_cast<human_body*>(d->body);
    if (!body || body->kind != HUMAN_SOLDIER) return;
    manmanip_interpolate(body->animation, body->animation_time);
    const movement_pose& p = manmanip_pose;
    // The whole body: its heading, the pelvis's lean, turned about the vertical by root c.
    matrix3 turn, posture;
    // Overwrites the drone's matrix from its heading and the pose, so the heading must be settled
    // before this call.
    matrix_rotation_heading(static_cast<binary_angle>(-p.c), turn);
    matrix_from_angles(d->heading, static_cast<binary_angle>(p.first[0]),
                       static_cast<binary_angle>(p.second[0]), posture);
    matrix_multiply(turn, posture, d->vp.m);
    // The pelvis's lean already sits in the drone's own matrix; the identity here keeps it from
    // being applied twice.
    if (viewpoint* root = body->joint[0]) {
        root->z = body->root_z + p.b;
        matrix_identity(root->m);
    }
    // The spine, right hand and neck turn by a different rotation from the limbs, whose second
    // angle is also negated. Joints a figure lacks are skipped.
    for (int j = 1; j < HUMAN_JOINTS; j++) {
        viewpoint* v = body->joint[j];
        if (!v) continue;
        if (j == 5 || j == 10 || j == 11)
            matrix_rotation_c(static_cast<binary_angle>(p.first[j]),
                              static_cast<binary_angle>(p.second[j]), v->m);
        else
            matrix_rotation_a(static_cast<binary_angle>(p.first[j]),
                              static_cast<binary_angle>(-p.second[j]), v->m);
    }
}
