// What the front end uses of the briefing.
#pragma once

// Starts the menu music again when nothing plays.
void brief_resume_menu_music();
