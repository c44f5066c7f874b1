// The sun and the stars.
#pragma once

void stars_load();
