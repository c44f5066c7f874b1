// Stand-in until the joystick module is built.
#include "library/system/joystick.h"

int32_t joy_timeout = 100000;

void joy_init() {}
void joy_read() {}

int32_t joy_calibration[4][3] = {};
