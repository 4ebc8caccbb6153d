// A moving body: mass, velocity, forces. Physics owns the pose of a body's
// object while it is simulated: after every step the object's transform is
// copied from the body. A script that sets the transform itself (placing a
// car on its start point) teleports the body there before the next step,
// keeping its velocity.
//
// A kinematic body is moved by its transform only (scripts or animation);
// it pushes dynamic bodies and reports triggers, but gets no collision events
// against static geometry.
#pragma once

#include <cstdint>

#include "platform/core/math.h"
#include "platform/scene/game_object.h"

class btRigidBody;

namespace mivrel {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
}

enum class ForceMode {
    Force,           // newtons, over the step
    Acceleration,    // m/s^2, over the step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    // Read before every step; changing them takes effect on the next one.
    float mass = 1.0f;          // kg
    float drag = 0.0f;          // linear damping: velocity loses drag x v per second (roughly)
    float angularDrag = 0.05f;  // the same for turning
    bool useGravity = true;
    bool isKinematic = false;
    Vec3 centerOfMass{};  // in the object's own frame; not derived from the colliders
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second, world frame
    void setAngularVelocity(Vec3 w);
    // Velocity of the body at a world point.
    Vec3 pointVelocity(Vec3 worldPoint) const;
    Vec3 worldCenterOfMass() const;

    // Forces apply to the next step only.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);  // in the body's own frame
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    // Kinematic bodies: where the transform goes next (same as setting it).
    void movePosition(Vec3 p);
    void moveRotation(Quat q);

    void onAttached() override;
    bool attachesOffThread() const override { return true; }  // into the scene's own world
    void onActiveChanged(bool active) override;
    void onDetached() override;

    // The Bullet body (for the vehicle code and the benchmarks).
    btRigidBody* bulletBody() const;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::BodyRec;
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace mivrel
