// Shapes for 3D objects built from parts: points, lit polygons, bodies of revolution with fins,
// planes that keep parts in the painter's order, and rotor discs. Object units of 1/16 ft;
// +y is forward and +z up.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/mkdata/obj3d_build.h"

namespace obj3d_shape {

using obj3d::def;
using obj3d::faces;

struct vec {
    double x, y, z;
};
inline vec operator-(vec a, vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline vec operator+(vec a, vec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline vec operator*(vec a, double k) {
    return {a.x * k, a.y * k, a.z * k};
}
inline double dot(vec a, vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline vec cross(vec a, vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

constexpr double PI = 3.14159265358979;

// Palette colours: the brightest entries of the object ramps, and the fire ramp.
enum : int {
    OLIVE = 22,
    DARK_GREEN = 20,
    RED = 14,
    BLUE = 36,
    YELLOW = 46,
    GREY = 54,
    DARK_GREY = 51,
    WHITE = 4,
    FLAME_OUTER = 180,
    FLAME_INNER = 189
};
enum : int { LIT = 11, FLAT = 2 };

// Points, face normals and polygons of one object under construction.
struct shape {
    std::vector<vec> p;
    std::vector<int8_t> normals;

    int point(vec v) {
        p.push_back({std::round(v.x), std::round(v.y), std::round(v.z)});
        return static_cast<int>(p.size()) - 1;
    }
    // The inward-pointing product of a polygon's first corners that are not in a line.
    vec winding(const std::vector<int>& idx) const {
        for (size_t k = 2; k < idx.size(); k++) {
            vec c = cross(p[idx[1]] - p[idx[0]], p[idx[k]] - p[idx[0]]);
            if (dot(c, c) > 1e-6) return c;
        }
        return {0, 0, 0};
    }
    // Orders the corners clockwise seen from the side `out` points to; false when degenerate.
    bool orient(std::vector<int>& idx, vec out) const {
        vec c = winding(idx);
        if (dot(c, c) == 0) return false;
        if (dot(c, out) > 0) std::reverse(idx.begin(), idx.end());
        return true;
    }
    // A polygon seen from the side `out` points to: lit by its own normal, or in a flat colour.
    void poly(faces& f, int mode, int colour, std::vector<int> idx, vec out) {
        if (!orient(idx, out)) return;
        std::vector<int> rec = {mode, static_cast<int>(idx.size()), colour};
        if (mode == LIT) {
            vec c = winding(idx);
            double len = std::sqrt(dot(c, c));
            normals.push_back(static_cast<int8_t>(std::lround(-c.x / len * 127)));
            normals.push_back(static_cast<int8_t>(std::lround(-c.y / len * 127)));
            normals.push_back(static_cast<int8_t>(std::lround(-c.z / len * 127)));
            rec.push_back(static_cast<int>(normals.size() / 3) - 1);
        }
        rec.insert(rec.end(), idx.begin(), idx.end());
        f.b.push_back(0);
        for (int v : rec) f.b.push_back(static_cast<uint8_t>(v));
    }
    // Both sides of a thin plate.
    void plate(faces& f, int mode, int colour, const std::vector<int>& idx, vec normal) {
        poly(f, mode, colour, idx, normal);
        poly(f, mode, colour, idx, normal * -1);
    }
    // Draws `part` after `rest` when the viewer is on the side of the plane through `at`
    // that `out` points to, else before: `part` must lie wholly on that side. The plane's
    // three points lie close to `at`, so they hardly widen the bounds.
    faces split(vec at, vec out, faces rest, faces part) {
        vec u = std::fabs(out.y) > 0.5 ? vec{1, 0, 0} : vec{0, 1, 0};
        vec v = cross(out, u);
        u = cross(v, out);
        std::vector<int> idx = {point(at + u * 8), point(at + v * 8), point(at - u * 8)};
        orient(idx, out);
        return faces().plane({idx[0], idx[1], idx[2]}, rest.end(), part.end());
    }
    // Stands the shape up: its y axis becomes the vertical.
    void turn_up() {
        for (vec& v : p) v = {v.x, -v.z, v.y};
        for (size_t i = 0; i < normals.size(); i += 3) {
            int8_t y = normals[i + 1];
            normals[i + 1] = static_cast<int8_t>(-normals[i + 2]);
            normals[i + 2] = y;
        }
    }
    def finish(const char* name, const char* long_name, faces list) {
        // Face lists index points and normals in a byte.
        if (p.size() > 256 || normals.size() / 3 > 256) {
            fprintf(stderr, "mkdata: object %s has too many points or normals\n", name);
            std::exit(1);
        }
        def d;
        std::vector<std::vector<int>> pts;
        for (const vec& v : p)
            pts.push_back({static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.z)});
        obj3d::set_points(d, pts);
        d.normals = normals;
        d.face_normals = static_cast<int>(normals.size() / 3);
        d.list = list.end();
        d.name = name;
        d.long_name = long_name;
        return d;
    }
};

// A body of revolution about the y axis, tail first: each station a ring (a point when r is
// 0), the band to the next station in the station's colour; the ends are closed.
struct station {
    double y, r;
    int colour;
};
inline faces lathe(shape& s, const std::vector<station>& st, int sides, int mode = LIT) {
    faces f;
    std::vector<std::vector<int>> rings;
    for (const station& k : st) {
        std::vector<int> ring;
        if (k.r <= 0) {
            ring.push_back(s.point({0, k.y, 0}));
        } else {
            for (int j = 0; j < sides; j++) {
                double a = PI / sides + 2 * PI * j / sides;
                ring.push_back(s.point({k.r * std::cos(a), k.y, k.r * std::sin(a)}));
            }
        }
        rings.push_back(ring);
    }
    for (size_t i = 0; i + 1 < st.size(); i++) {
        const auto &a = rings[i], &b = rings[i + 1];
        for (int j = 0; j < sides; j++) {
            int j1 = (j + 1) % sides;
            // Outward across the band: radial on a cylinder, forward on a nose, back on a tail.
            double mid = PI / sides + 2 * PI * (j + 0.5) / sides;
            double dy = st[i + 1].y - st[i].y, dr = st[i + 1].r - st[i].r;
            vec out = {std::cos(mid) * dy, -dr, std::sin(mid) * dy};
            std::vector<int> idx;
            if (a.size() > 1)
                idx.insert(idx.end(), {a[j], a[j1]});
            else
                idx.push_back(a[0]);
            if (b.size() > 1)
                idx.insert(idx.end(), {b[j1], b[j]});
            else
                idx.push_back(b[0]);
            s.poly(f, mode, st[i].colour, idx, out);
        }
    }
    if (rings.front().size() > 1) s.poly(f, mode, st.front().colour, rings.front(), {0, -1, 0});
    if (rings.back().size() > 1) s.poly(f, mode, st[st.size() - 2].colour, rings.back(), {0, 1, 0});
    return f;
}

// Fins around a body of eight sides, the first at `angle` about the y axis, each on the face
// of the body's band from y0 (rear) to y1, its tip `span` further out and swept back by `sweep`.
struct fin_set {
    int count;
    double angle;
    double y0, y1, span, sweep;
    int colour;
};
inline vec radial(double a) {
    return {std::cos(a), 0, std::sin(a)};
}
// Distance of a face's centre line from the axis at y, on a body of eight sides.
inline double face_r(const std::vector<station>& st, double y) {
    for (size_t i = 0; i + 1 < st.size(); i++)
        if (y <= st[i + 1].y || i + 2 == st.size()) {
            double t = st[i + 1].y == st[i].y ? 0 : (y - st[i].y) / (st[i + 1].y - st[i].y);
            return (st[i].r + (st[i + 1].r - st[i].r) * t) * std::cos(PI / 8);
        }
    return 0;
}
inline faces fin(shape& s, const fin_set& fs, int k, double r0, double r1) {
    double a = fs.angle + 2 * PI * k / fs.count;
    vec d = radial(a), n = radial(a + PI / 2);
    std::vector<int> idx = {s.point(d * r0 + vec{0, fs.y0, 0}), s.point(d * r1 + vec{0, fs.y1, 0}),
                            s.point(d * (r1 + fs.span) + vec{0, fs.y1 - fs.sweep, 0}),
                            s.point(d * (r0 + fs.span) + vec{0, fs.y0, 0})};
    faces f;
    s.plate(f, LIT, fs.colour, idx, n);
    return f;
}
// The body with its fins around it, each fin kept apart by the plane of the face it stands
// on, which has the whole (convex) body on its other side: the painter's order then holds
// from every side.
inline faces finned(shape& s, faces body, const std::vector<station>& st,
             const std::vector<fin_set>& sets) {
    for (const fin_set& fs : sets) {
        double r0 = face_r(st, fs.y0), r1 = face_r(st, fs.y1);
        for (int k = 0; k < fs.count; k++) {
            vec d = radial(fs.angle + 2 * PI * k / fs.count);
            vec out = d * (fs.y1 - fs.y0) - vec{0, r1 - r0, 0};
            out = out * (1 / std::sqrt(dot(out, out)));
            body = s.split(d * r0 + vec{0, fs.y0, 0}, out, body, fin(s, fs, k, r0, r1));
        }
    }
    return body;
}



// A disc of blades turning: a stippled ring of eight points, seen from either side.
inline faces rotor(shape& s, vec centre, vec axis, double r) {
    vec u = std::fabs(axis.z) > 0.5 ? vec{1, 0, 0} : vec{0, 1, 0};
    vec v = cross(axis, u);
    std::vector<int> idx;
    for (int j = 0; j < 8; j++) {
        double a = 2 * PI * j / 8;
        idx.push_back(s.point(centre + u * (r * std::cos(a)) + v * (r * std::sin(a))));
    }
    faces f;
    s.plate(f, 4, 50, idx, axis);
    return f;
}

}  // namespace obj3d_shape
