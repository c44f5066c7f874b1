// The soldiers: small jointed figures with their hand-held weapons, the machine guns their crews
// man, the casualty on its stretcher, the transport helicopter that carries them, and the 74
// movement files that pose the figures.
//
// A figure's sub-object tree gives the joints depth first, in the order the soldier code poses
// them: 0 pelvis, 1 left hip, 2 left knee, 3 right hip, 4 right knee, 5 spine, 6 left shoulder,
// 7 left elbow, 8 right shoulder, 9 right elbow, 10 right hand (the weapon hangs from it),
// 11 neck. The movement files' root value b lifts or lowers the pelvis (1/256 ft, written as
// value x 1000 / 840), root c turns the body, and every angle is in 1/65536 of a turn: a limb's
// first angle swings it forward, its second sideways.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

constexpr int32_t FT = 256;
constexpr double UNITS = 65536.0 / 360.0;  // file angle units a degree

// The figures' parts, numbers of the object file that nothing else uses.
enum : int32_t {
    PELVIS_OLIVE = 1182, PELVIS_KHAKI, THIGH, SHIN, TORSO_OLIVE, TORSO_KHAKI, ARM_LEFT,
    ARM_RIGHT, FOREARM, FOREARM_RIGHT, HAND, HEAD, RIFLE, LAUNCHER, MISSILE,
};
// Palette ramps: 17..28 greens, 41..48 yellows, 49..56 greys.
constexpr int SKIN = 44, BOOTS = 50, METAL = 51, OLIVE = 22, KHAKI = 45, TROUSERS = 20, HELMET = 21;

