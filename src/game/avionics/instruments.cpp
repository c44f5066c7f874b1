// The cockpit's instruments, drawn each frame onto the panorama in the cockpit view; the
// previous screen and the world's viewport come back afterwards.
#include "game/avionics/cockpit.h"
#include "game/avionics/comms.h"
#include "game/core/state.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/screen.h"

void avionics_draw_instruments() {
    if (view_mode != 0 || !cockpit_panorama) return;
    screen* was = screen_current();
    screen_select(cockpit_panorama);
    comms_draw_panel();
    screen_select(was);
    view3d_set_viewport(0, 0, 640, 342);
}
