/*
 * Builds the matrices that take a point from object space through world and view space to clip
 * space, and tests boxes and points against the camera's view volume. Products apply right to
 * left, so a full chain is projection * view * world, and projection * view is what the frustum
 * planes are read from. Those planes are then in world space, so a local box goes through
 * transformAabb with its world matrix before it is tested.
 */
#include "platform/render/gl_math.h"

#include <cmath>

#include "platform/scene/game_object.h"

namespace mivrel {

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Mat4 Mat4::rotation(Quat q) {
    // A quaternion that has drifted from unit length would otherwise add scale or shear to the
    // matrix.
    q = q.normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    Mat4 r;
    r.at(0, 0) = 1 - 2 * (yy + zz);
    r.at(0, 1) = 2 * (xy - wz);
    r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);
    r.at(1, 1) = 1 - 2 * (xx + zz);
    r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);
    r.at(2, 1) = 2 * (yz + wx);
    r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    Mat4 r = rotation(q);
    // Scaling the columns equals multiplying by a scale matrix on the right, so scale acts along
    // the object's own axes, before the rotation.
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::perspective(float fovYDegrees, float aspect, float n, float f) {
    const float t = 1.0f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    Mat4 r;
    // The identity's 1 at (3, 3) has to go: w must be exactly -z for the perspective divide.
    r.m.fill(0);
    r.at(0, 0) = t / aspect;
    r.at(1, 1) = t;
    // Maps z = -n to depth -1 and z = -f to 1. With n = 1 and f = 3 the terms are -2 and -3: z =
    // -3 gives 6 - 3 = 3, over w = 3, so 1. n and f must differ.
    r.at(2, 2) = (f + n) / (n - f);
    r.at(2, 3) = 2 * f * n / (n - f);
    r.at(3, 2) = -1;
    return r;
}

