// The instrument landing system: each theatre's airfields ("AIRFIELD.BIN") with the runway
// beacons (object 1100) standing near them, the runway in use for the wind, and the cockpit's
// localiser and glide-slope values, capture flags, range and time to go.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

enum : int32_t {
    ILS_AIRFIELDS = 512,
    ILS_BEACON_OBJECT = 1100,
    ILS_RECORD_SIZE = 32,
    ILS_FULL_DEFLECTION = 2140325407,
};

struct runway_beacon {
    int32_t x, y;
    binary_angle heading;
    int32_t runway_number;  // 1..36
    int32_t object;         // 1100 used, 0 free
};

struct ils_airfield {
    int32_t x, y;
    runway_beacon beacons[4];  // the used ones first
    int32_t in_use;            // 1100 read from the file, 0 free
    char name[17];
    char channel[7];
};

extern ils_airfield ils_airfields[ILS_AIRFIELDS];
extern int32_t ils_airfield_count;
extern int32_t ils_selected;
extern binary_angle ils_localiser_angle, ils_glideslope_angle;
// 1.31 fractions of 3 degrees; full deflection is +-ILS_FULL_DEFLECTION.
extern int32_t ils_localiser_deviation, ils_glideslope_deviation;
extern int32_t ils_localiser_side;  // +1 or -1
extern int32_t ils_range;           // 1/256 ft
extern int32_t ils_time_to_go;      // ticks, -1: none
extern int32_t ils_localiser_flag, ils_glideslope_flag, ils_intercept_flag;

// The theatre's table afresh: the zone's "AIRFIELD.BIN", then the beacons of its ground objects.
void ils_load_beacons();
// The airfield records of a file image; the count is kept to what the table and the image hold.
void ils_read_airfield_image(const uint8_t* data, int32_t size);
void ils_collect_beacons();
int32_t ils_get_airfield_count();
void ils_select_next();
// The selected airfield's beacon whose runway lies closest to the wind, or null.
const runway_beacon* ils_get_runway_beacon();
// round(heading x 36 / 2^32) in 1..36.
int32_t ils_runway_number(binary_angle heading);

// Per step, in this order, for an aircraft at (x, y, z) with its heading and pitch, and its
// cockpit airspeed in knots for the time to go.
struct ils_aircraft {
    int32_t x, y, z;
    binary_angle heading, pitch;
    int32_t knots;
};
void ils_update_localiser(const ils_aircraft& a);
void ils_update_glideslope(const ils_aircraft& a);
void ils_update_capture(const ils_aircraft& a);
void ils_update_time_to_go(const ils_aircraft& a);
void ils_update_range(const ils_aircraft& a);
// All five for the player's aircraft.
void ils_update();

// Autoland: while engaged the flight loop runs autoland_update in place of the flight model and
// the drone flight flies the user drone to an approach point and a landing point that take the
// place of its route's last two waypoints. The two points are autoland's own, never the pool's.
struct waypoint;
extern int32_t autoland_engaged;
extern waypoint autoland_approach_point, autoland_landing_point;
extern waypoint* autoland_cut;
void autoland_reset();
void autoland_toggle();
void autoland_update();
void autoland_debug_message(const char* text);

// Comms panel texts: 8 characters of name, the channel, two digits of runway.
void ils_format_name(char* out);
void ils_format_channel(char* out);
void ils_format_runway(char* out);
