/*
 * Turns shapes into vertex and index lists, all of which pass through vertex() and indices(). The
 * transform and colour in force are baked in as a vertex is added, and triangles go to the submesh
 * current at that moment. Flat shapes go through quad() and triangle(), which take the normal from
 * the order of the corners; cylinder() and sphere() share smooth vertices and index them directly.
 * build() hands the mesh over and empties the builder, but the transform stays set for the next
 * mesh.
 */
#include "platform/render/mesh_builder.h"

#include <cmath>

namespace mivrel {

MeshBuilder::MeshBuilder(int submeshCount) { mesh_.submeshes.resize(std::max(1, submeshCount)); }

// Submeshes skipped over are created empty, and a negative index selects submesh 0, so indices()
// has a list to write to.
void MeshBuilder::setSubmesh(int index) {
    if (index >= static_cast<int>(mesh_.submeshes.size())) mesh_.submeshes.resize(index + 1);
    current_ = std::max(0, index);
}

uint32_t MeshBuilder::vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh_.positions.push_back(xf_.transformPoint(p));
    Vec3 wn = xf_.transformDirection(n);
    mesh_.normals.push_back(wn.normalized());
    mesh_.uvs.push_back(uv);
    // Colours stay absent while everything is white. The first tinted vertex fills in white for
    // those before it: as the fifth vertex, it makes the list four whites and then its own colour.
    // From then on each vertex adds one, keeping colours in step with positions.
    if (!mesh_.colors.empty() || color_ != Color{1, 1, 1, 1}) {
        mesh_.colors.resize(mesh_.positions.size() - 1, Color{1, 1, 1, 1});
        mesh_.colors.push_back(color_);
    }
    return static_cast<uint32_t>(mesh_.positions.size() - 1);
}

// Indices count from the start of the whole mesh, not of the submesh, since all submeshes share
// one vertex list.
void MeshBuilder::indices(uint32_t a, uint32_t b, uint32_t c) {
    auto& s = mesh_.submeshes[current_];
    s.push_back(a);
    s.push_back(b);
    s.push_back(c);
}

void MeshBuilder::triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc) {
    // The normal is taken before the transform, which vertex() applies to corners and normal
    // alike. The corners are not shared with neighbours, so edges stay hard.
    const Vec3 n = cross(b - a, c - a).normalized();
    const uint32_t i = vertex(a, n, ua);
    vertex(b, n, ub);
    vertex(c, n, uc);
    indices(i, i + 1, i + 2);
}

void MeshBuilder::quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvMin, Vec2 uvMax) {
    Vec3 n = cross(b - a, c - a);
    // The first three corners span no area when two coincide, as on the front of a tapered box
    // whose top closes to a ridge (b equals c); the other half of the quad then gives the normal.
    if (n.sqrLength() < 1e-12f) n = cross(c - a, d - a);
    n = n.normalized();
    const uint32_t i = vertex(a, n, {uvMin.x, uvMin.y});
    vertex(b, n, {uvMin.x, uvMax.y});
    vertex(c, n, {uvMax.x, uvMax.y});
    vertex(d, n, {uvMax.x, uvMin.y});
    indices(i, i + 1, i + 2);
    indices(i, i + 2, i + 3);
}

void MeshBuilder::box(Vec3 c, Vec3 size, BoxUv uv, unsigned faces) {
    const Vec3 h = size * 0.5f;
    struct FaceDef {
        unsigned bit;
        Vec3 n, up;
    };
    const FaceDef defs[6] = {
        {kPosX, {1, 0, 0}, {0, 1, 0}},   {kNegX, {-1, 0, 0}, {0, 1, 0}}, {kPosY, {0, 1, 0}, {0, 0, 1}},
        {kNegY, {0, -1, 0}, {0, 0, -1}}, {kPosZ, {0, 0, 1}, {0, 1, 0}},  {kNegZ, {0, 0, -1}, {0, 1, 0}},
    };
    for (const FaceDef& f : defs) {
        if (!(faces & f.bit)) continue;
        // This is the viewer's right when facing the side: for +z with y up it is -x. The corners
        // below therefore run clockwise from the bottom left.
        const Vec3 right = cross(f.n, f.up);
        const Vec3 fc = c + scale(f.n, h);
        const Vec3 u = scale(right, h), v = scale(f.up, h);
        const float uLen = std::fabs(dot(right, size)), vLen = std::fabs(dot(f.up, size));
        Vec2 uvMax{1, 1};
        // Repeats follow the face's size: 6 wide and 3 high at 2 metres per repeat gives uvs up to
        // 3 and 1.5.
        if (uv.metres > 0) uvMax = {uLen / uv.metres, vLen / uv.metres};
        quad(fc - u - v, fc - u + v, fc + u + v, fc + u - v, {0, 0}, uvMax);
    }
}

