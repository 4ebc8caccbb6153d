#include "platform/physics/wheel.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace mivrel {

using namespace physics_detail;

// --------------------------------------------------------------- component

Wheel::~Wheel() {
    if (world_ && rec_) world_->remove(*this);
}

void Wheel::onAttached() {
    world_ = &gameObject().scene().module<PhysicsWorld>();
    world_->add(*this);
}

void Wheel::onActiveChanged(bool active) {
    if (world_ && rec_) world_->activeChanged(*this, active);
}

void Wheel::onDetached() {
    if (world_ && rec_) world_->remove(*this);
    world_ = nullptr;
}

bool Wheel::getGroundHit(WheelHit& hit) const {
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void Wheel::getWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    Quat bodyRot = t.rotation();
    if (rec_ && rec_->owner) bodyRot = rec_->owner->rb->transform().rotation();
    else if (Rigidbody* rb = const_cast<Wheel*>(this)->gameObject().getComponentInParent<Rigidbody>())
        bodyRot = rb->transform().rotation();
    const float hang = suspensionLength_ < 0 ? suspensionDistance : suspensionLength_;
    position = t.transformPoint(center) - (bodyRot * Vec3::up()) * hang;
    rotation = bodyRot * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spinDegrees_, Vec3::right());
}

// ------------------------------------------------------------ wheel physics

