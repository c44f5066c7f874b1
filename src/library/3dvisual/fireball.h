// Fireballs: billowing fire drawn as scaled objects.
#pragma once

struct display_entry;

void fireball_draw(const display_entry* e);
