// The cloud layer's cells.
#pragma once

struct display_entry;

void clouds_draw(const display_entry* e);
