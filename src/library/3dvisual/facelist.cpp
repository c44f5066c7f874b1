/*
 * Interprets a face list by reading its opcodes in order and calling itself for each nested list.
 * The visitor supplies the state and winding that steer the branches and does the work for
 * polygons and sub-instances. A false from any call ends the whole walk, through every level of
 * nesting.
 */
#include "library/3dvisual/facelist.h"

#include "library/3dvisual/objects3d_format.h"
#include "library/debug/debug.h"

using namespace objects3d_format;

// The source name of the walk's fatal error.
constexpr const char* SOURCE = "\\library\\3dvisual\\3dobjs1";

namespace {
const uint8_t* target(const uint8_t* field) {
    // Offsets are signed and count from the byte after the two-byte field: a field at 100 holding
    // 6 leads to 108.
    return field + 2 + le16s(field);
}
}  // namespace

bool facelist_walk(const uint8_t* p, facelist_visitor& v) {
    for (;;) {
        uint8_t op = *p++;
        switch (op) {
            case OP_POLYGON:
                p = v.polygon(p);
                if (!p) return false;
                break;
            case OP_DETAIL: {
                int length = *p++;
                if (v.last_winding() >= 0 && !v.detail(p)) return false;
                // The length byte lets the walk step over a detail record whether or not it was
                // visited.
                p += length;
                break;
            }
            case OP_PLANE: {
                int n = *p++;
                const uint8_t* idx = p;
                p += n;
                const uint8_t* next = target(p);
                const uint8_t* a = target(p + 2);
                const uint8_t* b = target(p + 4);
                int32_t w = v.plane(idx, n);
                // Stored before either side is walked, so a detail record that opens a side's list
                // tests the plane's winding. Both sides are walked in either case; the sign
                // decides only which goes first.
                v.set_last_winding(w);
                bool ok = w >= 0 ? facelist_walk(a, v) && facelist_walk(b, v)
                                 : facelist_walk(b, v) && facelist_walk(a, v);
                if (!ok) return false;
                p = next;
                break;
            }
            case OP_IF: {
                uint32_t mask = get_le32(p);
                if ((mask & v.state()) && !facelist_walk(target(p + 6), v)) return false;
                p = target(p + 4);
                break;
            }
            case OP_IF_ELSE: {
                uint32_t mask = get_le32(p);
                if (!facelist_walk(target((mask & v.state()) ? p + 6 : p + 8), v)) return false;
                p = target(p + 4);
                break;
            }
            case OP_SWITCH: {
                int count = p[0];
                uint32_t mask = get_le32(p + 1);
                // With state 0x30, shift 4 and mask 3 the entry is 3, whose offset field sits at p
                // + 14.
                uint32_t entry = (v.state() >> p[5]) & mask;
                // Entries beyond the list's own count select nothing.
                if (entry < static_cast<uint32_t>(count) &&
                    !facelist_walk(target(p + 8 + 2 * entry), v))
                    return false;
                p = target(p + 6);
                break;
            }
            case OP_SUB:
                if (!v.sub_instance(*p++)) return false;
                break;
            case OP_END:
                // Ends this list only; a nested walk returns to the opcode that started it.
                return true;
            default:
                FATAL("Illegal face type encountered in 3D object data.", SOURCE, __LINE__);
                return false;
        }
    }
}