namespace physics_detail {

namespace {

// The suspension ray: solid geometry only, never the car itself.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestRayResultCallback(from, to), self(self) {}
    const btCollisionObject* self;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self) return false;
        auto* p = static_cast<const Proxy*>(obj->getUserPointer());
        if (!p || p->kind == ProxyKind::Trigger) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        ExactRayHit r = exactRay(*obj, m_rayFromWorld, m_rayToWorld, [](int) { return true; });
        if (!r.handled) return true;
        if (r.hit && r.fraction < m_closestHitFraction) {
            auto* me = const_cast<WheelRay*>(this);
            me->m_closestHitFraction = r.fraction;
            me->m_collisionObject = obj;
            me->m_hitNormalWorld = r.normal;
            me->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, r.fraction);
            me->child = r.child;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

float invEffectiveMass(const btRigidBody& b, const btVector3& r, const btVector3& d) {
    btVector3 rxd = r.cross(d);
    return float(b.getInvMass() + (b.getInvInertiaTensorWorld() * rxd).dot(rxd));
}

struct Contact {
    Wheel* w = nullptr;
    btVector3 point, normal, fwd, side;
    btVector3 rel, relLat;          // from the body's centre of mass: at the contact, and where sideways grip acts
    btRigidBody* ground = nullptr;  // a moving body under the wheel
    btVector3 groundRel;
    Collider* groundCollider = nullptr;
    float load = 0;  // suspension force, N
    float massLong = 0, massSide = 0;
    float driveImp = 0, brakeCap = 0, gripImp = 0, slideImp = 0;
    bool locked = false;
    float appliedLong = 0, appliedLat = 0, brake = 0;
};

// What the step's forces (gravity, down force, scripts' pushes) are about to
// add to a body's motion: the tyres hold against that too, or a braked car
// would creep down every slope.
struct Pending {
    btVector3 linear{0, 0, 0}, angular{0, 0, 0};
    static Pending of(const btRigidBody& b, float dt) {
        Pending p;
        if (b.getInvMass() == 0) return p;
        p.linear = (b.getTotalForce() * b.getInvMass() + b.getGravity()) * b.getLinearFactor() * dt;
        p.angular = (b.getInvInertiaTensorWorld() * b.getTotalTorque()) * b.getAngularFactor() * dt;
        return p;
    }
    btVector3 at(const btVector3& rel) const { return linear + angular.cross(rel); }
};

btVector3 relativeVelocity(const btRigidBody& body, const Contact& c) {
    btVector3 v = body.getVelocityInLocalPoint(c.rel);
    if (c.ground) v -= c.ground->getVelocityInLocalPoint(c.groundRel);
    return v;
}

void push(btRigidBody& body, Contact& c, const btVector3& impulse, const btVector3& at, const btVector3& groundAt) {
    body.applyImpulse(impulse, at);
    if (c.ground) c.ground->applyImpulse(-impulse, groundAt);
}

constexpr int kFrictionIterations = 4;
constexpr float kWheelInertia = 1.2f;  // kg*m^2, for a wheel spinning in the air

// The body's axes and centre of mass as the step starts.
struct BodyFrame {
    btVector3 up, fwd, com;
    static BodyFrame of(const btRigidBody& body) {
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        return {basis.getColumn(1), basis.getColumn(2), body.getCenterOfMassPosition()};
    }
};

// What the wheel stands on: the collider, and the body to push back when it
// is a moving one.
void groundOf(const WheelRay& ray, const btVector3& point, Contact& c) {
    auto* proxy = static_cast<const Proxy*>(ray.m_collisionObject->getUserPointer());
    if (proxy->kind == ProxyKind::Body) {
        c.groundCollider = proxy->body->childCollider(ray.child);
        btRigidBody* gb = proxy->body->body.get();
        if (gb->getInvMass() > 0) {
            c.ground = gb;
            c.groundRel = point - gb->getCenterOfMassPosition();
        }
    } else {
        c.groundCollider = proxy->col ? proxy->col->c : nullptr;
    }
}

// The tyre's axes on the ground and the limits the grip solver works within.
void prepareGrip(const btRigidBody& body, const BodyFrame& f, const btVector3& wheelFwd, float radius, float dt,
                 Contact& c) {
    const Wheel& w = *c.w;
    c.fwd = (wheelFwd - c.normal * wheelFwd.dot(c.normal));
    if (c.fwd.length2() < 1e-8f) c.fwd = f.fwd;
    c.fwd.normalize();
    c.side = c.normal.cross(c.fwd).normalized();
    // Sideways grip acts nearer the centre of mass's height: less roll.
    c.relLat = c.rel - f.up * (c.rel.dot(f.up) * (1.0f - std::clamp(w.rollInfluence, 0.0f, 1.0f)));

    float invLong = invEffectiveMass(body, c.rel, c.fwd);
    float invSide = invEffectiveMass(body, c.relLat, c.side);
    if (c.ground) {
        invLong += invEffectiveMass(*c.ground, c.groundRel, c.fwd);
        invSide += invEffectiveMass(*c.ground, c.groundRel, c.side);
    }
    c.massLong = invLong > 0 ? 1.0f / invLong : 0.0f;
    c.massSide = invSide > 0 ? 1.0f / invSide : 0.0f;
    c.gripImp = std::max(0.0f, w.grip) * c.load * dt;
    c.slideImp = std::max(0.0f, w.slideGrip) * c.load * dt;
    const float brakeForce = std::max(0.0f, w.brakeTorque) / radius;
    c.locked = brakeForce > 0 && brakeForce > w.lockRatio * w.grip * c.load;
    c.driveImp = c.locked ? 0.0f : w.motorTorque / radius * dt;
    c.brakeCap = (brakeForce + std::max(0.0f, w.rollingResistance) * c.load) * dt;
}

// Tyre grip: sequential impulses, each wheel within its friction circle,
// against the motion the body will have once this step's forces act.
void solveGrip(btRigidBody& body, std::vector<Contact>& contacts, float dt) {
    const Pending pending = Pending::of(body, dt);
    // Odd passes go backwards, so no wheel is always served first.
    for (int it = 0; it < kFrictionIterations; ++it) {
        for (size_t k = 0; k < contacts.size(); ++k) {
            Contact& c = contacts[it % 2 == 0 ? k : contacts.size() - 1 - k];
            const Wheel& w = *c.w;
            btVector3 v = relativeVelocity(body, c) + pending.at(c.rel);
            if (c.ground) v -= Pending::of(*c.ground, dt).at(c.groundRel);
            const float vl = float(v.dot(c.fwd)), vs = float(v.dot(c.side));
            float wantLong, wantLat, limit;
            if (c.locked) {
                wantLong = c.appliedLong - vl * c.massLong;
                wantLat = c.appliedLat - vs * c.massSide;
                limit = c.slideImp;
            } else {
                c.brake = std::clamp(c.brake - vl * c.massLong, -c.brakeCap, c.brakeCap);
                wantLong = c.driveImp + c.brake;
                wantLat = c.appliedLat - vs * c.massSide * std::clamp(w.sideStiffness, 0.0f, 1.0f);
                limit = c.gripImp;
            }
            const float mag = std::sqrt(wantLong * wantLong + wantLat * wantLat);
            if (mag > limit && mag > 0) {
                wantLong *= limit / mag;
                wantLat *= limit / mag;
            }
            const float dl = wantLong - c.appliedLong, ds = wantLat - c.appliedLat;
            c.appliedLong = wantLong;
            c.appliedLat = wantLat;
            if (dl != 0) push(body, c, c.fwd * dl, c.rel, c.groundRel);
            if (ds != 0) push(body, c, c.side * ds, c.relLat, c.groundRel);
        }
    }
}

}  // namespace