Mat4 Mat4::orthographic(float halfHeight, float aspect, float n, float f) {
    Mat4 r;
    // The bottom row stays that of the identity, so w is 1 and size does not change with distance.
    r.at(0, 0) = 1.0f / (halfHeight * aspect);
    r.at(1, 1) = 1.0f / halfHeight;
    r.at(2, 2) = -2.0f / (f - n);
    r.at(2, 3) = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Mat4::transformDirection(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Vec3 Mat4::project(Vec3 p) const {
    Vec3 v = transformPoint(p);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Keeps the divide finite for a point on the plane where w is zero.
    if (std::fabs(w) < 1e-12f) w = 1e-12f;
    return v / w;
}

Mat4 Mat4::affineInverse() const {
    // Upper 3x3 inverse by cofactors, then the translation.
    const float a = at(0, 0), b = at(0, 1), c = at(0, 2);
    const float d = at(1, 0), e = at(1, 1), f = at(1, 2);
    const float g = at(2, 0), h = at(2, 1), i = at(2, 2);
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // Avoids dividing by zero when an axis is scaled flat; the result is then no true inverse. A
    // uniform scale of 1e-7 already falls under this limit.
    if (std::fabs(det) < 1e-20f) det = 1e-20f;
    const float inv = 1.0f / det;
    Mat4 r;
    r.at(0, 0) = A * inv;
    r.at(0, 1) = -(b * i - c * h) * inv;
    r.at(0, 2) = (b * f - c * e) * inv;
    r.at(1, 0) = B * inv;
    r.at(1, 1) = (a * i - c * g) * inv;
    r.at(1, 2) = -(a * f - c * d) * inv;
    r.at(2, 0) = C * inv;
    r.at(2, 1) = -(a * h - b * g) * inv;
    r.at(2, 2) = (a * e - b * d) * inv;
    const Vec3 t{at(0, 3), at(1, 3), at(2, 3)};
    // Undoing p' = M * p + t gives p = inv(M) * p' - inv(M) * t, so the 3x3 part must be filled in
    // first.
    const Vec3 it = r.transformDirection(t);
    r.at(0, 3) = -it.x;
    r.at(1, 3) = -it.y;
    r.at(2, 3) = -it.z;
    return r;
}

float Mat4::determinant3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

// Keeps normals perpendicular under uneven scale: with scale (2, 1, 1) a normal's x is halved, not
// doubled. The results are not unit length.
std::array<float, 9> Mat4::normalMatrix() const {
    Mat4 inv = affineInverse();
    // Transpose of the inverse's upper 3x3, column-major.
    std::array<float, 9> n{};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row) n[c * 3 + row] = inv.at(c, row);
    return n;
}

// Recurses up to the root on each call, with the parent on the left: under a parent scaled by 2, a
// child at x = 3 lands at x = 6.
Mat4 worldMatrix(const Transform& t) {
    Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
    if (!t.parent()) return local;
    return worldMatrix(*t.parent()) * local;
}

Mat4 viewMatrix(Vec3 position, Quat rotation) {
    Mat4 camToWorld = Mat4::trs(position, rotation, {1, 1, 1});
    return Mat4::flipZ() * camToWorld.affineInverse();
}

void Aabb::add(Vec3 p) {
    // The first point replaces the zero defaults, which would otherwise pull the origin into the
    // box.
    if (!valid) {
        min = max = p;
        valid = true;
        return;
    }
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Aabb::add(const Aabb& b) {
    if (!b.valid) return;
    add(b.min);
    add(b.max);
}

Aabb transformAabb(const Aabb& local, const Mat4& m) {
    Aabb out;
    if (!local.valid) return out;
    const Vec3 c = m.transformPoint(local.center());
    const Vec3 e = local.extents();
    Vec3 we;
    // Absolute values stop negative terms from shrinking the box. Half sizes of 1 turned 45
    // degrees about z give 0.707 + 0.707 = 1.414 in x and y.
    we.x = std::fabs(m.at(0, 0)) * e.x + std::fabs(m.at(0, 1)) * e.y + std::fabs(m.at(0, 2)) * e.z;
    we.y = std::fabs(m.at(1, 0)) * e.x + std::fabs(m.at(1, 1)) * e.y + std::fabs(m.at(1, 2)) * e.z;
    we.z = std::fabs(m.at(2, 0)) * e.x + std::fabs(m.at(2, 1)) * e.y + std::fabs(m.at(2, 2)) * e.z;
    out.min = c - we;
    out.max = c + we;
    out.valid = true;
    return out;
}

Frustum Frustum::fromViewProjection(const Mat4& vp) {
    // Gribb and Hartmann: each plane is row 3 plus or minus row 0, 1 or 2.
    Frustum f;
    // A point is inside when -w <= x <= w, that is w + x >= 0 and w - x >= 0; y and z work alike.
    // This relies on GL's -1..1 depth range.
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            f.planes[i * 2][k] = vp.at(3, k) + vp.at(i, k);
            f.planes[i * 2 + 1][k] = vp.at(3, k) - vp.at(i, k);
        }
    }
    for (auto& p : f.planes) {
        // Unit normals make the plane value a distance; dividing by a positive length leaves the
        // inside test's sign alone.
        float l = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (l > 1e-12f)
            for (float& v : p) v /= l;
    }
    return f;
}

// Conservative: a box outside near a frustum corner may still pass, because no single plane
// rejects it. Touching a plane counts as inside.
bool Frustum::intersects(const Aabb& b) const {
    if (!b.valid) return false;
    for (const auto& p : planes) {
        // The corner farthest along the plane's normal.
        const float x = p[0] >= 0 ? b.max.x : b.min.x;
        const float y = p[1] >= 0 ? b.max.y : b.min.y;
        const float z = p[2] >= 0 ? b.max.z : b.min.z;
        if (p[0] * x + p[1] * y + p[2] * z + p[3] < 0) return false;
    }
    return true;
}

bool Frustum::contains(Vec3 v) const {
    for (const auto& p : planes)
        if (p[0] * v.x + p[1] * v.y + p[2] * v.z + p[3] < 0) return false;
    return true;
}

}  // namespace mivrel
