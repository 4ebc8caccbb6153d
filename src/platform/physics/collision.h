// What a collision or a raycast tells a script.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace mivrel {

class Collider;
class GameObject;
class Rigidbody;

// One point of contact, seen from the side that receives the event.
struct ContactPoint {
    Vec3 point;                         // world position, halfway between the two surfaces
    Vec3 normal;                        // out of the other side's surface, towards this side
    float separation = 0;               // negative while the two overlap
    Collider* thisCollider = nullptr;   // this side's collider at the point (a child of a compound body)
    Collider* otherCollider = nullptr;  // the other side's collider at the point
};

// A collision as the receiving side sees it: everything about the *other*
// side. One Collision per pair of bodies (or static colliders) per physics
// step, holding every contact point of that pair.
struct Collision {
    Collider* collider = nullptr;        // the other side's collider at the first contact
    Rigidbody* rigidbody = nullptr;      // the other side's body; nullptr for static geometry
    GameObject* gameObject = nullptr;    // the other body's object, else the other collider's object
    Vec3 relativeVelocity;               // this side's velocity minus the other's, at the first contact
    std::vector<ContactPoint> contacts;  // empty on exit
};

struct RaycastHit {
    Vec3 point;
    Vec3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, if any
};

}  // namespace mivrel
