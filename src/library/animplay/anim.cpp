// Stand-in until the ANIM player is built.
#include "library/animplay/anim.h"

#include "library/debug/debug.h"

int anim_keep_buffer = 0;

namespace {
void anim_exit() {}
}  // namespace

void anim_register_exit_handler() { exit_add_handler(anim_exit); }
int anim_play(const char*) { return 0; }
