// Shadows of objects projected on the ground.
#pragma once

struct display_entry;

void shadow_draw(const display_entry* e);
