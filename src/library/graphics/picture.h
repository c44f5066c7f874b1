// IFF pictures.
#pragma once
#include <cstdint>

int load_picture_into(const char* name, uint8_t* pixels, int stride, int rows, int offset,
                      uint8_t* palette);
