// Difficulty of the opposition.
#pragma once
#include <cstdint>

extern int32_t forces_type;
