// Colliders: the shapes of the physics world.
//
// A collider on an object under a Rigidbody (the object itself or any
// descendant) is part of that body: all of a body's solid colliders form one
// compound shape, and every contact still names the child collider it hit.
// A collider with no Rigidbody above it is static geometry.
//
// A trigger (isTrigger) takes part in no contact response; it reports enter,
// stay and exit of bodies overlapping it. Triggers see bodies only: a static
// trigger never reports static geometry, and two triggers never report each
// other.
//
// Fields may be changed at any time; the world picks the change up before
// its next step (shape sizes, enabled, isTrigger, the pose of the object).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"
#include "platform/scene/game_object.h"

class btCollisionShape;

namespace mivrel {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderRec;
}

class Collider : public Component {
public:
    ~Collider() override;

    bool enabled = true;  // switched off: out of the world, no events
    bool isTrigger = false;
    Vec3 center{};  // offset of the shape in the object's own frame
    int layer = 0;  // 0..31, for raycast masks
    float friction = 0.6f;
    float bounciness = 0.0f;

    // The body this collider belongs to, as of the last physics step (or
    // the nearest Rigidbody above it if the world has not seen it yet).
    Rigidbody* attachedRigidbody() const;

    // World-space triangles of the shape (for the navigation mesh).
    virtual void appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const = 0;

    void onAttached() override;
    bool attachesOffThread() const override { return true; }  // into the scene's own world
    void onActiveChanged(bool active) override;
    void onDetached() override;

protected:
    friend class PhysicsWorld;
    // A new Bullet shape for the current fields, scaled by `objectScale`. `dynamic`:
    // the shape is part of a moving body (mesh colliders become hulls).
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 objectScale, bool dynamic) const = 0;
    // Changes whenever a field that shapes the collider changes.
    virtual uint64_t shapeKey() const = 0;

    // World pose of the shape (the object's pose moved by `center`).
    Vec3 shapeWorldPosition() const;

private:
    friend struct physics_detail::ColliderRec;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};
    void appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 objectScale, bool dynamic) const override;
    uint64_t shapeKey() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    void appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 objectScale, bool dynamic) const override;
    uint64_t shapeKey() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end, caps included
    int direction = 1;    // axis of the object: 0 x, 1 y, 2 z
    void appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 objectScale, bool dynamic) const override;
    uint64_t shapeKey() const override;
};

// Triangles of a Mesh (all submeshes), or raw triangles when no mesh is set.
// Static geometry uses the triangles as they are; on a moving body the
// collider acts as the convex hull of its points.
class MeshCollider : public Collider {
public:
    MeshPtr mesh;
    std::vector<Vec3> vertices;     // used when mesh is null
    std::vector<uint32_t> indices;  // three per triangle
    void appendWorldTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) const override;

protected:
    std::unique_ptr<btCollisionShape> makeShape(Vec3 objectScale, bool dynamic) const override;
    uint64_t shapeKey() const override;
};

}  // namespace mivrel
