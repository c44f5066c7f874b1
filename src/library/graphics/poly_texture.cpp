// The plain textured styles' polygons, compiled apart from the rest of the rasterizer.
#include "library/graphics/poly_fill.h"

namespace poly_fill {
template <>
void draw_textured<ST_TEXTURE>(const poly_vertex* list, const fill_args& fa, int32_t code) {
    draw_by_code<ST_TEXTURE>(list, fa, code);
}

template <>
void draw_textured<ST_TEXTURE_HOLES>(const poly_vertex* list, const fill_args& fa, int32_t code) {
    draw_by_code<ST_TEXTURE_HOLES>(list, fa, code);
}
}  // namespace poly_fill