obj3d::sub_entry at(int32_t object, double x_ft, double y_ft, double z_ft) {
    return {object,
            static_cast<int32_t>(x_ft * FT),
            static_cast<int32_t>(y_ft * FT),
            static_cast<int32_t>(z_ft * FT),
            {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
}

// Lit boxes (object units, 1/16 ft) with their joints drawn after them.
obj3d::def part(const char* name, const char* long_name, const std::vector<mkdata_box>& boxes,
                std::vector<obj3d::sub_entry> subs = {}) {
    obj3d::def d = mkdata_boxes(name, long_name, boxes);
    if (!subs.empty()) {
        if (!d.list.b.empty() && d.list.b.back() == 7) d.list.b.pop_back();
        for (size_t i = 0; i < subs.size(); i++) d.list.sub(static_cast<int>(i));
        d.list.end();
        d.subs = std::move(subs);
        d.has_subs = true;
    }
    return d;
}

void add_parts(obj3d::object_file& f) {
    f.defs.push_back({THIGH, part("THIGH", "Thigh", {{-4, 4, -4, 4, -24, 0, TROUSERS}},
                                  {at(SHIN, 0, 0, -1.5)})});
    f.defs.push_back({SHIN, part("SHIN", "Shin and boot", {{-3, 3, -3, 3, -22, 0, TROUSERS},
                                                           {-3, 3, -3, 7, -24, -22, BOOTS}})});
    f.defs.push_back({ARM_LEFT, part("ARML", "Upper arm", {{-3, 3, -3, 3, -17, 0, TROUSERS}},
                                     {at(FOREARM, 0, 0, -1.1)})});
    f.defs.push_back({ARM_RIGHT, part("ARMR", "Upper arm", {{-3, 3, -3, 3, -17, 0, TROUSERS}},
                                      {at(FOREARM_RIGHT, 0, 0, -1.1)})});
    f.defs.push_back({FOREARM, part("FARM", "Forearm", {{-2, 2, -2, 2, -15, 0, TROUSERS},
                                                        {-2, 2, -2, 2, -18, -15, SKIN}})});
    f.defs.push_back({FOREARM_RIGHT, part("FARMR", "Forearm", {{-2, 2, -2, 2, -15, 0, TROUSERS}},
                                          {at(HAND, 0, 0, -1.0)})});
    f.defs.push_back({HAND, part("HAND", "Hand", {{-2, 2, -2, 2, -3, 0, SKIN}})});
    f.defs.push_back({HEAD, part("HEAD", "Head and helmet", {{-3, 3, -3, 3, 0, 6, SKIN},
                                                             {-4, 4, -4, 4, 6, 9, HELMET}})});
    f.defs.push_back({RIFLE, part("RIFLE", "Rifle", {{-1, 1, -4, 14, -1, 1, METAL},
                                                     {-1, 1, -9, -4, -3, 1, KHAKI}})});
    f.defs.push_back({LAUNCHER, part("RPG", "Rocket launcher", {{-2, 2, -12, 14, -2, 2, OLIVE},
                                                                {-3, 3, 14, 19, -3, 3, METAL}})});
    f.defs.push_back({MISSILE, part("MANPADS", "Missile launcher", {{-2, 2, -14, 18, -2, 2, KHAKI},
                                                                    {-1, 1, 0, 4, -7, -2, METAL},
                                                                    {-3, 3, 18, 20, -3, 3, METAL}})});
    // The right arm comes first among the torso's joints after the left: the hand is joint
    // 10 and the neck joint 11.
    const struct {
        int32_t torso, pelvis, colour;
        const char* name;
    } uniforms[] = {{TORSO_OLIVE, PELVIS_OLIVE, OLIVE, "TORSO"}, {TORSO_KHAKI, PELVIS_KHAKI, KHAKI, "TORSOK"}};
    for (const auto& u : uniforms) {
        f.defs.push_back({u.torso, part(u.name, "Torso", {{-7, 7, -3, 3, 0, 30, u.colour}},
                                        {at(ARM_LEFT, -0.55, 0, 1.8), at(ARM_RIGHT, 0.55, 0, 1.8),
                                         at(HEAD, 0, 0, 2.0)})});
        f.defs.push_back({u.pelvis, part("PELVIS", "Pelvis", {{-6, 6, -3, 3, -3, 3, TROUSERS}},
                                         {at(THIGH, -0.3, 0, 0), at(THIGH, 0.3, 0, 0),
                                          at(u.torso, 0, 0, 0.2)})});
    }
}

// A soldier: the figure with its pelvis 3 ft up, and its weapon carried before its chest.
obj3d::def soldier(const char* name, const char* long_name, int32_t pelvis, int32_t weapon) {
    obj3d::def d;
    d.name = name;
    d.long_name = long_name;
    d.subs = {at(pelvis, 0, 0, 3)};
    if (weapon) d.subs.push_back(at(weapon, 0.45, 0.6, 4.1));
    d.has_subs = true;
    for (size_t i = 0; i < d.subs.size(); i++) d.list.sub(static_cast<int>(i));
    d.list.end();
    obj3d::set_points(d, {{-12, -12, 0}, {12, 12, 96}});
    d.flags = 5;
    return d;
}

// ---- The movement files --------------------------------------------------------------------

struct pose {
    int32_t b = 0, c = 0;  // b in 1/256 ft before the file's x 1000 / 840
    double first[12] = {}, second[12] = {};  // degrees
};
using track = std::vector<pose>;

enum joint { PELVIS_J, LHIP, LKNEE, RHIP, RKNEE, SPINE, LSHOULDER, LELBOW, RSHOULDER, RELBOW, RHAND, NECK };

// How the family holds its weapon: plain soldiers the rifle at the hip, r_ the launcher on the
// shoulder, s_ the missile launcher in both arms before the face; m_ a machine gun held low.
void hold(pose& p, char family) {
    switch (family) {
        case 'r':
            p.first[RSHOULDER] = 150, p.first[RELBOW] = 20;
            p.first[LSHOULDER] = 60, p.first[LELBOW] = 40;
            break;
        case 's':
            p.first[RSHOULDER] = 80, p.first[LSHOULDER] = 80;
            p.first[RELBOW] = 30, p.first[LELBOW] = 30;
            break;
        case 'm':
            p.first[RSHOULDER] = 20, p.first[LSHOULDER] = 40, p.first[LELBOW] = 50;
            break;
        default:
            p.first[RSHOULDER] = 35, p.first[RELBOW] = 45, p.first[LSHOULDER] = 45,
            p.first[LELBOW] = 60;
            break;
    }
}

// A gait of 8 frames: legs and (free) arms swinging opposite, the body bobbing.
track gait(double swing, double knee, int32_t bob, char family) {
    track t;
    for (int i = 0; i < 8; i++) {
        double ph = i * 3.14159265358979 / 4;
        pose p;
        p.first[LHIP] = swing * std::sin(ph);
        p.first[RHIP] = -swing * std::sin(ph);
        p.first[LKNEE] = -knee * std::max(0.0, -std::sin(ph + 0.6));
        p.first[RKNEE] = -knee * std::max(0.0, std::sin(ph + 0.6));
        p.first[PELVIS_J] = swing / 6;
        p.b = static_cast<int32_t>(-bob * std::fabs(std::sin(ph)));
        if (family == 'p') {
            p.first[LSHOULDER] = -swing * 0.8 * std::sin(ph);
            p.first[RSHOULDER] = swing * 0.8 * std::sin(ph);
            p.first[LELBOW] = p.first[RELBOW] = 20;
        } else {
            hold(p, family);
        }
        t.push_back(p);
    }
    return t;
}

pose standing(char family) {
    pose p;
    if (family == 'p') {
        p.first[LSHOULDER] = p.first[RSHOULDER] = 5;
    } else {
        hold(p, family);
    }
    return p;
}

pose kneeling(char family) {
    pose p = standing(family);
    p.b = -300;
    p.first[RHIP] = 90, p.first[RKNEE] = -90;
    p.first[LHIP] = -20, p.first[LKNEE] = -110;
    return p;
}

// The fire posture's hold: the arms raise the weapon from level to straight up as the time
// runs, since the aim's elevation is kept as the animation time.
track aim_sweep(pose base, int frames, char family) {
    track t;
    for (int i = 0; i < frames; i++) {
        double e = 90.0 * i / (frames - 1);
        pose p = base;
        double level = family == 'r' ? 150 : 85;
        p.first[RSHOULDER] = level + e * (family == 'r' ? 0.3 : 1);
        p.first[LSHOULDER] = 80 + e;
        p.first[RELBOW] = p.first[LELBOW] = family == 'r' ? 20 : 10;
        p.first[NECK] = e * 0.6;
        p.first[SPINE] = -e * 0.2;
        t.push_back(p);
    }
    return t;
}

// From one pose to another over the frames (the first and last included).
track blend(const pose& from, const pose& to, int frames) {
    track t;
    for (int i = 0; i < frames; i++) {
        double k = static_cast<double>(i) / (frames - 1);
        pose p;
        p.b = static_cast<int32_t>(from.b + (to.b - from.b) * k);
        p.c = static_cast<int32_t>(from.c + (to.c - from.c) * k);
        for (int j = 0; j < 12; j++) {
            p.first[j] = from.first[j] + (to.first[j] - from.first[j]) * k;
            p.second[j] = from.second[j] + (to.second[j] - from.second[j]) * k;
        }
        t.push_back(p);
    }
    return t;
}

// The fall: onto the face (north), the back (south) or a side; the "_t" ones twist as they go.
track death(int direction, bool twist) {
    pose up = standing('p');
    pose down = up;
    down.b = -640;
    double lean = direction == 0 ? 90 : direction == 2 ? -90 : 0;
    double side = direction == 1 ? 90 : direction == 3 ? -90 : 0;
    down.first[PELVIS_J] = lean;
    down.second[PELVIS_J] = side;
    down.first[LSHOULDER] = down.first[RSHOULDER] = lean > 0 ? 150 : 30;
    down.second[LSHOULDER] = -30, down.second[RSHOULDER] = 30;
    down.first[LKNEE] = -30;
    if (twist) down.first[SPINE] = 25;
    track t = blend(up, down, 10);
    if (twist)
        for (size_t i = 0; i < t.size(); i++) t[i].c = static_cast<int32_t>(i * 30 * UNITS / 9);
    return t;
}

// A fidget of the family: a short once-only gesture from the rest pose and back.
track gesture(char family, int kind) {
    pose rest = standing(family), mid = rest;
    switch (kind) {
        case 0: mid.first[RSHOULDER] += 30, mid.first[RELBOW] += 30; break;     // gun: hefts it
        case 1: mid.first[RSHOULDER] = 160, mid.first[RELBOW] = 120; break;     // scratch
        case 2: mid.second[NECK] = 50; break;                                     // look about
        case 3: mid.second[LSHOULDER] = -40, mid.second[RSHOULDER] = 40,         // hands on hips
                mid.first[LELBOW] = mid.first[RELBOW] = 100; break;
        case 4: mid.first[RSHOULDER] = 20, mid.first[RELBOW] = 80, mid.first[PELVIS_J] = 8; break;
        default: mid.first[LSHOULDER] = 40, mid.first[RSHOULDER] = -40; break;  // swing
    }
    track t = blend(rest, mid, 5);
    track back = blend(mid, rest, 6);
    t.insert(t.end(), back.begin() + 1, back.end());
    return t;
}

track wave(char family) {
    pose rest = standing(family), raised = rest;
    raised.first[LSHOULDER] = 170;
    track t = blend(rest, raised, 3);
    for (int i = 0; i < 4; i++) {
        pose p = raised;
        p.second[LSHOULDER] = i % 2 ? -25 : 25;
        t.push_back(p);
    }
    track back = blend(raised, rest, 3);
    t.insert(t.end(), back.begin(), back.end());
    return t;
}

// One file's text: kind letter, the header, then the frames (old files: 11 joints).
std::string rot_text(char format, char kind, const track& t, int32_t cycle, int32_t stride,
                     bool single_angle = false) {
    std::string s;
    if (format) s += format;
    s += kind;
    s += "\r\n" + std::to_string(t.size()) + " " + std::to_string(cycle) + " " +
         std::to_string(stride) + "\r\n";
    if (format != 'H') s += single_angle ? "1\r\n" : "3\r\n";
    int joints = format ? 12 : 11;
    for (const pose& p : t) {
        s += "0 " + std::to_string(p.b * 1000 / 840);
        if (format == 'H') s += " " + std::to_string(p.c);
        for (int j = 0; j < joints; j++) {
            s += " " + std::to_string(static_cast<int32_t>(std::lround(p.first[j] * UNITS)));
            if (!single_angle)
                s += " " + std::to_string(static_cast<int32_t>(std::lround(p.second[j] * UNITS)));
        }
        s += "\r\n";
    }
    return s;
}

struct rot_file {
    std::string name, text;
};

std::vector<rot_file> movement_files() {
    std::vector<rot_file> out;
    auto put = [&](const std::string& name, const std::string& text) { out.push_back({name, text}); };
    // Gaits: walk, walk_jog, jog, jog_run and run in each family; the stride is the ground a
    // cycle covers, so the legs keep pace with the speed.
    const struct {
        const char* name;
        double swing, knee;
        int32_t bob, cycle, feet;
    } gaits[] = {{"walk", 25, 30, 20, 1000, 5},   {"walk_jog", 30, 45, 30, 900, 6},
                 {"jog", 35, 60, 40, 800, 8},     {"jog_run", 40, 75, 50, 700, 9},
                 {"run", 45, 90, 60, 600, 11}};
    const struct {
        const char* prefix;
        char family;
        char format;
    } families[] = {{"", 'p', 'H'}, {"m_", 'm', 'G'}, {"r_", 'r', 'G'}, {"s_", 's', 0}};
    static const char* SHORT[] = {"w", "wj", "j", "jr", "r"};
    put("default", rot_text('G', 'L', {standing('p'), standing('p')}, 1000, 1));
    put("r_d", rot_text('G', 'L', {standing('r'), standing('r')}, 1000, 1));
    put("s_d", rot_text(0, 'L', {standing('s'), standing('s')}, 1000, 1));
    for (const auto& f : families) {
        for (int g = 0; g < 5; g++) {
            std::string name = f.prefix[0] ? std::string(f.prefix) + SHORT[g] : gaits[g].name;
            int32_t stride = gaits[g].feet * 300000 / gaits[g].cycle;
            put(name, rot_text(f.format, 'L', gait(gaits[g].swing, gaits[g].knee, gaits[g].bob, f.family),
                               gaits[g].cycle, stride));
        }
    }
    // The four falls, each also with a twist.
    static const char* DIRS[] = {"n", "e", "s", "w"};
    for (int d = 0; d < 4; d++) {
        put(std::string("die_") + DIRS[d], rot_text('H', 'I', death(d, false), 1200, 1));
        put(std::string("die_") + DIRS[d] + "_t", rot_text('G', 'I', death(d, true), 1400, 1));
    }
    // Kneeling and standing fire: into, hold (an aim sweep over 10 s) and out.
    const struct {
        const char* into;
        const char* hold_name;
        const char* out_name;
        char family;
        bool kneel;
    } postures[] = {{"ikneel", "kneelup", "okneel", 'p', true}, {"r_ik", "r_ku", "r_ok", 'r', true},
                    {"ishoot", "shootup", "oshoot", 'p', false}, {"r_is", "r_su", "r_os", 'r', false},
                    {"s_is", "s_su", "s_os", 's', false}};
    for (const auto& p : postures) {
        pose base = p.kneel ? kneeling(p.family) : standing(p.family);
        track sweep = aim_sweep(base, 10, p.family);
        put(p.into, rot_text('G', 'I', blend(standing(p.family), sweep.front(), 6), 600, 1));
        put(p.hold_name, rot_text('H', 'I', sweep, 10000, 1));
        put(p.out_name, rot_text(0, 'I', blend(sweep.front(), standing(p.family), 6), 600, 1));
    }
    // Diving to the ground and getting up again.
    pose prone = standing('p');
    prone.b = -640, prone.first[PELVIS_J] = 85, prone.first[LSHOULDER] = prone.first[RSHOULDER] = 120;
    put("idive", rot_text('G', 'I', blend(standing('p'), prone, 8), 700, 1));
    put("odive", rot_text('G', 'I', blend(prone, standing('p'), 8), 900, 1));
    // Climbing in and stepping out of a vehicle.
    pose step = standing('p');
    step.b = 120, step.first[RHIP] = 70, step.first[RKNEE] = -80, step.first[LSHOULDER] = 100;
    put("get_in", rot_text('H', 'I', blend(standing('p'), step, 6), 800, 1));
    put("get_out", rot_text('H', 'I', blend(step, standing('p'), 6), 800, 1));
    // The machine guns' crews: sitting behind the gun, the arms following its elevation over
    // the 1000 ms sweep.
    for (const char* gun : {"dshk", "hmg"}) {
        pose seat = kneeling('p');
        seat.first[LSHOULDER] = seat.first[RSHOULDER] = 80;
        pose high = seat;
        high.first[LSHOULDER] = high.first[RSHOULDER] = 150;
        high.first[PELVIS_J] = -20;
        put(gun, rot_text('G', 'I', blend(seat, high, 10), 1000, 1));
    }
    // The casualty lies still on its stretcher.
    pose lying = standing('p');
    lying.first[PELVIS_J] = -90;
    put("casualty", rot_text('G', 'L', {lying, lying}, 1000, 1));
    put("wave", rot_text('G', 'I', wave('p'), 1800, 1));
    put("r_wave", rot_text('G', 'I', wave('r'), 1800, 1));
    put("s_wave", rot_text(0, 'I', wave('s'), 1800, 1));
    // The six fidgets in each family; the plain ones in the old format with single angles.
    static const char* FIDGETS[] = {"gun", "scratch", "look", "hip", "nuts", "swing"};
    static const char* FSHORT[] = {"g", "s", "l", "h", "n", "sw"};
    for (int k = 0; k < 6; k++) {
        put(FIDGETS[k], rot_text(0, 'I', gesture('p', k), 1500, 1, k % 2 == 1));
        put(std::string("r_") + FSHORT[k], rot_text('G', 'I', gesture('r', k), 1500, 1));
        put(std::string("s_") + FSHORT[k], rot_text('H', 'I', gesture('s', k), 1500, 1));
    }
    return out;
}

}  // namespace

void mkdata_soldier_objects(obj3d::object_file& f) {
    add_parts(f);
    const struct {
        int32_t type;
        const char* name;
        const char* long_name;
        int32_t pelvis, weapon;
    } soldiers[] = {
        {640, "CIVILIAN", "Civilian", PELVIS_KHAKI, 0},
        {743, "PILOT", "Downed pilot", PELVIS_OLIVE, 0},
        {984, "UNARMED", "Unarmed soldier", PELVIS_OLIVE, 0},
        {916, "RIFLEMAN", "Rifleman", PELVIS_OLIVE, RIFLE},
        {919, "RIFLEMAN", "Rifleman", PELVIS_KHAKI, RIFLE},
        {987, "RIFLEMAN", "Rifleman", PELVIS_OLIVE, RIFLE},
        {917, "RPG", "Soldier with rocket launcher", PELVIS_OLIVE, LAUNCHER},
        {920, "RPG", "Soldier with rocket launcher", PELVIS_KHAKI, LAUNCHER},
        {918, "SAM", "Soldier with missile", PELVIS_OLIVE, MISSILE},
        {921, "SAM", "Soldier with missile", PELVIS_KHAKI, MISSILE},
        {989, "SAM", "Soldier with missile", PELVIS_OLIVE, MISSILE},
        {988, "MISSILE", "Soldier with missile launcher", PELVIS_KHAKI, MISSILE},
    };
    for (const auto& s : soldiers) f.defs.push_back({s.type, soldier(s.name, s.long_name, s.pelvis, s.weapon)});
    // The heavy machine guns on their mounts.
    f.defs.push_back({852, mkdata_boxes("DSHK", "DSHK machine gun", {{-16, 16, -16, 16, 0, 24, 20},
                                                                   {-4, 4, -6, 6, 24, 34, 20},
                                                                   {-2, 2, -4, 40, 34, 38, 20}})});
    f.defs.push_back({966, mkdata_boxes("M2", "M2 machine gun", {{-12, 12, -12, 12, 0, 30, 24},
                                                                {-4, 4, -8, 8, 30, 40, 20},
                                                                {-2, 2, -6, 44, 40, 44, 20}})});
    // The casualty on its stretcher.
    f.defs.push_back({1013, mkdata_boxes("CASUALTY", "Casualty on a stretcher",
                                         {{-6, 6, -40, 40, 20, 22, 46}, {-5, 5, -30, 26, 22, 28, 24},
                                          {-3, 3, 26, 32, 22, 28, 38}})});
    // The transport helicopter: a long cabin, the tail boom, the rotor mast and blades.
    f.defs.push_back({686, mkdata_boxes("MI17", "MI 17 transport helicopter",
                                        {{-48, 48, -160, 120, 16, 128, 26},
                                         {-20, 20, -400, -160, 72, 112, 26},
                                         {-6, 6, -410, -380, 112, 180, 26},
                                         {-8, 8, -20, 20, 128, 150, 20},
                                         {-16, 16, -320, 320, 150, 154, 20},
                                         {-320, 320, -16, 16, 154, 158, 20}})});
}

bool mkdata_movement_files(const fs::path& dir) {
    bool ok = true;
    for (const rot_file& r : movement_files()) {
        std::string upper;
        for (char c : r.name) upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        ok = ok && mkdata_write(dir, "3DDATA/" + upper + ".ROT",
                                std::vector<uint8_t>(r.text.begin(), r.text.end()));
    }
    return ok && movement_files().size() == 74;
}
