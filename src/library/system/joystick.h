// Joystick: four axes, buttons and hat.
#pragma once
#include <cstdint>

extern int32_t joy_timeout;

void joy_init();
void joy_read();

// Calibration of the four axes Ax, Ay, Bx, By: minimum, centre, maximum.
extern int32_t joy_calibration[4][3];