void MeshBuilder::taperedBox(Vec3 c, Vec3 s, float ix, float iF, float iB) {
    const Vec3 h = s * 0.5f;
    // Bottom corners and top corners; z+ is the front.
    const Vec3 b0{c.x - h.x, c.y - h.y, c.z - h.z}, b1{c.x + h.x, c.y - h.y, c.z - h.z};
    const Vec3 b2{c.x + h.x, c.y - h.y, c.z + h.z}, b3{c.x - h.x, c.y - h.y, c.z + h.z};
    const Vec3 t0{c.x - h.x + ix, c.y + h.y, c.z - h.z + iB}, t1{c.x + h.x - ix, c.y + h.y, c.z - h.z + iB};
    const Vec3 t2{c.x + h.x - ix, c.y + h.y, c.z + h.z - iF}, t3{c.x - h.x + ix, c.y + h.y, c.z + h.z - iF};
    quad(t0, t3, t2, t1);  // top
    quad(b3, b0, b1, b2);  // bottom
    quad(b2, t2, t3, b3);  // front (+z): seen from the front, x runs right to left
    quad(b0, t0, t1, b1);  // back (-z)
    quad(b1, t1, t2, b2);  // right (+x)
    quad(b3, t3, t0, b0);  // left (-x)
}

void MeshBuilder::cylinder(Vec3 c, Vec3 axis, float r, float len, int seg, Vec2 sMin, Vec2 sMax, bool caps) {
    axis = axis.normalized();
    // A reference nearly parallel to the axis would make the cross product vanish, so an upright
    // axis uses x instead of y.
    const Vec3 ref = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    const Vec3 e1 = cross(axis, ref).normalized();
    const Vec3 e2 = cross(e1, axis).normalized();
    const Vec3 a0 = c - axis * (len * 0.5f), a1 = c + axis * (len * 0.5f);
    seg = std::max(3, seg);
    // Side: smooth normals.
    const uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
    // One pair more than there are segments: the last repeats the first position with the closing
    // u, so the texture does not run backwards across the seam.
    for (int i = 0; i <= seg; ++i) {
        const float t = static_cast<float>(i) / seg;
        const float ang = t * 2 * kPi;
        const Vec3 d = e1 * std::cos(ang) + e2 * std::sin(ang);
        const float u = sMin.x + (sMax.x - sMin.x) * t;
        vertex(a0 + d * r, d, {u, sMin.y});
        vertex(a1 + d * r, d, {u, sMax.y});
    }
    for (int i = 0; i < seg; ++i) {
        const uint32_t p0 = base + i * 2, p1 = p0 + 1, q0 = p0 + 2, q1 = p0 + 3;
        // Outward-facing, clockwise from outside.
        const Vec3 n = cross(mesh_.positions[p1] - mesh_.positions[p0], mesh_.positions[q1] - mesh_.positions[p0]);
        const Vec3 out = mesh_.normals[p0];
        // Both vectors are already transformed, so the winding still faces outward when the
        // transform mirrors the shape.
        if (dot(n, out) >= 0) {
            indices(p0, p1, q1);
            indices(p0, q1, q0);
        } else {
            indices(p0, q1, p1);
            indices(p0, q0, q1);
        }
    }
    if (!caps) return;
    for (int side = 0; side < 2; ++side) {
        const Vec3 n = side ? axis : -axis;
        const Vec3 cc = side ? a1 : a0;
        // Caps get vertices of their own, because the rim needs a flat normal along the axis where
        // the side has a radial one.
        const uint32_t centre = vertex(cc, n, {0.5f, 0.5f});
        for (int i = 0; i <= seg; ++i) {
            const float ang = static_cast<float>(i) / seg * 2 * kPi;
            const float cs = std::cos(ang), sn = std::sin(ang);
            // The disc is seen unmirrored from outside on either cap.
            const float u = 0.5f + 0.5f * (side ? cs : -cs);
            vertex(cc + (e1 * cs + e2 * sn) * r, n, {u, 0.5f + 0.5f * sn});
        }
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = centre, b = centre + 1 + i, d = centre + 2 + i;
            const Vec3 fn = cross(mesh_.positions[b] - mesh_.positions[a], mesh_.positions[d] - mesh_.positions[a]);
            // The positions compared are transformed, so the cap's normal must be as well.
            if (dot(fn, xf_.transformDirection(n)) >= 0) indices(a, b, d);
            else indices(a, d, b);
        }
    }
}

