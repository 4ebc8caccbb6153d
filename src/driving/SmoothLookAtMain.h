// The chase camera of every scene that shows a car.
//
// Follow view: from behind and above its target, damped in position and
// rotation. Action view (actioncam): swings round to the car's heading (to
// the front of the car while it reverses fast) and zooms with its speed.
// Four distance presets, cycled by the camera button. Turns the sky and the
// sun. And it receives the on-screen driving controls, handing each to the
// CarUserControl of the car it follows, so the controls drive whatever car
// the camera is on.
//
// Line of sight: wherever the view puts the camera, it never ends inside or
// behind solid static geometry (buildings, walls, the ground): it comes in
// along the line towards the car and, once the way is free, its damping
// eases it back out. Thin things (trees, lamp posts) and other cars may pass
// between; backed against a wall, it looks down on the car from above. A
// camera whose own collider has been switched off (in scenes
// with big trucks) passes through everything.
#pragma once

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Camera;
class CarUserControl;
class Environment;
class PhysicsWorld;

class SmoothLookAtMain : public Behaviour {
public:
    Transform* target = nullptr;
    float distance = 3;
    float height = 3;
    float damping = 5;
    bool smoothRotation = true;
    bool followBehind = true;
    float rotationDamping = 10;
    GameObject* sunLight = nullptr;
    bool mainmenu = false;
    bool stunttest = false;
    bool actioncam = false;
    Transform* testcar = nullptr;
    float testdistance = 6.4f;
    float testheight = 3.4f;
    float testrotationDamping = 3;
    float testheightDamping = 2;
    float testzoomRatio = 0.5f;
    float testdefaultFOV = 60;

    void camposchange();
    void up();
    void down();
    void right();
    void left();
    void breakin();
    void breakout();
    void nothing1();
    void nothing2();
    void frontlights();
    // Called by name, delayed.
    void asigntarget();
    void camdamping();

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;

    int campos() const { return campos_; }
    // The point the camera sees the car from (over the car's roof).
    Vec3 sightPivot() const;
    // `wanted` moved in towards the car as far as solid geometry demands.
    Vec3 keepInSight(Vec3 wanted) const;
    // A short shake of the view (a hard crash), `strength` 0..1.
    void shake(float strength);
    float shakeLeft() const { return shakeTime_; }
    Vec3 testrotationVector() const { return testrotationVector_; }

private:
    CarUserControl* targetControls() const;
    void followView(float dt);
    void actionViewStep(float dt);
    void actionViewLate(float dt);
    Environment* sky();

    // How far along `dir` from `from` (up to `length`) nothing solid stands.
    static float clearDistance(const PhysicsWorld& world, Vec3 from, Vec3 dir, float length);
    void applyShake(float dt);
    void removeShake();

    int campos_ = 0;
    float shakeTime_ = 0, shakeStrength_ = 0;
    Vec3 shakeOffset_{};
    Vec3 testrotationVector_{};
    Environment* environment_ = nullptr;
    int skySearchIn_ = 0;
};

}  // namespace mivrel
