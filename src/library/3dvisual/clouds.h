// The cloud layer: a shaded sheet at the cloud height over the tiles around the camera, whole
// tiles far out, half tiles near, fading into the haze toward the edge of the range.
#pragma once
#include <cstdint>

struct display_entry;

constexpr int CLOUD_LAYOUT = 36;
// Display entry payload of a cell.
enum { CLOUD_POST_X, CLOUD_POST_Y, CLOUD_CELL_TYPE };
constexpr int32_t CLOUD_FULL_HAZE = 230;

// Distance from which the haze thickens: 10 tiles, a tile less per 2000 ft below the layer.
int32_t clouds_haze_start();
// The near layout's cell type at a post (rows tile x offset -4..4, four posts each).
uint8_t clouds_layout(int row, int column);
// Files the cells of the prepared cloud grid over the cloud range.
void clouds_collect();
void clouds_draw(const display_entry* e);
