// Book-keeping shared by the physics sources (not for scripts).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"

namespace mivrel {
class Collider;
class Rigidbody;
class Wheel;
}  // namespace mivrel

namespace mivrel::physics_detail {

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform bt(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// Collision filter groups. Static geometry never meets static geometry or
// static triggers; a trigger riding on a body meets bodies only.
enum Group : int {
    kGroupBody = 1,
    kGroupStatic = 2,
    kGroupStaticTrigger = 4,
    kGroupBodyTrigger = 8,
};
constexpr int kMaskBody = kGroupBody | kGroupStatic | kGroupStaticTrigger | kGroupBodyTrigger;
constexpr int kMaskStatic = kGroupBody;
constexpr int kMaskStaticTrigger = kGroupBody;
constexpr int kMaskBodyTrigger = kGroupBody;

struct BodyRec;
struct ColliderRec;

enum class ProxyKind { Static, Trigger, Body };

// What a Bullet collision object's user pointer points at.
struct Proxy {
    ProxyKind kind = ProxyKind::Static;
    ColliderRec* col = nullptr;  // Static, Trigger
    BodyRec* body = nullptr;     // Body
    uint64_t id = 0;             // creation order, shared by all records
};

enum class Place { None, Static, Trigger, Child };

struct ColliderRec {
    Collider* c = nullptr;
    uint64_t id = 0;
    bool active = true;  // active in hierarchy, as last notified
    Place place = Place::None;
    BodyRec* owner = nullptr;  // Child, or the body a trigger rides on
    bool ownerDirty = true;
    BodyRec* resolvedOwner = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    uint64_t shapeKey = 0;
    Vec3 shapeScale{};
    bool shapeDynamic = false;
    std::unique_ptr<btCollisionObject> object;  // Static and Trigger places
    Proxy proxy;
    uint64_t poseVersion = ~0ull;
    int childIndex = -1;
};

struct WheelRec {
    Wheel* w = nullptr;
    uint64_t id = 0;
    bool active = true;
    bool ownerDirty = true;
    BodyRec* owner = nullptr;
    uint64_t poseVersion = ~0ull;
    float lastCompression = 0;  // metres, for the damper on first contact
};

struct BodyRec {
    Rigidbody* rb = nullptr;
    uint64_t id = 0;
    bool active = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderRec*> children;  // solid colliders, in compound order
    std::vector<ColliderRec*> triggers;  // triggers riding on this body
    std::vector<WheelRec*> wheels;
    bool inWorld = false;
    bool rebuild = true;
    uint64_t poseVersion = ~0ull;
    // The fields the Bullet body was built with.
    float mass = -1;
    bool kinematic = false;
    Vec3 com{};
    float drag = -1, angularDrag = -1;
    bool gravity = true;
    unsigned freeze = 0;
    Proxy proxy;
    // Motion before the last step, for the impact speed of its collisions.
    btVector3 preLinear{0, 0, 0}, preAngular{0, 0, 0}, preCenter{0, 0, 0};

    Collider* childCollider(int index) const;
};

}  // namespace mivrel::physics_detail

namespace mivrel::physics_detail {

// Bullet's convex ray casts lose their way on very large boxes (a ground
// slab kilometres wide); boxes and spheres, alone or in a compound, are
// therefore cast exactly here. `handled` is false for other shapes, which
// Bullet casts itself. A ray starting inside a shape does not hit it.
struct ExactRayHit {
    bool handled = false;
    bool hit = false;
    float fraction = 1;
    btVector3 normal{0, 1, 0};
    int child = -1;
};
template <class ChildOk>
ExactRayHit exactRay(const btCollisionObject& obj, const btVector3& from, const btVector3& to, ChildOk childOk);

bool rayShape(const btCollisionShape& shape, const btTransform& t, const btVector3& from, const btVector3& to,
              float& fraction, btVector3& normal, bool& handled);

template <class ChildOk>
ExactRayHit exactRay(const btCollisionObject& obj, const btVector3& from, const btVector3& to, ChildOk childOk) {
    ExactRayHit r;
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& t = obj.getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* c = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < c->getNumChildShapes(); ++i) {
            int type = c->getChildShape(i)->getShapeType();
            if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE) return r;  // Bullet's turn
        }
        r.handled = true;
        for (int i = 0; i < c->getNumChildShapes(); ++i) {
            if (!childOk(i)) continue;
            float f = r.fraction;
            btVector3 n;
            bool h = false;
            if (rayShape(*c->getChildShape(i), t * c->getChildTransform(i), from, to, f, n, h) && f < r.fraction) {
                r.hit = true;
                r.fraction = f;
                r.normal = n;
                r.child = i;
            }
        }
        return r;
    }
    float f = 1;
    btVector3 n;
    bool hit = rayShape(*shape, t, from, to, f, n, r.handled);
    if (r.handled && hit && childOk(-1)) {
        r.hit = true;
        r.fraction = f;
        r.normal = n;
    }
    return r;
}

}  // namespace mivrel::physics_detail