void MeshBuilder::wedge(Vec3 c, Vec3 s) {
    const Vec3 h = s * 0.5f;
    const float y0 = c.y - h.y, y1 = c.y + h.y;
    const Vec3 lb{c.x - h.x, y0, c.z - h.z}, rb{c.x + h.x, y0, c.z - h.z};  // low end (back)
    const Vec3 lf{c.x - h.x, y0, c.z + h.z}, rf{c.x + h.x, y0, c.z + h.z};  // foot of the high end
    const Vec3 lt{c.x - h.x, y1, c.z + h.z}, rt{c.x + h.x, y1, c.z + h.z};  // top of the high end
    const float slope = std::sqrt(s.z * s.z + s.y * s.y);
    // The v range keeps the texture's proportions on the slope: size 2 x 3 x 4 has a slope 5 long,
    // giving v up to 2.5. The lower limit on the width avoids dividing by zero.
    quad(lb, lt, rt, rb, {0, 0}, {1, slope / std::max(0.01f, s.x)});  // the slope (up side)
    quad(rf, rt, lt, lf);                                             // the high end's face
    quad(lf, lb, rb, rf);                                             // bottom
    triangle(rb, rt, rf);                                             // right side
    triangle(lf, lt, lb);                                             // left side
}

void MeshBuilder::cone(Vec3 base, float r, float height, int seg) {
    seg = std::max(3, seg);
    const Vec3 tip = base + Vec3{0, height, 0};
    for (int i = 0; i < seg; ++i) {
        const float a0 = static_cast<float>(i) / seg * 2 * kPi, a1 = static_cast<float>(i + 1) / seg * 2 * kPi;
        const Vec3 p0 = base + Vec3{std::cos(a0) * r, 0, std::sin(a0) * r};
        const Vec3 p1 = base + Vec3{std::cos(a1) * r, 0, std::sin(a1) * r};
        triangle(p0, tip, p1, {0, 0}, {0.5f, 1}, {1, 0});
        // Closes the base with one downward-facing triangle per side.
        triangle(p1, base, p0, {1, 0}, {0.5f, 0.5f}, {0, 0});
    }
}

void MeshBuilder::sphere(Vec3 c, float r, int seg, int rings) {
    seg = std::max(3, seg);
    rings = std::max(2, rings);
    const uint32_t base = static_cast<uint32_t>(mesh_.positions.size());
    // Rows run from the bottom pole to the top, each with its seam vertex repeated; 8 segments and
    // 4 rings make 45 vertices. A pole's row falls on one point, but normals come from the
    // direction, so the flattened triangles there do not spoil them.
    for (int j = 0; j <= rings; ++j) {
        const float v = static_cast<float>(j) / rings;
        const float el = -kPi / 2 + v * kPi;
        for (int i = 0; i <= seg; ++i) {
            const float u = static_cast<float>(i) / seg;
            const float az = u * 2 * kPi;
            const Vec3 d{std::cos(el) * std::sin(az), std::sin(el), std::cos(el) * std::cos(az)};
            vertex(c + d * r, d, {u, v});
        }
    }
    const uint32_t row = seg + 1;
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < seg; ++i) {
            const uint32_t a = base + j * row + i, b = a + row, d = a + 1, e = b + 1;
            // From outside, +azimuth runs to the left: a, e, b is clockwise.
            indices(a, e, b);
            indices(a, d, e);
        }
}

MeshPtr MeshBuilder::build() {
    if (!mesh_.colors.empty()) mesh_.colors.resize(mesh_.positions.size(), Color{1, 1, 1, 1});
    auto m = std::make_shared<Mesh>(std::move(mesh_));
    // A moved-from mesh has unspecified contents, so it is replaced outright. The builder restarts
    // with one submesh, whatever count it was constructed with; setSubmesh() adds more.
    mesh_ = Mesh{};
    color_ = {1, 1, 1, 1};
    mesh_.submeshes.resize(1);
    current_ = 0;
    return m;
}

}  // namespace mivrel
