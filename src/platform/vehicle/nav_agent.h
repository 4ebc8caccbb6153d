// A navigation agent: while switched on (enabled), it takes its object
// along the scene's navigation mesh to `destination`.
//
// On a car (an object with a CarController) it drives: steering at the next
// corner of its path, throttle for a cruising speed that drops for sharp
// corners and near the end, backing up (straight, then with opposite lock)
// when the corner is behind it or when it makes no headway. Its inputs
// replace those of any script in the same step. A car that has come no nearer its destination
// for `unstickSeconds` is lifted back onto its path, facing along it. On any
// other object it moves the transform (or the body's velocity) straight along
// the path at `speed`.
//
// Switched off, it does nothing at all; the car's own driver has it back.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class CarController;
class NavMesh;
class Rigidbody;

class NavAgent : public Behaviour, public PhysicsWorld::StepHook {
public:
    float speed = 12;             // m/s, cruising
    float stoppingDistance = 3;   // m from the destination
    float angularSpeed = 240;     // degrees per second (objects without a car)
    float repathSeconds = 1.0f;   // the path is searched again this often
    float stuckSeconds = 1.2f;    // no headway for this long: back up
    float reverseSeconds = 3.0f;  // for at most this long
    float unstickSeconds = 8.0f;  // no nearer the destination for this long: put back on the path (0: never)

    void setDestination(Vec3 d);
    Vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    bool hasPath() const { return !corners_.empty(); }
    const std::vector<Vec3>& pathCorners() const { return corners_; }
    // Along the path from the object to the destination, metres (0 without a path).
    float remainingDistance() const;
    int timesUnstuck() const { return unstuck_; }

    void onAttached() override;
    void onDetached() override;
    // Into its own scene's physics world and navigation mesh: a scene built
    // in the background then has its mesh made on the worker too.
    bool attachesOffThread() const override { return true; }
    void beforePhysicsStep(float dt) override;

private:
    bool repath();
    void driveCar(CarController& car, float dt);
    void moveObject(float dt);
    void placeOnPath(Vec3 aim, Rigidbody* rb);
    Vec3 nextCorner();

    PhysicsWorld* world_ = nullptr;
    NavMesh* mesh_ = nullptr;
    Vec3 destination_{};
    bool hasDestination_ = false;
    Vec3 pathFor_{};
    std::vector<Vec3> corners_;
    size_t cornerIndex_ = 0;
    float sincePath_ = 0;
    float noHeadway_ = 0;
    float reversing_ = 0;
    Vec3 reverseFrom_{};
    float noProgress_ = 0;
    float bestRemaining_ = 1e30f;
    int unstuck_ = 0;
    uint64_t lastStep_ = 0;
};

}  // namespace mivrel
