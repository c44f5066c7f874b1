// The log screen's stand-in: its background and bottom bar.
#include "game/menus/logs.h"

#include "game/menus/objects.h"

ui_object* log_screen = nullptr;
ui_object* log_error_box = nullptr;

void logscrn_create() {
    log_screen = menus_screen("Log Screen", "menuscrn\\logs_off.lbm");
    const int kinds[6] = {BAR_HELP, BAR_PREFS, BAR_MAIN, BAR_RECOG, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(log_screen, "lg_", kinds);
}
