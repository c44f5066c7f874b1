// Display settings the chat line's slash commands change: the external views may zoom in
// closer (/zoom), the ground-radar page names its targets (/name ground), and the MFD's credits
// page (/credits mfd).
#pragma once
#include <cstdint>

extern int32_t views_close_zoom;
extern int32_t mfd_ground_names;
void mfd_show_credits();
