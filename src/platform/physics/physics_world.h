// The physics world of one scene, on Bullet.
//
//   PhysicsWorld& world = scene.module<PhysicsWorld>();
//
// Colliders, bodies and wheels join the world of their scene by themselves
// when they are added to an object. The world steps once per fixed step of
// the frame loop (after the fixedUpdate hooks), exactly one internal step of
// the step time, so the same inputs give the same motion on every run.
//
// One step, in order:
//   1. bring the world up to date with the scene: objects switched on or off,
//      colliders enabled or resized, transforms set by scripts (teleports);
//   2. step hooks (drive models, navigation agents), then the wheels;
//   3. the Bullet step;
//   4. body poses copied to their transforms;
//   5. collision and trigger events, compared with the previous step's
//      contacts, dispatched in a stable order: trigger events, then
//      collision events; within each, enters, stays, exits, each sorted by
//      the creation order of the two sides.
//
// Events go to every script (enabled or not, as long as its object is
// active and alive) on the objects involved: for a trigger, the trigger's
// object (and its body's object) and the other collider's object (and its
// body's object); for a collision, each side's body object and the objects
// of that side's colliders in contact. A trigger reports each body once per
// step, however many of its colliders overlap it. A collider or body that
// is destroyed, switched off or deactivated leaves the world before the next
// step without sending exit events, and no event reaches an object that has
// been destroyed or deactivated during the dispatch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/collision.h"
#include "platform/scene/scene.h"

class btDiscreteDynamicsWorld;

namespace mivrel {

class Collider;
class Rigidbody;
class Wheel;

enum class QueryTriggers { Ignore, Collide };

class PhysicsWorld : public SceneModule {
public:
    static constexpr uint32_t kAllLayers = 0xffffffffu;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& of(Scene& s) { return s.module<PhysicsWorld>(); }

    void fixedStep(float dt) override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // The nearest collider hit by the ray within maxDistance, as the world
    // stood after the last step. `direction` need not be normalized.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::Ignore) const;

    // Runs before the wheels of every step, in (order, registration) order.
    class StepHook {
    public:
        virtual ~StepHook() = default;
        virtual void beforePhysicsStep(float dt) = 0;
    };
    void addStepHook(StepHook* hook, int order);
    void removeStepHook(StepHook* hook);

    // Brings the Bullet world up to date with the scene now (the step does it
    // by itself; the navigation mesh calls it before reading the geometry).
    void syncWithScene();
    // World-space triangles of every static, solid, enabled collider.
    void collectStaticTriangles(std::vector<Vec3>& verts, std::vector<int>& tris);

    uint64_t stepCount() const;
    int bodyCount() const;     // bodies in the simulation
    int staticCount() const;   // static colliders in the simulation
    int triggerCount() const;  // triggers in the simulation

    btDiscreteDynamicsWorld& bulletWorld();

private:
    friend class Collider;
    friend class Rigidbody;
    friend class Wheel;
    void add(Collider& c);
    void remove(Collider& c);
    void activeChanged(Collider& c, bool active);
    void add(Rigidbody& b);
    void remove(Rigidbody& b);
    void activeChanged(Rigidbody& b, bool active);
    void add(Wheel& w);
    void remove(Wheel& w);
    void activeChanged(Wheel& w, bool active);

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mivrel
