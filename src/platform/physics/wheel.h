// A raycast wheel of a body: suspension, tyre grip, motor and brake.
//
// The wheel sits on its own object under the Rigidbody it belongs to. Its
// suspension hangs from the object's position (moved by `center`) straight
// down the body's up axis: fully extended the wheel's centre is
// `suspensionDistance` below the mount. Every physics step the world casts
// the suspension ray, pushes the body up with spring and damper, and lets the
// tyre grip the ground: along the wheel it passes motor and brake torque,
// across it it resists sliding, both within a friction circle. A wheel whose
// brake is far beyond what the tyre can hold locks and slides (that is how a
// handbrake turn works).
//
// steerAngle is in degrees, positive to the right.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/game_object.h"

class btCollisionWorld;

namespace mivrel {

class Collider;
class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct BodyRec;
struct WheelRec;
struct WheelStep;
void stepBodyWheels(BodyRec& b, btCollisionWorld& world, float dt);
}  // namespace physics_detail

struct WheelHit {
    Vec3 point;
    Vec3 normal;
    float force = 0;         // suspension force, newtons
    float forwardSlip = 0;   // m/s along the wheel (sliding speed of the contact patch)
    float sidewaysSlip = 0;  // m/s across it
    Collider* collider = nullptr;
};

class Wheel : public Component {
public:
    ~Wheel() override;

    // Inputs, held until changed.
    float motorTorque = 0;  // N*m, positive drives forward
    float brakeTorque = 0;  // N*m, always opposes rolling
    float steerAngle = 0;   // degrees

    // Build.
    float radius = 0.34f;
    float suspensionDistance = 0.3f;  // travel, metres
    float spring = 25000;             // N per metre of compression
    float damper = 2600;              // N per m/s of compression speed
    Vec3 center{};
    float grip = 1.1f;                 // friction coefficient of the rolling tyre
    float slideGrip = 0.55f;           // coefficient of a locked, sliding tyre
    float sideStiffness = 0.9f;        // share of the sideways slip removed per step (0..1)
    float rollingResistance = 0.015f;  // coefficient of rolling resistance
    // Height at which the sideways grip acts, as a share of the way from the
    // body's centre of mass (0) to the ground (1): lower keeps the car flat.
    float rollInfluence = 0.15f;
    // Brake demand above this many times the tyre's grip locks the wheel.
    float lockRatio = 3.0f;

    // Results of the last step.
    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    // Compression of the suspension, 0 (hanging) to 1 (bottomed out).
    float compression() const { return compression_; }
    bool locked() const { return locked_; }
    bool getGroundHit(WheelHit& hit) const;
    // World pose of the wheel: centre and rotation (steering and spin
    // included; the axle is the pose's x axis).
    void getWorldPose(Vec3& position, Quat& rotation) const;

    void onAttached() override;
    bool attachesOffThread() const override { return true; }  // into the scene's own world
    void onActiveChanged(bool active) override;
    void onDetached() override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::WheelRec;
    friend struct physics_detail::WheelStep;  // the wheels' part of a physics step
    PhysicsWorld* world_ = nullptr;
    physics_detail::WheelRec* rec_ = nullptr;

    bool grounded_ = false;
    bool locked_ = false;
    float rpm_ = 0;
    float spinDegrees_ = 0;  // accumulated turn about the axle
    float compression_ = 0;
    float suspensionLength_ = -1;  // mount to wheel centre, last step (-1: not stepped yet)
    WheelHit hit_;
};

}  // namespace mivrel
