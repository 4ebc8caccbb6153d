// Building meshes in code: triangles, quads, boxes, cylinders, wedges.
//
// Faces are wound clockwise as seen from their front (the side the normal
// points to), the rule of the left-handed world the renderer expects.
// Shapes go into the current submesh; a transform set with `setTransform`
// applies to every shape added after it.
#pragma once

#include <vector>

#include "platform/render/gl_math.h"
#include "platform/render/mesh.h"

namespace mivrel {

// How a box face is mapped: each face 0..1, or repeating every `metres`.
struct BoxUv {
    float metres = 0;  // 0: each face spans the whole texture once
    static BoxUv perFace() { return {}; }
    static BoxUv tiled(float metresPerRepeat) { return {metresPerRepeat}; }
};

class MeshBuilder {
public:
    explicit MeshBuilder(int submeshCount = 1);

    void setSubmesh(int index);
    // The colour of the vertices added from now on (white until set); the
    // mesh carries vertex colours once any is not white.
    void setColor(Color c) { color_ = c; }
    void setTransform(const Mat4& m) { xf_ = m; }
    void resetTransform() { xf_ = Mat4::identity(); }

    // One flat triangle, clockwise from the front.
    void triangle(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {0, 0}, Vec2 ub = {0, 1}, Vec2 uc = {1, 1});
    // Four corners clockwise from the front: bottom-left, top-left,
    // top-right, bottom-right (as the texture is seen).
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uvMin = {0, 0}, Vec2 uvMax = {1, 1});
    // A vertex with its own normal, and triangles by index (smooth shapes).
    uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv);
    void indices(uint32_t a, uint32_t b, uint32_t c);

    // An axis-aligned box (in the current transform). `faces` picks which of
    // the six faces are made: bits +x, -x, +y, -y, +z, -z.
    enum Face : unsigned { kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32, kAll = 63 };
    void box(Vec3 center, Vec3 size, BoxUv uv = {}, unsigned faces = kAll);
    // A box whose top is narrower than its bottom (cabins, roofs): the top
    // face is `topInset` smaller on each side along x and z (front/back
    // insets may differ).
    void taperedBox(Vec3 center, Vec3 size, float insetX, float insetFront, float insetBack);
    // A cylinder along `axis` (unit) through `center`: side and both caps.
    // Caps map the texture as a disc (uv 0..1 over the cap's square); the
    // side maps the band `sideUv` (u around, v along the axis).
    void cylinder(Vec3 center, Vec3 axis, float radius, float length, int segments, Vec2 sideUvMin = {0, 0},
                  Vec2 sideUvMax = {1, 1}, bool caps = true);
    // A ramp: a wedge rising along +z from height 0 to `size.y`.
    void wedge(Vec3 center, Vec3 size);
    // A cone or pyramid with `segments` sides standing on `base` (trees).
    void cone(Vec3 base, float radius, float height, int segments);
    // A flat ring in the xz plane (coins use a cylinder; bays use strips).
    void sphere(Vec3 center, float radius, int segments, int rings);

    const Mesh& mesh() const { return mesh_; }
    MeshPtr build();

private:
    Mesh mesh_;
    int current_ = 0;
    Mat4 xf_;
    Color color_{1, 1, 1, 1};
};

}  // namespace mivrel
