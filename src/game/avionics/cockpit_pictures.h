// The instrument pictures of the cockpit panel: loaded once a flight from "COCKPITS\", cut into
// lamp cells, each with its place on the cockpit panorama. The instruments draw from these.
#pragma once
#include <cstdint>

// Lamp numbers of cockpit_lamps.
enum : int32_t {
    LAMP_THREAT_FIRST = 0,  // 0..5 follow emitter_flags bits 0..5
    LAMP_GEAR_FIRST = 6,    // 6..8, the three gear-down lights
    LAMP_AUTOPILOT = 9,
    LAMP_CAUTION = 10,
    LAMP_AOA_HIGH = 11,
    LAMP_AOA_OK = 12,
    LAMP_AOA_LOW = 13,
    LAMP_FIRE = 14,
    LAMP_HYD_OIL = 15,
    LAMP_BRAKE = 16,
    LAMP_NOSE_WHEEL = 17,
    LAMP_SPEED_BRAKE = 18,
    LAMP_LANDING = 19,
    LAMP_ALT_LOW = 20,
    LAMP_OBSTACLE = 21,
    LAMP_COUNT = 22
};

// A two-state lamp: its cells point into the picture it was cut from.
struct cockpit_instrument {
    int32_t x, y, width, height;
    const uint8_t* lit;
    const uint8_t* dark;
    uint8_t flags;  // bit 0: drawn lit last (cleared at load)
};

// A dial, hub, shade, tape, digit strip or display picture, width x height bytes.
struct cockpit_dial {
    int32_t x, y, width, height;
    uint8_t* pixels;
};

struct cockpit_dial_set {
    cockpit_dial hoz_bezel, hoz_shade;                          // attitude director
    cockpit_dial aoa_indexer;                                   // AOA tape
    cockpit_dial standby_attitude;                              // standby ball overlay
    cockpit_dial fuel_digits, fuel_digit_shade;                 // totaliser
    cockpit_dial alt_digits, alt_digit_shade, alt_dial;         // altimeter
    cockpit_dial nozzle_dial, nozzle_hub;                       // nozzle position
    cockpit_dial rpm_dial, rpm_hub;                             // engine rpm
    cockpit_dial vvi;                                           // vertical speed tape
    cockpit_dial air_dial, air_hub, air_digits, air_digit_shade;  // airspeed
    cockpit_dial compass_bezel, compass_shade;                  // compass
    cockpit_dial hsi_bezel, hsi_labels, hsi_digits;             // HSI
    cockpit_dial threat_display;                                // threat scope when failed
    cockpit_dial data_display;                                  // comms panel background
    cockpit_dial ftit_dial, ftit_hub;                           // turbine temperature
    cockpit_dial fuel_dial, fuel_hub;                           // fuel quantity
};

extern cockpit_instrument cockpit_lamps[LAMP_COUNT];
extern cockpit_dial_set cockpit_dials;

// vcockpit_init, then (once a flight) every picture in its order, then the raw "END_YN.640".
void cockpit_load_pictures();
// Frees every picture and the threat warning's structure; the next flight loads again.
void cockpit_free_pictures();
// How many picture buffers are held now (tests).
int32_t cockpit_pictures_held();
