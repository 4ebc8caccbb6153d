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
