// Stand-in until the briefing is built: only the menu music's resume.
#include "game/menus/brief.h"

#include "game/sound/music.h"

void brief_resume_menu_music() {
    if (!music_is_playing()) music_resume();
}
