// Stand-in until the weapon tables are built.
#include "game/weapons/winfo.h"

void winfo_init() {}
void winfo_init_pylon_types() {}
void winfo_init_pod_types() {}
