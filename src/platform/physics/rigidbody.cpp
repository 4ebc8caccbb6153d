/*
 * Ties a scene object's body to the physics world and turns script requests into calls on its
 * Bullet body. Attaching registers the component with its scene's world; the calls after that work
 * through rec_. While rec_ is null, velocity reads give zero and pushes do nothing. Forces and
 * torques pass through one check that refuses kinematic bodies, and moves go through the transform
 * instead.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene.h"

namespace mivrel {

using namespace physics_detail;

Rigidbody::~Rigidbody() {
    // After onDetached this does nothing, since world_ is null by then, so the body is not removed
    // twice.
    if (world_ && rec_) world_->remove(*this);
}

void Rigidbody::onAttached() {
    world_ = &gameObject().scene().module<PhysicsWorld>();
    world_->add(*this);
}

void Rigidbody::onActiveChanged(bool active) {
    if (world_ && rec_) world_->activeChanged(*this, active);
}

void Rigidbody::onDetached() {
    if (world_ && rec_) world_->remove(*this);
    world_ = nullptr;
}

btRigidBody* Rigidbody::bulletBody() const { return rec_ ? rec_->body.get() : nullptr; }

Vec3 Rigidbody::velocity() const { return rec_ ? fromBt(rec_->body->getLinearVelocity()) : Vec3{}; }

void Rigidbody::setVelocity(Vec3 v) {
    if (rec_ && !isKinematic) rec_->body->setLinearVelocity(bt(v));
}

Vec3 Rigidbody::angularVelocity() const { return rec_ ? fromBt(rec_->body->getAngularVelocity()) : Vec3{}; }

void Rigidbody::setAngularVelocity(Vec3 w) {
    if (rec_ && !isKinematic) rec_->body->setAngularVelocity(bt(w));
}

// Computed from the transform, not the Bullet body, so it needs no record.
Vec3 Rigidbody::worldCenterOfMass() const { return transform().transformPoint(centerOfMass); }

Vec3 Rigidbody::pointVelocity(Vec3 p) const {
    if (!rec_) return {};
    const btRigidBody& b = *rec_->body;
    // Bullet wants the offset from the centre of mass in world axes. Spin (0,0,2) at offset
    // (1,0,0) adds (0,2,0) to the linear velocity.
    return fromBt(b.getVelocityInLocalPoint(bt(p) - b.getCenterOfMassPosition()));
}

namespace {
// Whether a body can be pushed at all right now.
btRigidBody* pushable(physics_detail::BodyRec* rec, const Rigidbody& rb) {
    // Either flag alone is enough to refuse the push.
    if (!rec || rb.isKinematic || rec->kinematic) return nullptr;
    return rec->body.get();
}
// Bullet stores the inverse mass, with zero for an immovable body. An inverse of 0.5 gives mass 2,
// so acceleration 3 becomes force 6.
float massOf(const btRigidBody& b) { return b.getInvMass() > 0 ? 1.0f / float(b.getInvMass()) : 0.0f; }
}  // namespace

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    btRigidBody* b = pushable(rec_, *this);
    if (!b) return;
    b->activate(true);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(bt(f)); break;
        case ForceMode::Acceleration: b->applyCentralForce(bt(f * massOf(*b))); break;
        case ForceMode::Impulse: b->applyCentralImpulse(bt(f)); break;
        case ForceMode::VelocityChange:
            // Setting the velocity directly skips the linear factor, so it is applied here to keep
            // locked axes still.
            b->setLinearVelocity(b->getLinearVelocity() + bt(f) * b->getLinearFactor());
            break;
    }
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(transform().rotation() * f, mode); }

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* b = pushable(rec_, *this);
    if (!b) return;
    btVector3 rel = bt(p) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(bt(f), rel); break;
        case ForceMode::Acceleration: b->applyForce(bt(f * massOf(*b)), rel); break;
        case ForceMode::Impulse: b->applyImpulse(bt(f), rel); break;
        // Scaling by mass changes the centre's velocity by f whatever the mass; an off-centre
        // point also adds spin.
        case ForceMode::VelocityChange: b->applyImpulse(bt(f * massOf(*b)), rel); break;
    }
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* b = pushable(rec_, *this);
    if (!b) return;
    switch (mode) {
        case ForceMode::Force: b->applyTorque(bt(t)); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(bt(t)); break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // Whatever the inertia: scale by it.
            btVector3 w = bt(t);
            // Inverting the inverse gives the world inertia, which cancels out when Bullet applies
            // the torque.
            btVector3 scaled = b->getInvInertiaTensorWorld().inverse() * w;
            if (mode == ForceMode::Acceleration) b->applyTorque(scaled);
            else b->applyTorqueImpulse(scaled);
            break;
        }
    }
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(transform().rotation() * t, mode); }

// Only the transform changes here; the world carries it to the body when it next syncs with the
// scene.
void Rigidbody::movePosition(Vec3 p) { transform().setPosition(p); }

void Rigidbody::moveRotation(Quat q) { transform().setRotation(q); }

}  // namespace mivrel