// The part of a physics step that moves wheels: what a wheel reports
// (grounded, compression, rpm, its hit) is written here only.
struct WheelStep {
    // A wheel whose ray finds no ground spins in the air: the motor speeds it
    // up, the brake stops it.
    static void spinInTheAir(WheelRec& rec, float travel, float dt) {
        Wheel& w = *rec.w;
        w.grounded_ = false;
        w.locked_ = false;
        w.suspensionLength_ = travel;
        w.compression_ = 0;
        rec.lastCompression = 0;
        float omega = w.rpm_ * 2 * kPi / 60;
        omega += w.motorTorque / kWheelInertia * dt;
        float brakeStep = w.brakeTorque / kWheelInertia * dt;
        omega = std::fabs(omega) <= brakeStep ? 0.0f : omega - std::copysign(brakeStep, omega);
        omega *= 0.995f;
        omega = std::clamp(omega, -400.0f, 400.0f);
        w.rpm_ = omega * 60 / (2 * kPi);
        w.spinDegrees_ = wrapDegrees360(w.spinDegrees_ + omega * dt * kRad2Deg);
    }

    // Casts the wheel's ray. On the ground, the suspension pushes the body up
    // and the contact, ready for the grip solver, is returned in `c`; in the air
    // the wheel spins free and the result is false.
    static bool touchDown(btRigidBody& body, const BodyFrame& f, WheelRec& rec, btCollisionWorld& world, float dt,
                          Contact& c) {
        Wheel& w = *rec.w;
        const float radius = std::max(0.01f, w.radius);
        const float travel = std::max(0.0f, w.suspensionDistance);
        const btVector3 mount = bt(w.transform().transformPoint(w.center));
        const btVector3 down = -f.up;
        const float rayLen = travel + radius;
        WheelRay ray(mount, mount + down * rayLen, &body);
        world.rayTest(mount, mount + down * rayLen, ray);

        const float steer = w.steerAngle * kDeg2Rad;
        const btVector3 wheelFwd = f.fwd.rotate(f.up, steer);

        if (!ray.hasHit()) {
            spinInTheAir(rec, travel, dt);
            return false;
        }

        c.w = &w;
        const float dist = float(ray.m_closestHitFraction) * rayLen;
        c.point = ray.m_hitPointWorld;
        c.normal = ray.m_hitNormalWorld.normalized();
        if (c.normal.dot(f.up) < 0) c.normal = -c.normal;
        c.rel = c.point - f.com;
        groundOf(ray, c.point, c);

        const float length = std::clamp(dist - radius, 0.0f, travel);
        const float compression = travel - length;
        const float bottomedOut = std::max(0.0f, radius - dist);
        const float compressionSpeed = float(relativeVelocity(body, c).dot(down));
        float load = w.spring * compression + w.damper * compressionSpeed + w.spring * 8 * bottomedOut;
        load = std::max(0.0f, load);
        c.load = load;
        push(body, c, c.normal * (load * dt), c.rel, c.groundRel);

        prepareGrip(body, f, wheelFwd, radius, dt, c);

        w.grounded_ = true;
        w.locked_ = c.locked;
        w.suspensionLength_ = length;
        w.compression_ = travel > 0 ? compression / travel : 1.0f;
        rec.lastCompression = compression;
        w.hit_.point = fromBt(c.point);
        w.hit_.normal = fromBt(c.normal);
        w.hit_.force = load;
        w.hit_.collider = c.groundCollider;
        return true;
    }

    // Grounded wheels turn with the ground under them (a locked one stands).
    static void rollOnTheGround(const btRigidBody& body, std::vector<Contact>& contacts, float dt) {
        for (Contact& c : contacts) {
            Wheel& w = *c.w;
            btVector3 v = relativeVelocity(body, c);
            const float vl = float(v.dot(c.fwd)), vs = float(v.dot(c.side));
            const float radius = std::max(0.01f, w.radius);
            const float omega = c.locked ? 0.0f : vl / radius;
            w.rpm_ = omega * 60 / (2 * kPi);
            w.spinDegrees_ = wrapDegrees360(w.spinDegrees_ + omega * dt * kRad2Deg);
            w.hit_.forwardSlip = vl - omega * radius;
            w.hit_.sidewaysSlip = vs;
        }
    }
};

void stepBodyWheels(BodyRec& b, btCollisionWorld& world, float dt) {
    btRigidBody& body = *b.body;
    const BodyFrame frame = BodyFrame::of(body);
    std::vector<Contact> contacts;
    contacts.reserve(b.wheels.size());
    for (WheelRec* rec : b.wheels) {
        if (!rec->active || rec->w->gameObject().destroyed()) continue;
        Contact c;
        if (WheelStep::touchDown(body, frame, *rec, world, dt, c)) contacts.push_back(c);
    }
    solveGrip(body, contacts, dt);
    WheelStep::rollOnTheGround(body, contacts, dt);
}

}  // namespace physics_detail
}  // namespace mivrel
