// Stand-in until the features are built: no layers, nothing drawn.
#include "library/3dvisual/features.h"

void features_load() {}
void features_collect_super() {}
void features_collect_sector() {}
