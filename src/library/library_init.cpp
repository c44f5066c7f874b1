/*
 * Brings up the library's subsystems one by one in a fixed order, debugging and files first.
 */
#include "library/library_init.h"

#include "library/animplay/anim.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/network/net.h"
#include "library/os/file.h"
#include "library/system/joystick.h"
#include "library/graphics/mouse.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

void library_init(const char* marker_file) {
    debug_init();
    file_system_init(marker_file);
    thread_system_init();
    mouse_init();
    anim_register_exit_handler();
    prefs_load("prefs.cfg");
    joy_init();
    // The trigonometry tables hold only zeros until this runs; it loads or saves them as files, so
    // it comes after file_system_init.
    maths_init();
    ui_init();
    net_stub();
}
