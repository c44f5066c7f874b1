// The cockpit's instrument pictures: every file is required, and each must fit its place on the
// panorama, so the instruments can draw them without looking again.
#include "game/avionics/cockpit_pictures.h"

#include <cstdio>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "library/debug/debug.h"
#include "library/graphics/picture.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Loads the panel's pictures once a flight into two shared tables, cockpit_lamps and
// cockpit_dials, with the place of each on the panorama. load reads a picture, records its buffer
// in held and checks that it fits; dial keeps the whole picture, while lamp cuts out a dark and a
// lit cell. The tables only point into buffers that held owns, so freeing and clearing go
// together. vcockpit_init runs before the pictures, and cockpit_free_pictures has to run before
// the next flight for them to be loaded anew.
cockpit_instrument cockpit_lamps[LAMP_COUNT] = {};
cockpit_dial_set cockpit_dials = {};

namespace {

constexpr int32_t END_YN_WIDTH = 96, END_YN_HEIGHT = 22;
constexpr const char* END_YN_FILE = "COCKPITS\\END_YN.640";
// load_all reads 42 pictures. Raise this before adding more than six, since load records, and
// release_held later frees, only as many buffers as fit.
constexpr int MAX_HELD = 48;

bool loaded = false;
uint8_t* held[MAX_HELD] = {};
int32_t held_count = 0;

// How much of a picture stands on the panel at once: the whole picture, one lamp cell, or the
// window a tape or digit strip is seen through.
enum placed : int32_t { WHOLE = 0, CELL = -1 };

struct picture {
    uint8_t* pixels;
    int32_t width, height;
};

void release_held() {
    // One buffer can serve several lamps, so the freeing goes by this list and not by the lamps.
    // Lamp and dial pointers dangle afterwards until the caller clears both tables.
    for (int32_t i = 0; i < held_count; i++) mem_free(held[i], __FILE__, __LINE__);
    held_count = 0;
}

picture load(const char* file, int32_t x, int32_t y, int32_t placed_rows, int32_t cells = 1) {
    char path[64];
    std::snprintf(path, sizeof path, "COCKPITS\\%s", file);
    picture p{nullptr, 0, 0};
    if (!file_exists(path) || !load_picture(path, &p.pixels, &p.width, &p.height, 0, nullptr) ||
        !p.pixels) {
        fatal_error("%s is missing.", __FILE__, __LINE__, file);
        return p;
    }
    // Recorded before the checks below, so a picture that does not fit is still freed.
    if (held_count < MAX_HELD) held[held_count++] = p.pixels;
    // Only the rows seen at once must fit: a tape shown through 39 rows from row 422 needs room
    // down to row 460, however tall its picture is.
    int32_t rows = placed_rows == WHOLE ? p.height : placed_rows == CELL ? p.height / cells
                                                                       : placed_rows;
    if (p.height % cells != 0 || p.height / cells < 1 || rows > p.height ||
        x + p.width > COCKPIT_PANORAMA_WIDTH || y + rows > COCKPIT_PANORAMA_HEIGHT) {
        fatal_error("%s does not fit its place on the panel.", __FILE__, __LINE__, file);
    }
    return p;
}

void dial(cockpit_dial& d, const char* file, int32_t x, int32_t y, int32_t placed_rows = WHOLE) {
    picture p = load(file, x, y, placed_rows);
    d = {x, y, p.width, p.height, p.pixels};
}

// Lamp k of a strip of cell pairs: dark cell 2k, lit cell 2k + 1.
void lamp(int32_t number, const picture& p, int32_t cells, int32_t k, int32_t x, int32_t y) {
    // A missing picture leaves the lamp as it was cleared, with null cells.
    if (!p.pixels) return;
    int32_t h = p.height / cells;
    // For k = 2 in a strip of 12, the dark cell is 4 and the lit one 5, each h * width bytes long.
    const uint8_t* dark = p.pixels + static_cast<size_t>(2 * k) * h * p.width;
    cockpit_lamps[number] = {x, y, p.width, h, dark + static_cast<size_t>(h) * p.width, dark, 0};
}

void lamp_picture(int32_t number, const char* file, int32_t x, int32_t y) {
    lamp(number, load(file, x, y, CELL, 2), 2, 0, x, y);
}

void load_all() {
    dial(cockpit_dials.hoz_bezel, "HOZBEZEL.BBM", 618, 418);
    dial(cockpit_dials.hoz_shade, "HOZSHADE.BBM", 618, 418);
    // The threat lamps stand in three columns a picture's width apart (one pixel between).
    {
        const char* probe_name = "THREAT.BBM";
        picture p = load(probe_name, 411, 254, CELL, 12);
        int32_t w = p.width, h = p.height / 12;
        const int32_t at[6][2] = {{411, 286},         {412 + w, 286},     {413 + 2 * w, 286},
                                  {412 + w, 270},     {413 + 2 * w, 270}, {413 + 2 * w, 254}};
        for (int32_t k = 0; k < 6; k++) {
            // load tested only the place at 411, 254, so each lamp's own place is tested here,
            // once the cell size is known.
            if (at[k][0] + w > COCKPIT_PANORAMA_WIDTH || at[k][1] + h > COCKPIT_PANORAMA_HEIGHT)
                fatal_error("%s does not fit its place on the panel.", __FILE__, __LINE__,
                            probe_name);
            lamp(LAMP_THREAT_FIRST + k, p, 12, k, at[k][0], at[k][1]);
        }
    }
    {
        picture p = load("UCLIGHTS.BBM", 293, 559, CELL, 2);
        const int32_t at[3][2] = {{285, 545}, {268, 559}, {293, 559}};
        // The three lights share one dark and lit pair. The place given to load is the rightmost
        // and lowest of the three, so its check holds for the others.
        for (int32_t k = 0; k < 3; k++) lamp(LAMP_GEAR_FIRST + k, p, 2, 0, at[k][0], at[k][1]);
    }
    lamp_picture(LAMP_AUTOPILOT, "AUTOPLT.BBM", 336, 407);
    lamp_picture(LAMP_CAUTION, "CAUTION.BBM", 391, 239);
    {
        picture p = load("AOA.BBM", 501, 184, CELL, 6);
        int32_t h = p.height / 6;
        // The lamps stand two rows apart: with cells of 14 rows they would start at 184, 200 and
        // 216, and the last would end at 188 + 42 = 230.
        if (188 + 3 * h > COCKPIT_PANORAMA_HEIGHT)
            fatal_error("%s does not fit its place on the panel.", __FILE__, __LINE__, "AOA.BBM");
        lamp(LAMP_AOA_HIGH, p, 6, 0, 501, 184);
        lamp(LAMP_AOA_OK, p, 6, 1, 501, 186 + h);
        lamp(LAMP_AOA_LOW, p, 6, 2, 501, 188 + 2 * h);
    }
    lamp_picture(LAMP_FIRE, "FIREWARN.BBM", 869, 254);
    lamp_picture(LAMP_HYD_OIL, "HYDOIL.BBM", 884, 268);
    lamp_picture(LAMP_BRAKE, "BRK.BBM", 769, 184);
    lamp_picture(LAMP_NOSE_WHEEL, "ARNWS.BBM", 769, 195);
    lamp_picture(LAMP_SPEED_BRAKE, "DISC.BBM", 769, 206);
    lamp_picture(LAMP_LANDING, "TOLDG.BBM", 912, 296);
    // Tapes scroll under a 39-row window; digit strips show one digit (the totaliser's
    // thousands drum two).
    dial(cockpit_dials.aoa_indexer, "AOAINDIC.BBM", 575, 422, 39);
    dial(cockpit_dials.standby_attitude, "STNDATT.BBM", 746, 270);
    dial(cockpit_dials.fuel_digits, "DIGITS.BBM", 857, 288, 22);
    dial(cockpit_dials.fuel_digit_shade, "DIGSHADE.BBM", 813, 282);
    dial(cockpit_dials.alt_digits, "ALTDIG.BBM", 674, 371, 7);
    dial(cockpit_dials.alt_digit_shade, "ALTSHADE.BBM", 665, 372);
    dial(cockpit_dials.alt_dial, "ALTBGRND.BBM", 652, 348);
    dial(cockpit_dials.nozzle_dial, "ABURNBG.BBM", 912, 371);
    dial(cockpit_dials.nozzle_hub, "DIALCNTR.BBM", 929, 388);
    dial(cockpit_dials.rpm_dial, "RPMBGRND.BBM", 914, 419);
    dial(cockpit_dials.rpm_hub, "RPMCNTR.BBM", 914 + 18, 419 + 18);
    lamp_picture(LAMP_ALT_LOW, "ALTLOW.BBM", 369, 273);
    dial(cockpit_dials.vvi, "VVI.BBM", 692, 421, 39);
    dial(cockpit_dials.air_dial, "AIRBGRND.BBM", 573, 348);
    dial(cockpit_dials.air_hub, "AIRCNTR.BBM", 587, 361);
    dial(cockpit_dials.air_digits, "AIRDIG.BBM", 602, 371, 7);
    dial(cockpit_dials.air_digit_shade, "AIRSHADE.BBM", 595, 372);
    dial(cockpit_dials.compass_bezel, "COMPBEZ.BBM", 940, 527);
    dial(cockpit_dials.compass_shade, "COMPSHDE.BBM", 942, 540);
    lamp_picture(LAMP_OBSTACLE, "OBSWARN.BBM", 357, 288);
    dial(cockpit_dials.data_display, "DATADISP.BBM", 737, 233);
    dial(cockpit_dials.hsi_bezel, "HSIBEZEL.BBM", 615, 489);
    dial(cockpit_dials.hsi_labels, "HSIDDIGS.BBM", 615, 489, 5);
    dial(cockpit_dials.hsi_digits, "HSIDIG.BBM", 615, 489, 7);
    dial(cockpit_dials.fuel_dial, "FUELDIAL.BBM", 986, 530);
    dial(cockpit_dials.fuel_hub, "FUELCNTR.BBM", 986 + 18, 530 + 18);
    dial(cockpit_dials.threat_display, "THRTDISP.BBM", 479, 241);
    dial(cockpit_dials.ftit_dial, "FTITDIAL.BBM", 917, 466);
    dial(cockpit_dials.ftit_hub, "FTITCNTR.BBM", 917 + 19, 466 + 20);
}

}  // namespace

void cockpit_load_pictures() {
    // Runs on each call, also when the pictures are already loaded, so a repeated call resets the
    // look and rebuilds the panorama but keeps the lamps and dials.
    vcockpit_init();
    if (loaded) return;
    // What a load cut short by a missing picture left behind goes first.
    release_held();
    std::memset(cockpit_lamps, 0, sizeof cockpit_lamps);
    cockpit_dials = {};
    load_all();
    // Last the raw quit prompt, which must be there and whole; vcockpit_init puts its own
    // picture in its place.
    cockpit_set_quit_prompt(cockpit_load_raw(END_YN_FILE, END_YN_WIDTH, END_YN_HEIGHT));
    // Set last: a load that does not get this far leaves it false, and the next call starts
    // afresh.
    loaded = true;
}

void cockpit_free_pictures() {
    release_held();
    std::memset(cockpit_lamps, 0, sizeof cockpit_lamps);
    cockpit_dials = {};
    threat_release();
    // Without this the next flight would skip the loading and find empty tables.
    loaded = false;
}

int32_t cockpit_pictures_held() {
    // The quit prompt is not counted, as cockpit.cpp owns that buffer and frees it itself.
    return held_count;
}
