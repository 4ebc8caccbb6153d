#include "platform/vehicle/nav_agent.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/nav_mesh.h"

namespace mivrel {

namespace {
constexpr int kHookOrder = 0;           // before the drive models apply their inputs
constexpr float kCornerReached = 3.0f;  // m: aim at the next corner beyond this
constexpr float kRepathDrift = 1.5f;    // m the destination may move before a new search
constexpr float kOffPath = 8.0f;        // m away from the path: search again
constexpr float kBackOff = 4.0f;        // m backed up before trying forward again
}  // namespace

void NavAgent::onAttached() {
    Scene& s = gameObject().scene();
    world_ = &s.module<PhysicsWorld>();
    mesh_ = &s.module<NavMesh>();
    world_->addStepHook(this, kHookOrder);
}

void NavAgent::onDetached() {
    if (world_) world_->removeStepHook(this);
    world_ = nullptr;
    mesh_ = nullptr;
}

void NavAgent::setDestination(Vec3 d) {
    destination_ = d;
    hasDestination_ = true;
}

float NavAgent::remainingDistance() const {
    if (corners_.empty() || cornerIndex_ >= corners_.size()) return 0;
    float d = distance(transform().position(), corners_[cornerIndex_]);
    for (size_t i = cornerIndex_ + 1; i < corners_.size(); ++i) d += distance(corners_[i - 1], corners_[i]);
    return d;
}

bool NavAgent::repath() {
    sincePath_ = 0;
    pathFor_ = destination_;
    cornerIndex_ = 0;
    if (!mesh_ || !mesh_->built() || !mesh_->findPath(transform().position(), destination_, corners_)) {
        corners_.clear();
        return false;
    }
    cornerIndex_ = corners_.size() > 1 ? 1 : 0;
    return true;
}

Vec3 NavAgent::nextCorner() {
    const Vec3 p = transform().position();
    // A car turns in before a corner; anything else walks right up to it.
    const float reach = gameObject().getComponent<CarController>() ? kCornerReached : 0.25f;
    while (cornerIndex_ + 1 < corners_.size()) {
        const float dx = corners_[cornerIndex_].x - p.x, dz = corners_[cornerIndex_].z - p.z;
        if (dx * dx + dz * dz > reach * reach) break;
        ++cornerIndex_;
    }
    return corners_[cornerIndex_];
}

void NavAgent::beforePhysicsStep(float dt) {
    if (!awoken() || !isActiveAndEnabled() || gameObject().destroyed()) return;
    const uint64_t step = world_ ? world_->stepCount() : 0;
    if (step > lastStep_ + 1) {
        // Freshly switched on: start from a clean slate.
        corners_.clear();
        noHeadway_ = reversing_ = noProgress_ = 0;
        bestRemaining_ = 1e30f;
    }
    lastStep_ = step;
    if (!hasDestination_) return;

    sincePath_ += dt;
    const Vec3 p = transform().position();
    bool stale = corners_.empty() || sincePath_ >= repathSeconds || distance(pathFor_, destination_) > kRepathDrift;
    if (!stale && cornerIndex_ < corners_.size() && distance(p, corners_[cornerIndex_]) > kOffPath + kCornerReached * 4)
        stale = true;
    if (stale) repath();

    if (CarController* car = gameObject().getComponent<CarController>()) driveCar(*car, dt);
    else moveObject(dt);
}

void NavAgent::driveCar(CarController& car, float dt) {
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    const Vec3 v = rb ? rb->velocity() : Vec3{};
    const Vec3 here = transform().position();
    const float fwdSpeed = dot(v, transform().forward());
    const float remaining = remainingDistance();

    if (corners_.empty() || remaining <= stoppingDistance) {
        car.move(0, 0, 0, 1);  // there, or nowhere to go: stand on the handbrake
        noHeadway_ = reversing_ = noProgress_ = 0;
        bestRemaining_ = 1e30f;
        return;
    }
    const Vec3 aim = nextCorner();
    const Vec3 local = transform().inverseTransformPoint(aim);
    const float angle = std::atan2(local.x, local.z) * kRad2Deg;
    const float steer = clampf(angle / 25.0f, -1, 1);

    // No headway towards the destination for long: lift it onto its path.
    if (remaining < bestRemaining_ - 2.0f) {
        bestRemaining_ = remaining;
        noProgress_ = 0;
    } else {
        noProgress_ += dt;
    }
    if (unstickSeconds > 0 && noProgress_ > unstickSeconds) {
        placeOnPath(aim, rb);
        car.move(0, 0, 0, 1);
        return;
    }

    if (reversing_ > 0) {
        // Straight back first (a car with its nose in a corner cannot swing),
        // then with opposite lock, which turns the nose towards the corner;
        // until it has backed off far enough.
        const bool straightBack = distance(here, reverseFrom_) < 1.5f;
        reversing_ -= dt;
        if (distance(here, reverseFrom_) > kBackOff) reversing_ = 0;
        car.move(straightBack ? 0.0f : -steer, 0, -1, 0);
        return;
    }
    auto backUp = [&] {
        reversing_ = reverseSeconds;
        reverseFrom_ = here;
        car.move(0, 0, -1, 0);
    };
    // The corner is behind: back round towards it.
    if (std::fabs(angle) > 110 && fwdSpeed < 2) {
        backUp();
        return;
    }
    float want = std::min(speed, std::sqrt(2 * 4.0f * std::max(0.0f, remaining - stoppingDistance)));
    want *= lerpf(1.0f, 0.35f, std::fabs(angle) / 90.0f);
    want = std::max(want, 2.0f);
    float accel = 0, brake = 0;
    if (fwdSpeed < want) accel = clampf((want - fwdSpeed) * 0.3f + 0.2f, 0, 1);
    else if (fwdSpeed > want + 1.5f) brake = -clampf((fwdSpeed - want) * 0.3f, 0, 1);
    // Throttle with hardly any headway: something is in the way.
    noHeadway_ = accel > 0.1f && fwdSpeed < 1.0f ? noHeadway_ + dt : 0.0f;
    if (noHeadway_ > stuckSeconds) {
        noHeadway_ = 0;
        backUp();
        return;
    }
    // Rolling backwards (thrown back by a knock), the wheels turn the nose
    // the other way: steer so the nose still swings towards the corner.
    car.move(fwdSpeed < -0.5f ? -steer : steer, accel, brake, 0);
}

void NavAgent::placeOnPath(Vec3 aim, Rigidbody* rb) {
    noProgress_ = noHeadway_ = reversing_ = 0;
    bestRemaining_ = 1e30f;
    const Vec3 here = transform().position();
    const Vec3 ahead = here + (aim - here).normalized() * std::min(3.0f, distance(here, aim));
    Vec3 on;
    if (!mesh_->nearestPoint(ahead, on)) return;
    Vec3 onHere;
    float lift = 0.6f;
    if (mesh_->nearestPoint(here, onHere)) lift = clampf(here.y - onHere.y, 0.3f, 2.0f);
    Vec3 dir = aim - on;
    dir.y = 0;
    const Quat q = dir.sqrLength() > 1e-4f ? Quat::lookRotation(dir.normalized()) : transform().rotation();
    transform().setPositionAndRotation(on + Vec3{0, lift + 0.2f, 0}, q);
    if (rb) {
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
    ++unstuck_;
    corners_.clear();
}

void NavAgent::moveObject(float dt) {
    if (corners_.empty()) return;
    if (remainingDistance() <= stoppingDistance) {
        if (Rigidbody* rb = gameObject().getComponent<Rigidbody>(); rb && !rb->isKinematic)
            rb->setVelocity({0, rb->velocity().y, 0});
        return;
    }
    const Vec3 aim = nextCorner();
    Vec3 to = aim - transform().position();
    to.y = 0;
    const float d = to.length();
    if (d < 1e-4f) return;
    const Vec3 dir = to / d;
    Quat want = Quat::lookRotation(dir);
    float turn = angleBetween(transform().rotation(), want);
    float t = turn > 1e-3f ? std::min(1.0f, angularSpeed * dt / turn) : 1.0f;
    Quat q = slerp(transform().rotation(), want, t);
    Rigidbody* rb = gameObject().getComponent<Rigidbody>();
    if (rb && !rb->isKinematic) {
        rb->setVelocity(dir * speed + Vec3{0, rb->velocity().y, 0});
        transform().setRotation(q);
    } else {
        transform().setPositionAndRotation(transform().position() + dir * std::min(d, speed * dt), q);
    }
}

}  // namespace mivrel
