// Stand-in until the head-up display is built: its loft and gun-sight switches, drawn nowhere.
#include "game/avionics/avionics.h"

namespace {
int32_t hud_loft = 0;
int32_t hud_gun_auto = 0;
}  // namespace

void hud_init() {
    hud_loft = 0;
    hud_gun_auto = 0;
}
void hud_draw() {}
void hud_cycle_colour() {}
int32_t hud_get_loft() {
    return hud_loft;
}
void hud_set_loft(int32_t on) {
    hud_loft = on ? 1 : 0;
}
int32_t hud_get_gun_auto() {
    return hud_gun_auto;
}
void hud_set_gun_auto(int32_t on) {
    hud_gun_auto = on ? 1 : 0;
}
