// The renderer's matrix maths: 4x4 matrices, camera views, frustum culling.
//
// The game world is left-handed (x right, y up, z forward). GL's clip space
// wants a right-handed view looking down -z, so a view matrix mirrors z after
// taking the camera's inverse pose; screen winding is kept by that mirror,
// which is why front faces are clockwise (glFrontFace(GL_CW)).
#pragma once

#include <array>

#include "platform/core/math.h"

namespace mivrel {

class Transform;

// Column-major, as GL takes it: m[col * 4 + row].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(Quat q);
    // Translation * rotation * scale.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    // GL perspective (right-handed view, depth -1..1).
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float halfHeight, float aspect, float nearZ, float farZ);
    // Mirror of the z axis: world-style view space to GL view space.
    static Mat4 flipZ() { return scaling({1, 1, -1}); }

    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;      // w = 1, no divide
    Vec3 transformDirection(Vec3 d) const;  // w = 0
    // Point through a projective matrix, with the divide by w.
    Vec3 project(Vec3 p) const;
    // Inverse of a matrix made of rotation, translation and positive scale.
    Mat4 affineInverse() const;
    // Determinant of the upper 3x3: negative for a mirroring matrix.
    float determinant3() const;
    // The inverse transpose of the upper 3x3, for normals (column-major 3x3).
    std::array<float, 9> normalMatrix() const;
};

// World pose of a transform as a matrix (parents, rotation, scale).
Mat4 worldMatrix(const Transform& t);

// The view matrix of a camera at `position` turned by `rotation`.
Mat4 viewMatrix(Vec3 position, Quat rotation);

struct Aabb {
    Vec3 min{0, 0, 0}, max{0, 0, 0};
    bool valid = false;

    void add(Vec3 p);
    void add(const Aabb& b);
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 extents() const { return (max - min) * 0.5f; }
};

// The box that holds `local` after transforming it by `m`.
Aabb transformAabb(const Aabb& local, const Mat4& m);

// Six planes of a view-projection matrix; a box is outside when it is wholly
// behind one of them.
struct Frustum {
    std::array<std::array<float, 4>, 6> planes{};  // a, b, c, d with a*x+b*y+c*z+d >= 0 inside

    static Frustum fromViewProjection(const Mat4& viewProj);
    bool intersects(const Aabb& box) const;
    bool contains(Vec3 p) const;
};

}  // namespace mivrel
