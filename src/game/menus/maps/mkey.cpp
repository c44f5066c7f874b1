// The map keys: seventeen switches for parts of the layers, each kept under its own preference,
// and the key box that shows nine of them.
#include "game/menus/fonts.h"
#include "game/menus/maps/planner.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/ui/ui.h"

// Keeps the on or off value of the map keys, writes it to the preferences and asks for a redraw of
// the one layer a key affects. Changes meet in mapkey_set, whether they come from a toggle of the
// box through mapkey_event or from mapkey_set_sides. mapkey_box reads the stored value of the keys
// it shows and sends it through mapkey_set as well, so that map_keys, the preference and the
// toggle agree.
int32_t map_keys[MAP_KEYS + 1] = {0, 0, 0, 1};
ui_object* map_key_box = nullptr;

namespace {

const char* const key_prefs[MAP_KEYS + 1] = {
    "",
    "Key Grid Lines",
    "Key Waypoints",
    "Key Other Way",
    "Key Hill Contours",
    "Key Compass Rose",
    "Key Allied AAA",
    "Key Allied SAM",
    "Key Allied EWR",
    "Key Allied Tanks",
    "Key Enemy AAA",
    "Key Enemy SAM",
    "Key Enemy EWR",
    "Key ILS Beacon",
    "Key Enemy Tanks",
    "Key Sides",
    "Key Roads",
    "Key Rails",
};

// The layer each key redraws.
const int8_t key_layers[MAP_KEYS + 1] = {
    0, LAYER_OVERLAY, LAYER_WAYPOINTS, LAYER_WAYPOINTS, LAYER_GROUND, LAYER_OVERLAY,
    LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY,
    LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY, LAYER_OVERLAY, LAYER_GROUND, LAYER_GROUND,
};

// The key number n indexes map_keys, key_prefs and key_layers alike; label is the text beside the
// toggle and name is the object's own name.
struct box_key {
    int32_t n;
    const char* label;
    const char* name;
};
// The order here is the order down the box, not that of the key numbers: 15 stands above 13.
const box_key box_keys[9] = {
    {1, "Grid Lines", "Key: Grid"},       {2, "Waypoints", "Key: Waypoints"},
    {5, "Compass", "Key: Compass Rose"},  {6, "Allied AAA", "Key: Allied AAA"},
    {7, "Allied SAM", "Key: Allied SAM"}, {10, "Enemy AAA", "Key: Enemy AAA"},
    {11, "Enemy SAM", "Key: Enemy SAM"},  {15, "Sides", "Key: Sides"},
    {13, "ILS Beacon", "Key: ILS Beacon"},
};

}  // namespace

// Numbers outside 1 to MAP_KEYS give -1, since 0 is a real layer, LAYER_GROUND.
int32_t mapkey_layer(int32_t n) {
    return n >= 1 && n <= MAP_KEYS ? key_layers[n] : -1;
}

void mapkey_set(int32_t n, int32_t value) {
    if (n < 1 || n > MAP_KEYS) {
        fatal_error("Set Map Key ?", "menus\\maps\\mkey", __LINE__);
        return;
    }
    // Stored before the redraw is requested, so that the drawing finds the new value.
    map_keys[n] = value;
    switch (key_layers[n]) {
        case LAYER_GROUND:
            map_redraw_ground();
            break;
        case LAYER_OVERLAY:
            map_redraw_overlay();
            break;
        default:
            map_redraw_waypoints();
            break;
    }
    prefs_set_int(key_prefs[n], value);
}

void mapkey_event(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    mapkey_set(ui_get_user_value(o), ui_get_on(o));
}

void mapkey_set_sides(int32_t value) {
    mapkey_set(15, value);
}

void mapkey_box(ui_object* map) {
    map_key_box = map_ui_window(map, "Map Key Box", 10, 40, 131, 213, "Map Key");
    ui_object* area = ui_object_create(UI_AREA, map_key_box, "Map Box Area",
                                       {{A_RECT, {4, 18, 126, 208}}, {A_COLOURS, {252}}});
    for (int i = 0; i < 9; i++) {
        const box_key& k = box_keys[i];
        // The key counts as on unless prefs_get_int puts another value here.
        int32_t on = 1;
        prefs_get_int(key_prefs[k.n], &on);
        // Rows are 20 pixels apart: i = 8 gives a toggle from 162 to 179.
        ui_object_create(UI_TOGGLE, area, k.name,
                         {{A_RECT, {2, 2 + 20 * i, 120, 19 + 20 * i}},
                          {A_TEXT, {k.label}},
                          {A_FONT, {map_small_font()}},
                          {A_USER_VALUE, {k.n}},
                          {A_ON, {on}},
                          {A_MASK_ONLY, {EV_SELECT}},
                          {A_HANDLER, {mapkey_event}}});
        // Fills map_keys from the preference; the call also writes the preference back and
        // requests a redraw for this key.
        mapkey_set(k.n, on);
    }
}
