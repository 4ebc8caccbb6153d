/*
 * Builds Bullet collision shapes for box, sphere, capsule and mesh colliders, and ties each
 * collider to the physics world of its scene. Attaching registers the collider with the world,
 * activity changes are passed on, and detaching or destruction removes it. Each kind offers three
 * views of the same fields: makeShape gives the scaled Bullet shape, shapeKey a hash that reflects
 * changes to those fields, and appendWorldTriangles a triangle version in world space. Shapes are
 * built around the local origin without the center offset, whereas the world triangles include it.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <cstring>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace mivrel {

using namespace physics_detail;

namespace {

// Hashes the exact bits of the float, so even 0.0 and -0.0 differ. The result depends on the order
// of the calls: swapping two fields gives another key.
uint64_t mix(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h ^= bits + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t mix(uint64_t h, Vec3 v) { return mix(mix(mix(h, v.x), v.y), v.z); }

// Keeps the Bullet margin inside small shapes.
void fitMargin(btConvexInternalShape& s, float smallestHalf) {
    // A fifth of the smallest half extent, held between 0.001 and 0.04: a half extent of 0.1 gives
    // 0.02, while 0.5 would give 0.1 and is cut to 0.04.
    s.setMargin(std::min(0.04f, std::max(0.001f, smallestHalf * 0.2f)));
}

// A Bullet triangle shape that owns its triangles.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    // The base class is built before mesh_, so m.get() is read while m still owns the triangles;
    // only then are they moved into the member.
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : btBvhTriangleMeshShape(m.get(), true), mesh_(std::move(m)) {}

private:
    // Bullet's shape keeps only a pointer to the triangles, so they have to live as long as the
    // shape does.
    std::unique_ptr<btTriangleMesh> mesh_;
};

// Local box corners, bit 0 x, bit 1 y, bit 2 z set = plus side.
Vec3 corner(Vec3 c, Vec3 h, int i) {
    // For example, i = 5 (binary 101) is the corner at plus x, minus y, plus z.
    return {c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)};
}

// The 8 corners of a local box taken to world space, as 12 outward triangles.
void appendBox(const Transform& t, Vec3 c, Vec3 half, std::vector<Vec3>& verts, std::vector<int>& tris) {
    // The lists may already hold other colliders' triangles, so the new indices start after the
    // existing vertices.
    int base = int(verts.size());
    Vec3 local[8];
    for (int i = 0; i < 8; ++i) {
        local[i] = corner(c, half, i);
        verts.push_back(t.transformPoint(local[i]));
    }
    struct Face {
        int a, b, c, d;
        Vec3 n;
    };
    // Four corners around each face with its outward direction. The corner order need not face
    // outwards, since the loop below checks it.
    static const Face faces[6] = {
        {0, 1, 3, 2, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}},  {0, 2, 6, 4, {-1, 0, 0}},
        {1, 3, 7, 5, {1, 0, 0}},  {0, 1, 5, 4, {0, -1, 0}}, {2, 3, 7, 6, {0, 1, 0}},
    };
    Vec3 s = t.lossyScale();
    // An odd number of negative scales mirrors the box, which turns every triangle's winding
    // round.
    bool flipped = s.x * s.y * s.z < 0;
    for (const Face& f : faces) {
        Vec3 nrm = cross(local[f.b] - local[f.a], local[f.c] - local[f.a]);
        // Reversed when exactly one of the two holds: the corners wind inwards, or the transform
        // mirrors. Face 0, 1, 3 winds towards +z but should face -z, so without mirroring it
        // becomes 0, 2, 3, 1.
        bool reverse = (dot(nrm, f.n) < 0) != flipped;
        int q[4] = {f.a, f.b, f.c, f.d};
        if (reverse) std::swap(q[1], q[3]);
        tris.insert(tris.end(), {base + q[0], base + q[1], base + q[2], base + q[0], base + q[2], base + q[3]});
    }
}

}  // namespace

// ------------------------------------------------------------------ Collider

Collider::~Collider() {
    // After onDetached world_ is null, so a collider that was detached first is not removed twice.
    if (world_ && rec_) world_->remove(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (rec_) {
        // The world's record decides first: the body that owns the shape, or none if the shape is
        // placed without one. The search through the parents serves only colliders not placed yet.
        if (rec_->owner) return rec_->owner->rb;
        if (rec_->place != Place::None) return nullptr;
    }
    return const_cast<Collider*>(this)->gameObject().getComponentInParent<Rigidbody>();
}

Vec3 Collider::shapeWorldPosition() const { return transform().transformPoint(center); }

void Collider::onAttached() {
    world_ = &gameObject().scene().module<PhysicsWorld>();
    world_->add(*this);
}

void Collider::onActiveChanged(bool active) {
    if (world_ && rec_) world_->activeChanged(*this, active);
}

void Collider::onDetached() {
    if (world_ && rec_) world_->remove(*this);
    // Marks the collider as gone from the world, so later activity changes and the destructor
    // leave the world alone.
    world_ = nullptr;
}

// ------------------------------------------------------------------- shapes

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(Vec3 k, bool) const {
    Vec3 h = scale(Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, k) * 0.5f;
    // A flat box still gets a half extent of 0.005 on each axis, so no side of the shape has zero
    // thickness.
    h = {std::max(h.x, 0.005f), std::max(h.y, 0.005f), std::max(h.z, 0.005f)};
    auto s = std::make_unique<btBoxShape>(bt(h));
    fitMargin(*s, std::min({h.x, h.y, h.z}));  // keeps the outer extents
    return s;
}

// The first number differs per kind of collider (1 to 4), so a box and a sphere with equal fields
// start from different values. The scale is not part of the key.
uint64_t BoxCollider::shapeKey() const { return mix(mix(1, size), center); }

void BoxCollider::appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    appendBox(transform(), center, Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)} * 0.5f, verts, tris);
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(Vec3 k, bool) const {
    // A sphere cannot be stretched, so the largest scale counts: radius 0.5 under scale (1, 2, 1)
    // becomes 1.
    float r = std::max(0.005f, std::fabs(radius) * std::max({k.x, k.y, k.z}));
    return std::make_unique<btSphereShape>(r);
}

uint64_t SphereCollider::shapeKey() const { return mix(mix(2, radius), center); }

// Stands in for the sphere with the box around it, 12 triangles instead of a round surface.
void SphereCollider::appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    float r = std::fabs(radius);
    appendBox(transform(), center, {r, r, r}, verts, tris);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(Vec3 k, bool) const {
    int axis = std::clamp(direction, 0, 2);
    float along = axis == 0 ? k.x : axis == 1 ? k.y : k.z;
    // The radius follows the larger scale of the two axes across the capsule, as its section must
    // stay round.
    float across = axis == 0 ? std::max(k.y, k.z) : axis == 1 ? std::max(k.x, k.z) : std::max(k.x, k.y);
    float r = std::max(0.005f, std::fabs(radius) * across);
    // Bullet wants the length of the straight part without the round ends: height 2 with radius
    // 0.5 gives 1. A height below twice the radius gives 0, which leaves a sphere.
    float cyl = std::max(0.0f, std::fabs(height) * along - 2 * r);
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
    return std::make_unique<btCapsuleShape>(r, cyl);
}

uint64_t CapsuleCollider::shapeKey() const { return mix(mix(mix(mix(3, radius), height), float(direction)), center); }

void CapsuleCollider::appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    // The half length is at least the radius, matching the shape, which never gets shorter than a
    // sphere.
    float r = std::fabs(radius), h = std::max(std::fabs(height) * 0.5f, r);
    Vec3 half = direction == 0 ? Vec3{h, r, r} : direction == 2 ? Vec3{r, r, h} : Vec3{r, h, r};
    appendBox(transform(), center, half, verts, tris);
}

namespace {
// The triangles of a mesh collider in its own frame.
void meshTriangles(const MeshCollider& m, std::vector<Vec3>& pts, std::vector<uint32_t>& idx) {
    // A shared mesh takes precedence over the collider's own vertices and indices. Its submeshes
    // are joined into one index list.
    if (m.mesh) {
        pts = m.mesh->positions;
        for (const auto& sub : m.mesh->submeshes) idx.insert(idx.end(), sub.begin(), sub.end());
    } else {
        pts = m.vertices;
        idx = m.indices;
    }
    // Drops an incomplete triangle at the end, so 7 indices become 6 and readers can step by
    // three.
    idx.resize(idx.size() / 3 * 3);
    for (uint32_t i : idx)
        if (i >= pts.size()) {
            idx.clear();  // a broken index list gives no triangles rather than a crash
            break;
        }
}
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(Vec3 k, bool dynamic) const {
    std::vector<Vec3> pts;
    std::vector<uint32_t> idx;
    meshTriangles(*this, pts, idx);
    // Bullet's triangle mesh shape is for bodies that do not move, so a dynamic body gets the
    // convex hull of the points, which fills any hollows. Points without usable triangles take
    // this way too.
    if (dynamic || idx.empty()) {
        auto hull = std::make_unique<btConvexHullShape>();
        for (Vec3 p : pts) hull->addPoint(bt(scale(p, k)), false);
        // A mesh without points still yields a hull with one point at the origin. Passing false
        // puts off the bounds, which are worked out once below rather than for every point.
        if (pts.empty()) hull->addPoint(btVector3(0, 0, 0), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto tm = std::make_unique<btTriangleMesh>();
    for (size_t i = 0; i < idx.size(); i += 3)
        tm->addTriangle(bt(scale(pts[idx[i]], k)), bt(scale(pts[idx[i + 1]], k)), bt(scale(pts[idx[i + 2]], k)));
    return std::make_unique<OwnedMeshShape>(std::move(tm));
}

uint64_t MeshCollider::shapeKey() const {
    uint64_t h = mix(4, center);
    if (mesh) {
        // Masked to 24 bits because a float holds whole numbers of that size exactly; larger ones
        // would be rounded and could hide a difference.
        h = mix(h, float(reinterpret_cast<uintptr_t>(mesh.get()) & 0xffffff));
        h = mix(h, float(mesh->version & 0xffffff));
        h = mix(h, float(mesh->positions.size()));
    } else {
        h = mix(h, float(vertices.size()));
        h = mix(h, float(indices.size()));
        // Samples the vertices to keep the key cheap: 100 vertices give a step of 6 and 17
        // samples. The step is at least 1, or a list shorter than 16 would never end the loop.
        for (size_t i = 0; i < vertices.size(); i += std::max<size_t>(1, vertices.size() / 16)) h = mix(h, vertices[i]);
    }
    return h;
}

void MeshCollider::appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const {
    std::vector<Vec3> pts;
    std::vector<uint32_t> idx;
    meshTriangles(*this, pts, idx);
    int base = int(verts.size());
    // The center is added before the transform, so it turns and scales with the object. Points are
    // appended in full and in order, which keeps base + i pointing at the right one.
    for (Vec3 p : pts) verts.push_back(transform().transformPoint(p + center));
    for (uint32_t i : idx) tris.push_back(base + int(i));
}

}  // namespace mivrel
