// The polygons of the Gouraud textured style with holes, in a file of their own (see
// draw_textured).
#include "library/graphics/poly_fill.h"

namespace poly_fill {
template <>
void draw_textured<ST_TEXTURE_GOURAUD_HOLES>(const poly_vertex* list, const fill_args& fa,
                                             int32_t code) {
    draw_by_code<ST_TEXTURE_GOURAUD_HOLES>(list, fa, code);
}
}  // namespace poly_fill
