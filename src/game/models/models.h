// Flight model selection.
#pragma once
#include <cstdint>

extern int32_t model_id;
