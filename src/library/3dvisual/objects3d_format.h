// What the reader of the object file and the face-list interpreter share: the face-list
// opcodes, the markings' texture pairs and the light of a normal.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"
#include "library/os/file.h"

namespace objects3d_format {

enum : uint8_t { OP_POLYGON, OP_DETAIL, OP_PLANE, OP_IF, OP_IF_ELSE, OP_SWITCH, OP_SUB, OP_END };

// Textures exchanged for alternate markings.
constexpr int MARKING_TEXTURES[3][2] = {{14, 56}, {92, 206}, {98, 200}};

inline int32_t le32s(const uint8_t* p) {
    return static_cast<int32_t>(get_le32(p));
}
inline int16_t le16s(const uint8_t* p) {
    return static_cast<int16_t>(get_le16(p));
}

// Light of a normal (signed bytes, 127 about 1.0) against a unit sun vector; never negative.
inline int32_t normal_light(const int8_t* nv, const vector3& sun) {
    int32_t l =
        fix_mul_sum3(nv[0] * (1 << 24), sun.x, nv[1] * (1 << 24), sun.y, nv[2] * (1 << 24), sun.z);
    return l < 0 ? 0 : l;
}

}  // namespace objects3d_format
