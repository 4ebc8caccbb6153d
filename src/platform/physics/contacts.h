// Contacts and triggers of the physics world (internal to the physics
// sources): after each step the contacts are collected from Bullet's contact
// manifolds, compared with the step before, and sent to the scripts as
// enter, stay and exit events in a stable order (see physics_world.h).
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/physics/physics_internal.h"

namespace mivrel::physics_detail {

struct PairKey {
    uint64_t a = 0, b = 0;
    auto operator<=>(const PairKey&) const = default;
};

struct TriggerInfo {
    ColliderRec* trig = nullptr;
    Proxy* other = nullptr;
    Collider* otherCollider = nullptr;
    uint64_t otherColliderId = 0;
};

struct RawContact {
    btVector3 pointA, pointB, normalOnB;  // normal from B towards A
    float distance = 0;
    int childA = -1, childB = -1;
};

struct CollisionInfo {
    Proxy* a = nullptr;  // the side created first
    Proxy* b = nullptr;
    Collider* repA = nullptr;  // colliders at the first contact
    Collider* repB = nullptr;
    std::vector<RawContact> contacts;
};

class ContactTracker {
public:
    // Collects this step's contacts and sends the events. The new contact
    // sets are in place before any script runs, so what a script switches
    // off during the dispatch is forgotten from them.
    void afterStep(btCollisionDispatcher& dispatcher);
    // A collider or a body leaving the world: its pairs go, with no exit
    // event (another collider of the same body stands in where there is one).
    void forgetCollider(ColliderRec& r);
    void forgetBody(BodyRec& b);

private:
    std::map<PairKey, TriggerInfo> triggerPairs_;
    std::map<PairKey, CollisionInfo> collisionPairs_;
};

}  // namespace mivrel::physics_detail
