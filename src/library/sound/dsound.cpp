// Stand-in: no sound device yet.
#include "library/sound/dsound.h"

// Does nothing at all: dsound_create returns 0, the two buffer makers return null, the rest are
// empty.
int dsound_create() { return 0; }
void dsound_release() {}
void* dsound_create_buffer(int32_t, int32_t, int32_t) { return nullptr; }
void* dsound_duplicate_buffer(void*) { return nullptr; }
void dsound_release_buffer(void*) {}
void snd_pause_all() {}
void snd_resume_all() {}
