// Ground features: rivers, lakes, roads, runways drawn flat on the terrain.
#pragma once

void features_load();
// The super-tile step for the frame pipeline's current sector.
void features_collect_super();
// Draws the feature of the frame pipeline's current tile at once.
void features_collect_sector();
