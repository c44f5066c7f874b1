// Stand-in until the top-ten tables are built: counts the scores entered.
#include "game/menus/topten.h"

int32_t topten_entries = 0;

void topten_clear_score() {}
void topten_enter_score() {
    topten_entries++;
}
void topten_redraw() {}
