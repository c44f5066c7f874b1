#include "library/3dvisual/viewgrid.h"

grid_range viewgrid_range;
grid_cell viewgrid_tile;
grid_range terrain_sector_range;
grid_cell terrain_sector;
grid_range cloudgrid_range;
grid_range mapgrid_range;
grid_cell mapgrid_tile;
grid_range mapsector_range;
grid_cell mapsector;

int32_t viewgrid_setup() {
    return 0;
}
int viewgrid_tile_visible() {
    return 0;
}
int32_t terrain_sectors_setup() {
    return 0;
}
int terrain_sector_visible() {
    return 0;
}
int32_t cloudgrid_setup() {
    return 0;
}
int32_t mapgrid_setup() {
    return 0;
}
int mapgrid_tile_visible() {
    return 0;
}
int32_t mapsectors_setup() {
    return 0;
}
int mapsector_visible() {
    return 0;
}
