// ANIM player.
#pragma once

extern int anim_keep_buffer;
void anim_register_exit_handler();
int anim_play(const char* name);
