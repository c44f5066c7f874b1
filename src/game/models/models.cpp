#include "game/models/models.h"

int32_t model_id = 1;
