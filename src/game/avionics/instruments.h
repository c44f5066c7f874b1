// The cockpit panel's instruments: needle dials, drums, tapes, the attitude balls, the HSI, the
// threat panel and the lamps, drawn onto the panorama each cockpit frame from the cockpit data.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

// Needle angles by value, binary angles clockwise from 12 o'clock (the dials draw their
// negation); built by instruments_init.
extern uint32_t rpm_needle_table[101];
extern uint32_t airspeed_needle_table[851];
extern uint32_t ftit_needle_table[1101];

// Builds the needle tables and forgets the last flight's threat-panel and lamp states.
void instruments_init();

// The view headings the needle dials are drawn with (counter-clockwise turns).
binary_angle instruments_rpm_heading(int32_t percent);
binary_angle instruments_airspeed_heading(int32_t knots);
binary_angle instruments_ftit_heading(int32_t degrees);
binary_angle instruments_fuel_heading(int32_t pounds);
binary_angle instruments_altimeter_heading(int32_t altitude);  // 1/256 ft
binary_angle instruments_nozzle_heading(int32_t percent);

// Top rows of the tapes' 39-row windows, kept within their strips of `strip_rows` rows.
int32_t instruments_vvi_row(int32_t climb_ft_per_min, int32_t strip_rows);
int32_t instruments_aoa_row(binary_angle aoa, int32_t strip_rows);

// The stall horn's condition from the cockpit data.
bool instruments_stall_condition();

// 0 none, else the AOA lamp lit (LAMP_AOA_LOW, LAMP_AOA_OK or LAMP_AOA_HIGH).
int32_t instruments_aoa_lamp();
// The ECM-failure number of the threat panel, -1 until drawn this flight.
int32_t instruments_ecm_number();
// How many lamp cells were drawn since the flight began (tests follow the redraw rule).
int32_t instruments_lamp_draws();
