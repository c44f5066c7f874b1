// Stand-in until the weapon-release computer is built: no prediction, never a release cue.
#include "game/weapons/ccwr.h"

void ccwr_bomb_fall(int32_t* point) {
    point[0] = point[1] = point[2] = 0;
}
void ccwr_retarded_fall(int32_t* point) {
    ccwr_bomb_fall(point);
}
void ccwr_cbu15_fall(int32_t* point) {
    ccwr_bomb_fall(point);
}
double ccwr_toss_time_to_release(int32_t* ticks) {
    *ticks = 0;
    return 0;
}
double ccwr_time_to_release(int32_t* ticks) {
    return ccwr_toss_time_to_release(ticks);
}
double ccwr_time_to_release_b(int32_t* ticks) {
    return ccwr_toss_time_to_release(ticks);
}
double ccwr_time_to_release_alt(int32_t* ticks) {
    return ccwr_toss_time_to_release(ticks);
}
int32_t ccwr_release_cue() {
    return 0;
}
bool ccwr_gun_solution() {
    return false;
}
bool ray_ground_intersection(const int32_t*, const int32_t*, int32_t*) {
    return false;
}
int32_t wpn_time_to_target() {
    return 0;
}
int32_t wpn_time_to_target_from_aircraft() {
    return 0;
}
void wpn_lead_point(int32_t* point) {
    ccwr_bomb_fall(point);
}
