/*
 * Keeps a Bullet world in line with the scene and runs its steps. Components register here and get
 * a record; sync() then compares each record with its component and moves, reshapes or rebuilds
 * what differs. A step runs sync, the hooks, the wheels, Bullet itself, the write-back of poses
 * and finally the contact events, in that order. Most changes made by scripts therefore wait for
 * the next sync, while removing a component takes effect at once because its record is freed. Ray
 * casts see the world as the last sync or step left it.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <map>

#include "platform/physics/collider.h"
#include "platform/physics/contacts.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

using namespace physics_detail;

namespace physics_detail {
void stepBodyWheels(BodyRec& b, btCollisionWorld& world, float dt);
}

namespace {

// Static pieces added that call for rebuilding the broadphase's tree, and
// the steps Bullet takes to move them into its tree of fixed objects.
constexpr int kRebalanceBatch = 16;
constexpr uint64_t kSettleSteps = 3;

// Unity-like drag (velocity lost per second, proportionally) as Bullet's
// damping for one step of `dt`.
float dampingFor(float drag, float dt) {
    // Bullet multiplies velocity by (1 - damping) to the power dt, so the root taken below makes
    // one step keep exactly this share. Drag 1 at dt 0.02 keeps 0.98, which gives a damping of
    // about 0.636. Drag 60 would keep -0.2; the clamp makes that 0 and the body stops.
    float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

// Bullet reports a child by its place in the compound, which matches this list. A hit without a
// child index (-1) falls back to the first collider, and null means the body has none.
Collider* BodyRec::childCollider(int index) const {
    if (index >= 0 && index < int(children.size())) return children[index]->c;
    return children.empty() ? nullptr : children.front()->c;
}

// -------------------------------------------------------------------- Impl

struct PhysicsWorld::Impl {
    explicit Impl(Scene& s) : scene(s) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static geometry is asleep; its bounds are updated when it moves.
        world.setForceUpdateAllAabbs(false);
    }
    ~Impl() {
        // The records are declared after the world and so are destroyed before it. Their objects
        // have to be out of the world by then, or it would hold pointers to freed memory.
        for (auto& b : bodies)
            if (b->inWorld) world.removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->object) world.removeCollisionObject(c->object.get());
    }

    Scene& scene;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the parts it points at, so that it is destroyed before them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // One counter serves colliders, bodies and wheels, so an id is unique across them and orders
    // them by creation.
    uint64_t nextId = 1;
    uint64_t steps = 0;
    // Kept because a sync may rebuild a body outside a step, and the damping of a body depends on
    // the step length.
    float lastDt = 0.02f;
    // Held by pointer so that a record stays where it is when the vector grows: components,
    // proxies and other records keep its raw address.
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<WheelRec>> wheels;
    struct Hook {
        StepHook* hook;
        int order;
        // Rises with each registration and settles the order of hooks with equal order values.
        uint64_t seq;
    };
    std::vector<Hook> hooks;
    uint64_t hookSeq = 0;
    // Replaced shapes wait here until the end of sync, because the compound of a body not yet
    // rebuilt may still point at them.
    std::vector<std::unique_ptr<btCollisionShape>> deadShapes;
    std::vector<std::unique_ptr<btCompoundShape>> deadCompounds;

    // Who touches whom, step after step: the source of the contact events.
    ContactTracker contacts;

    // Static geometry added one piece after another (a wall round a track,
    // a city's blocks in rows) leaves Bullet's tree of fixed objects deep
    // and lopsided, and every ray cast pays for it: once a batch has settled
    // into that tree, it is built again from the top.
    int staticsAdded = 0;
    // The step count at which the tree is to be rebuilt, 0 when nothing is planned. A batch
    // complete at step 100 gives 103, and another full batch before then moves it further off.
    uint64_t rebalanceAt = 0;
    void rebalanceStatics() {
        if (staticsAdded >= kRebalanceBatch) {
            staticsAdded = 0;
            rebalanceAt = steps + kSettleSteps;
        }
        if (rebalanceAt != 0 && steps >= rebalanceAt) {
            rebalanceAt = 0;
            // Set 1 is the broadphase's tree of fixed objects. Each pass takes out one leaf and
            // inserts it again, so the count grows with the tree: 500 leaves mean 2000 passes.
            broadphase.m_sets[1].optimizeIncremental(4 * broadphase.m_sets[1].m_leaves);
        }
    }

    // ------------------------------------------------------------ placing
    static bool wanted(const ColliderRec& r) { return r.c->enabled && r.active && !r.c->gameObject().destroyed(); }
    static bool wanted(const BodyRec& b) { return b.active && !b.rb->gameObject().destroyed(); }

    // Gives the record of the nearest body at or above the object, or null. Whether that body is
    // switched on is not asked here; syncCollider checks it.
    BodyRec* resolveOwner(Collider& c) {
        Rigidbody* rb = c.gameObject().getComponentInParent<Rigidbody>();
        return rb ? rb->rec_ : nullptr;
    }

    // Carries no scale, since Bullet poses have none: the scale acts on the offset here and is
    // otherwise built into the shape by makeShape.
    static btTransform shapePose(const Collider& c) {
        return bt(c.transform().transformPoint(c.center), c.transform().rotation());
    }
    // Bullet puts a body's origin at its centre of mass, so the object's position is moved by the
    // rotated offset. An unrotated object at (0, 2, 0) with centre (0, -0.5, 0) gives (0, 1.5, 0).
    // writeBack does the reverse.
    static btTransform bodyPose(const BodyRec& b) {
        const Transform& t = b.rb->transform();
        Quat q = t.rotation();
        return bt(t.position() + q * b.rb->centerOfMass, q);
    }
    // A child collider's shape pose in its body's centre-of-mass frame.
    static btTransform childPose(const BodyRec& b, const Collider& c) { return bodyPose(b).inverse() * shapePose(c); }

    // Undoes enterPlace but keeps the shape, which can serve again in the next place. Calling it
    // for a record that has no place does nothing.
    void leavePlace(ColliderRec& r) {
        if (r.place == Place::None) return;
        if (r.object) {
            world.removeCollisionObject(r.object.get());
            r.object.reset();
        }
        if (r.owner) {
            auto& v = r.place == Place::Child ? r.owner->children : r.owner->triggers;
            v.erase(std::remove(v.begin(), v.end(), &r), v.end());
            // The compound still contains this shape until rebuildBody makes a new one.
            if (r.place == Place::Child) r.owner->rebuild = true;
        }
        contacts.forgetCollider(r);
        r.place = Place::None;
        r.owner = nullptr;
        r.childIndex = -1;
    }

    // Expects a record that is in no place and already has the shape for the new one. A child gets
    // no collision object of its own: it joins its body's list, and rebuildBody puts its shape
    // into the compound.
    void enterPlace(ColliderRec& r, Place place, BodyRec* owner) {
        Collider& c = *r.c;
        r.place = place;
        r.owner = place == Place::Static ? nullptr : owner;
        r.proxy.col = &r;
        r.proxy.id = r.id;
        if (place == Place::Child) {
            auto& v = owner->children;
            // Sorted by id, so the order of the compound does not depend on when each collider was
            // switched on or moved in.
            v.insert(std::upper_bound(v.begin(), v.end(), &r, [](auto* x, auto* y) { return x->id < y->id; }), &r);
            owner->rebuild = true;
            return;
        }
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(r.shape.get());
        obj->setWorldTransform(shapePose(c));
        obj->setFriction(c.friction);
        obj->setRestitution(c.bounciness);
        // Contacts and ray casts find their way back from a Bullet object to the collider through
        // this pointer.
        obj->setUserPointer(&r.proxy);
        int group = kGroupStatic, mask = kMaskStatic;
        if (place == Place::Static) {
            r.proxy.kind = ProxyKind::Static;
            obj->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            // Together with the setting in the constructor this keeps Bullet from recomputing the
            // bounds in every step; syncCollider refreshes them when the object moves.
            obj->setActivationState(ISLAND_SLEEPING);
        } else {
            r.proxy.kind = ProxyKind::Trigger;
            int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
            if (owner) {
                // A riding trigger moves with its body, so it is kinematic and stays awake, unlike
                // a trigger that stands still.
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                obj->setActivationState(DISABLE_DEACTIVATION);
                // The trigger usually lies within its own body's shape and would otherwise report
                // that body.
                obj->setIgnoreCollisionCheck(owner->body.get(), true);
                group = kGroupBodyTrigger;
                mask = kMaskBodyTrigger;
                auto& v = owner->triggers;
                v.insert(std::upper_bound(v.begin(), v.end(), &r, [](auto* x, auto* y) { return x->id < y->id; }), &r);
            } else {
                flags |= btCollisionObject::CF_STATIC_OBJECT;
                obj->setActivationState(ISLAND_SLEEPING);
                group = kGroupStaticTrigger;
                mask = kMaskStaticTrigger;
            }
            obj->setCollisionFlags(flags);
        }
        world.addCollisionObject(obj.get(), group, mask);
        r.object = std::move(obj);
        // Counts static geometry and static triggers alike, since both end up in the tree of fixed
        // objects.
        if (!owner) ++staticsAdded;
    }

    void removeBodyFromWorld(BodyRec& b) {
        if (!b.inWorld) return;
        world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    // Applies all settings in one go with the body out of the world, then adds it again. The
    // btRigidBody itself is kept, so a dynamic body goes on with the velocity it had.
    void rebuildBody(BodyRec& b) {
        removeBodyFromWorld(b);
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Set aside, not freed, because the body points at it until it gets its new shape below.
        if (b.compound) deadCompounds.push_back(std::move(b.compound));
        b.compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        float friction = 0, restitution = 0;
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& ch = *b.children[i];
            ch.childIndex = int(i);
            b.compound->addChildShape(childPose(b, *ch.c), ch.shape.get());
            // The body has one friction and one bounciness for all its parts: the average and the
            // largest value. Frictions 0.6 and 0.2 give 0.4, and bouncinesses 0 and 0.5 give 0.5.
            friction += ch.c->friction;
            restitution = std::max(restitution, ch.c->bounciness);
        }
        const bool empty = b.children.empty();
        // A body without colliders still needs a shape and an inertia. The placeholder sphere
        // provides them, and the collision mask of 0 further down keeps it from touching anything.
        btCollisionShape* shape = empty ? static_cast<btCollisionShape*>(b.placeholder.get()) : b.compound.get();
        body.setCollisionShape(shape);
        body.setFriction(empty ? 0.5f : friction / float(b.children.size()));
        body.setRestitution(restitution);

        // Copies of the settings just applied; paramsChanged compares the component with them to
        // decide on the next rebuild.
        b.mass = rb.mass;
        b.kinematic = rb.isKinematic;
        b.com = rb.centerOfMass;
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.gravity = rb.useGravity;
        // One bit for each lock, so that a single comparison covers all six: position y and
        // rotation x give 2 + 8 = 10.
        b.freeze = (rb.freezePositionX << 0) | (rb.freezePositionY << 1) | (rb.freezePositionZ << 2) |
                   (rb.freezeRotationX << 3) | (rb.freezeRotationY << 4) | (rb.freezeRotationZ << 5);

        int flags =
            body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) {
            body.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        } else {
            // A mass of zero would mean an immovable body to Bullet, hence the small floor.
            float m = std::max(rb.mass, 1e-4f);
            btVector3 inertia(0, 0, 0);
            shape->calculateLocalInertia(m, inertia);
            body.setMassProps(m, inertia);
        }
        // Has to follow setMassProps, which marks a body of mass 0 as static. The flags were read
        // before that call, so a kinematic body ends up kinematic only.
        body.setCollisionFlags(flags);
        body.updateInertiaTensor();
        body.setDamping(dampingFor(rb.drag, lastDt), dampingFor(rb.angularDrag, lastDt));
        body.setLinearFactor(
            btVector3(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1, rb.freezePositionZ ? 0 : 1));
        body.setAngularFactor(
            btVector3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1, rb.freezeRotationZ ? 0 : 1));
        // Keeps addRigidBody and the world's own setGravity from giving this body gravity, which
        // is decided per body after it has been added.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setActivationState(DISABLE_DEACTIVATION);
        btTransform pose = bodyPose(b);
        body.setWorldTransform(pose);
        // Bullet works out a kinematic body's velocity from the way between this pose and the
        // current one. Making them equal places the body without any motion.
        body.setInterpolationWorldTransform(pose);
        if (b.kinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        world.addRigidBody(&body, kGroupBody, empty ? 0 : kMaskBody);
        body.setGravity(b.gravity && !b.kinematic ? world.getGravity() : btVector3(0, 0, 0));
        b.inWorld = true;
        b.rebuild = false;
        // Marks the current placement as applied, so that the next sync does not take it for a
        // move made by a script.
        b.poseVersion = rb.transform().poseVersion();
    }

    bool paramsChanged(const BodyRec& b) const {
        const Rigidbody& rb = *b.rb;
        unsigned freeze = (rb.freezePositionX << 0) | (rb.freezePositionY << 1) | (rb.freezePositionZ << 2) |
                          (rb.freezeRotationX << 3) | (rb.freezeRotationY << 4) | (rb.freezeRotationZ << 5);
        return rb.mass != b.mass || rb.isKinematic != b.kinematic || !(rb.centerOfMass == b.com) || rb.drag != b.drag ||
               rb.angularDrag != b.angularDrag || rb.useGravity != b.gravity || freeze != b.freeze;
    }

    // ------------------------------------------------------------- sync
    // Brings the Bullet world up to date with the scene: what was switched
    // on or off, reshaped, reparented or placed by a script since the last step.
    void sync() {
        checkBodies();
        std::vector<BodyRec*> childMoved;
        // Has to come before syncBodies: it fills the lists of children and marks the bodies to
        // rebuild, which syncBodies then acts on.
        syncColliders(childMoved);
        syncBodies(childMoved);
        followRidingTriggers();
        syncWheels();
        // Only now, since the rebuilds in syncBodies were the last to need the old shapes and
        // compounds.
        deadShapes.clear();
        deadCompounds.clear();
    }

    // Bodies switched off leave the world; changed settings call for a rebuild.
    void checkBodies() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!wanted(b)) {
                if (b.inWorld) {
                    removeBodyFromWorld(b);
                    // Drops the body's stored pairs, so no exit events follow when it is switched
                    // off.
                    contacts.forgetBody(b);
                }
                continue;
            }
            // Only marked here. The rebuild in syncBodies then covers changed settings and changed
            // colliders together.
            if (paramsChanged(b)) b.rebuild = true;
        }
    }

    // Each collider in its place (static, trigger or part of a body) with its
    // shape; the bodies whose parts moved are listed in `childMoved`.
    void syncColliders(std::vector<BodyRec*>& childMoved) {
        // A city has thousands of colliders, nearly all standing still, and
        // each step looks at every one: their records, components and
        // objects are asked for a few colliders ahead, so the walk does not
        // wait on memory for each in turn.
        const size_t n = colliders.size();
        for (size_t i = 0; i < n; ++i) {
            // Three stages, each following a pointer that the one before has brought in: the
            // record eight ahead, its component four ahead, that component's object two ahead.
            if (i + 8 < n) __builtin_prefetch(colliders[i + 8].get());
            if (i + 4 < n) __builtin_prefetch(colliders[i + 4]->c);
            if (i + 2 < n) __builtin_prefetch(&colliders[i + 2]->c->gameObject());
            syncCollider(*colliders[i], childMoved);
        }
    }

    void syncCollider(ColliderRec& r, std::vector<BodyRec*>& childMoved) {
        Collider& c = *r.c;
        const bool want = wanted(r);
        // A collider that is switched off keeps its old version, so a move made meanwhile is
        // noticed when it comes back.
        const uint64_t pv = want ? c.transform().poseVersion() : r.poseVersion;
        const bool moved = pv != r.poseVersion;
        // Nearly every collider of a scene stands still and unchanged:
        // leave it at that as cheaply as possible.
        if (want && !moved && !r.ownerDirty && r.place != Place::None && c.isTrigger == (r.place == Place::Trigger) &&
            c.shapeKey() == r.shapeKey)
            return;
        // The search up the hierarchy is costly enough to remember its result, so it runs only for
        // a collider that moved or was marked.
        if (want && (moved || r.ownerDirty)) {
            r.resolvedOwner = resolveOwner(c);
            r.ownerDirty = false;
        }
        // A body that is switched off or destroyed counts as no owner.
        BodyRec* owner = want && r.resolvedOwner && wanted(*r.resolvedOwner) ? r.resolvedOwner : nullptr;
        // isTrigger is asked before the owner, so a trigger below a body rides along and never
        // becomes part of the compound.
        Place place = !want ? Place::None : c.isTrigger ? Place::Trigger : owner ? Place::Child : Place::Static;
        if (place == Place::None && r.place == Place::None) return;

        Vec3 ls = c.transform().lossyScale();
        // A mirrored object has a negative scale, but shapes take sizes: -2 becomes 2.
        Vec3 scale{std::fabs(ls.x), std::fabs(ls.y), std::fabs(ls.z)};
        const bool dyn = place == Place::Child;
        const uint64_t key = place == Place::None ? r.shapeKey : c.shapeKey();
        // A change of scale, of the shape's own fields or between static and moving use calls for
        // a new shape. A mesh, for one, is a hull only in the last case.
        const bool reshape = place != Place::None &&
                             (!r.shape || key != r.shapeKey || !(scale == r.shapeScale) || dyn != r.shapeDynamic);
        const BodyRec* curOwner = r.place == Place::Static ? nullptr : r.owner;
        const BodyRec* newOwner = place == Place::Static ? nullptr : owner;
        if (place != r.place || curOwner != newOwner || reshape) {
            // First out of the old place, while the shape is still the one that Bullet knows, then
            // the new shape, then into the new place.
            leavePlace(r);
            if (reshape) {
                if (r.shape) deadShapes.push_back(std::move(r.shape));
                r.shape = c.makeShape(scale, dyn);
                r.shapeKey = key;
                r.shapeScale = scale;
                r.shapeDynamic = dyn;
            }
            if (place != Place::None) enterPlace(r, place, owner);
        } else if (moved) {
            // The place and the shape are the same, so moving the part inside its compound is
            // enough and the body needs no rebuild.
            if (r.place == Place::Child) childMoved.push_back(r.owner);
            else if (r.object && !r.owner) {
                // Static objects are asleep and get no new bounds from Bullet, so without the
                // second call rays and bodies would still look for this one at its old spot.
                r.object->setWorldTransform(shapePose(c));
                world.updateSingleAabb(r.object.get());
            }
        }
        r.poseVersion = pv;
    }

    // Bodies rebuilt, teleported where a script placed them, and their
    // compounds brought up to date where a part moved.
    void syncBodies(const std::vector<BodyRec*>& childMoved) {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            if (!wanted(b)) continue;
            if (b.rebuild || !b.inWorld) {
                rebuildBody(b);
                continue;
            }
            const uint64_t pv = b.rb->transform().poseVersion();
            // The scene object was placed by something other than the last sync, so its pose goes
            // to Bullet. Velocities are left as they are.
            if (pv != b.poseVersion) {
                btTransform pose = bodyPose(b);
                b.body->setWorldTransform(pose);
                // Left out for a kinematic body on purpose: the difference between the two poses
                // becomes its velocity in the next step, which lets it push and carry other
                // bodies.
                if (!b.kinematic) b.body->setInterpolationWorldTransform(pose);
                world.updateSingleAabb(b.body.get());
                b.poseVersion = pv;
            }
            if (std::find(childMoved.begin(), childMoved.end(), &b) != childMoved.end()) {
                // All parts are placed again, not just the one that moved. The false puts off the
                // bounds, which are then computed once for the whole compound.
                for (ColliderRec* ch : b.children)
                    b.compound->updateChildTransform(ch->childIndex, childPose(b, *ch->c), false);
                b.compound->recalculateLocalAabb();
                world.updateSingleAabb(b.body.get());
            }
        }
    }

    // Triggers riding on bodies follow them.
    void followRidingTriggers() {
        // Done in every sync without asking whether the trigger moved, since syncCollider leaves
        // riding triggers to this pass.
        for (auto& rp : colliders) {
            ColliderRec& r = *rp;
            if (r.place != Place::Trigger || !r.owner) continue;
            r.object->setWorldTransform(shapePose(*r.c));
            world.updateSingleAabb(r.object.get());
        }
    }

    // Each wheel with the body it hangs on.
    void syncWheels() {
        for (auto& wp : wheels) {
            WheelRec& w = *wp;
            const bool want = w.active && !w.w->gameObject().destroyed();
            BodyRec* owner = nullptr;
            if (want) {
                uint64_t pv = w.w->transform().poseVersion();
                // A wheel that is switched off loses its owner below, so activeChanged marks it,
                // and the search runs again when it comes back even if it has not moved.
                if (w.ownerDirty || pv != w.poseVersion) {
                    Rigidbody* rb = w.w->gameObject().getComponentInParent<Rigidbody>();
                    w.poseVersion = pv;
                    w.ownerDirty = false;
                    owner = rb ? rb->rec_ : nullptr;
                } else {
                    owner = w.owner;
                }
            }
            if (owner != w.owner) setWheelOwner(w, owner);
        }
    }

    // Takes the wheel out of the old body's list and puts it into the new one in id order. A null
    // owner only detaches it.
    void setWheelOwner(WheelRec& w, BodyRec* owner) {
        if (w.owner) {
            auto& v = w.owner->wheels;
            v.erase(std::remove(v.begin(), v.end(), &w), v.end());
        }
        w.owner = owner;
        if (owner) {
            auto& v = owner->wheels;
            v.insert(std::upper_bound(v.begin(), v.end(), &w, [](auto* x, auto* y) { return x->id < y->id; }), &w);
        }
    }

    // ------------------------------------------------------- after step
    void writeBack() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            // Kinematic bodies are driven by the scene, so there is no result to copy back.
            if (!b.inWorld || b.kinematic) continue;
            Transform& t = b.rb->transform();
            // A script (or a step hook) placed the body since the sync: that
            // placement wins and is applied before the next step.
            if (t.poseVersion() != b.poseVersion) continue;
            const btTransform& tr = b.body->getWorldTransform();
            Quat q = fromBt(tr.getRotation());
            // Takes the centre of mass offset out again: a Bullet origin of (0, 1.5, 0) with
            // centre (0, -0.5, 0) and no rotation puts the object at (0, 2, 0).
            t.setWorldPoseFromSimulation(fromBt(tr.getOrigin()) - q * b.com, q);
        }
    }

    void step(float dt) {
        lastDt = dt;
        sync();
        // A hook may add or remove hooks while it runs. The copy keeps the loop intact, the check
        // against the live list skips those removed meanwhile, and those added wait for the next
        // step.
        std::vector<Hook> run = hooks;
        for (const Hook& h : run)
            if (std::any_of(hooks.begin(), hooks.end(), [&](const Hook& x) { return x.hook == h.hook; }))
                h.hook->beforePhysicsStep(dt);
        // After the hooks, so that what they did to a body or wheel counts in this step.
        for (auto& bp : bodies)
            if (bp->inWorld && !bp->kinematic && !bp->wheels.empty()) stepBodyWheels(*bp, world, dt);
        for (auto& bp : bodies)
            if (bp->inWorld) {
                // Taken after hooks and wheels but before the solver changes anything, so that the
                // contact events can tell the speed of the impact.
                bp->preLinear = bp->body->getLinearVelocity();
                bp->preAngular = bp->body->getAngularVelocity();
                bp->preCenter = bp->body->getCenterOfMassPosition();
            }
        // With 0 substeps Bullet advances by exactly dt, without its own time accumulator or
        // interpolation.
        world.stepSimulation(dt, 0, dt);
        ++steps;
        rebalanceStatics();
        // Before the contact events, so that scripts called from them find the objects at their
        // new poses.
        writeBack();
        contacts.afterStep(dispatcher);
    }
};

// -------------------------------------------------------------- PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

PhysicsWorld::~PhysicsWorld() {
    // Components outliving the world (they should not) must not call back.
    for (auto& c : impl_->colliders) {
        // With the record pointer cleared, a later remove() for this component returns at once.
        c->c->rec_ = nullptr;
        c->c->world_ = nullptr;
    }
    for (auto& b : impl_->bodies) {
        b->rb->rec_ = nullptr;
        b->rb->world_ = nullptr;
    }
    for (auto& w : impl_->wheels) {
        w->w->rec_ = nullptr;
        w->w->world_ = nullptr;
    }
}

void PhysicsWorld::fixedStep(float dt) { impl_->step(dt); }

Vec3 PhysicsWorld::gravity() const { return fromBt(impl_->world.getGravity()); }

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->world.setGravity(bt(g));
    // The bodies opted out of world gravity, so each one has to be told. Those outside the world
    // get the new value when they are rebuilt.
    for (auto& b : impl_->bodies)
        if (b->inWorld && b->gravity && !b->kinematic) b->body->setGravity(bt(g));
}

// Lets ray casts see changes made by scripts without advancing time.
void PhysicsWorld::syncWithScene() { impl_->sync(); }

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }

int PhysicsWorld::bodyCount() const {
    return int(std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](auto& b) { return b->inWorld; }));
}
int PhysicsWorld::staticCount() const {
    return int(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                             [](auto& c) { return c->place == Place::Static; }));
}
int PhysicsWorld::triggerCount() const {
    return int(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                             [](auto& c) { return c->place == Place::Trigger; }));
}

btDiscreteDynamicsWorld& PhysicsWorld::bulletWorld() { return impl_->world; }

void PhysicsWorld::addStepHook(StepHook* hook, int order) {
    // Registering a hook again moves it, so it never runs twice in a step. It gets a new sequence
    // number and goes behind others of the same order.
    removeStepHook(hook);
    Impl::Hook h{hook, order, impl_->hookSeq++};
    auto& v = impl_->hooks;
    v.insert(std::upper_bound(v.begin(), v.end(), h,
                              [](const Impl::Hook& a, const Impl::Hook& b) {
                                  return a.order != b.order ? a.order < b.order : a.seq < b.seq;
                              }),
             h);
}

void PhysicsWorld::removeStepHook(StepHook* hook) {
    auto& v = impl_->hooks;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const Impl::Hook& h) { return h.hook == hook; }), v.end());
}

void PhysicsWorld::collectStaticTriangles(std::vector<Vec3>& verts, std::vector<int>& tris) {
    // Changes made since the last step are included. Triggers and the parts of bodies, kinematic
    // ones too, are left out.
    impl_->sync();
    for (auto& c : impl_->colliders)
        if (c->place == Place::Static) c->c->appendWorldTriangles(verts, tris);
}

namespace {
// Closest hit, honouring layers and triggers; a compound's child is found
// from the hit's shape index.
struct FilteredRay : btCollisionWorld::ClosestRayResultCallback {
    FilteredRay(const btVector3& from, const btVector3& to, uint32_t mask, bool triggers, const btCollisionObject* skip)
        : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers), skip(skip) {}
    uint32_t mask;
    bool triggers;
    const btCollisionObject* skip;
    Collider* hitCollider = nullptr;

    // Does more than filter: boxes and spheres are cast right here and their hit is recorded, and
    // the false returned then keeps Bullet from casting them again. The base class declares this
    // method const, hence the cast below.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == skip) return false;
        auto* p = static_cast<const Proxy*>(obj->getUserPointer());
        if (!p) return false;
        if (p->kind == ProxyKind::Trigger && !triggers) return false;
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        auto layerOk = [&](int child) {
            Collider* c = p->kind == ProxyKind::Body ? p->body->childCollider(child) : p->col->c;
            // The & 31 keeps the shift in range; layer 3 tests bit value 8.
            return c && (mask & (1u << (c->layer & 31)));
        };
        ExactRayHit r = exactRay(*obj, m_rayFromWorld, m_rayToWorld, layerOk);
        // Another kind of shape: Bullet casts it and reports through addSingleResult.
        if (!r.handled) return true;
        // Both ways of casting share this fraction, so the nearest hit wins in whatever order the
        // objects come.
        if (r.hit && r.fraction < m_closestHitFraction) {
            auto* me = const_cast<FilteredRay*>(this);
            me->m_closestHitFraction = r.fraction;
            me->m_collisionObject = obj;
            me->m_hitNormalWorld = r.normal;
            me->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, r.fraction);
            me->hitCollider = p->kind == ProxyKind::Body ? p->body->childCollider(r.child) : p->col->c;
        }
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        auto* p = static_cast<const Proxy*>(r.m_collisionObject->getUserPointer());
        // For a compound this index is the number of the child. For a static mesh it is a
        // triangle, which does no harm because only a body's hit uses it.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = p->kind == ProxyKind::Body ? p->body->childCollider(child) : p->col->c;
        // Returning the fraction unchanged discards the hit, and the ray goes on to whatever lies
        // behind it.
        if (!c || !(mask & (1u << (c->layer & 31)))) return m_closestHitFraction;
        hitCollider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};
}  // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit, uint32_t layerMask,
                           QueryTriggers triggers) const {
    Vec3 d = direction.normalized();
    // Written as a negation so that a distance that is not a number is turned away too. On every
    // false return hit is left untouched.
    if (d.sqrLength() == 0 || !(maxDistance > 0)) return false;
    // Callers may pass infinity, which would give an end point that cannot be calculated with.
    maxDistance = std::min(maxDistance, 1.0e6f);
    btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
    FilteredRay cb(from, to, layerMask, triggers == QueryTriggers::Collide, nullptr);
    impl_->world.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hitCollider) return false;
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld.normalized());
    // The ray ran over the capped distance, so the fraction is taken of that: 0.25 of 100 is 25.
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    hit.collider = cb.hitCollider;
    hit.rigidbody = hit.collider->attachedRigidbody();
    return true;
}

// ------------------------------------------------------- component plumbing

void PhysicsWorld::add(Collider& c) {
    // Only makes the record. The shape and the place in the world come with the next sync.
    auto r = std::make_unique<ColliderRec>();
    r->c = &c;
    r->id = impl_->nextId++;
    r->active = c.gameObject().activeInHierarchy();
    c.rec_ = r.get();
    impl_->colliders.push_back(std::move(r));
}

void PhysicsWorld::remove(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    if (r->place == Place::Child && r->owner) {
        // The compound still points at this shape: take the body out now and
        // rebuild it before the next step.
        impl_->removeBodyFromWorld(*r->owner);
        r->owner->rebuild = true;
    }
    // Clears the lists and contact pairs that point at the record, which is freed at the end.
    impl_->leavePlace(*r);
    c.rec_ = nullptr;
    auto& v = impl_->colliders;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == r; }), v.end());
}

void PhysicsWorld::activeChanged(Collider& c, bool active) {
    if (c.rec_) {
        c.rec_->active = active;
        // The owner is looked up afresh as well, since the hierarchy may have changed while the
        // collider was off.
        c.rec_->ownerDirty = true;
    }
}

void PhysicsWorld::add(Rigidbody& b) {
    auto r = std::make_unique<BodyRec>();
    r->rb = &b;
    r->id = impl_->nextId++;
    r->active = b.gameObject().activeInHierarchy();
    r->placeholder = std::make_unique<btSphereShape>(0.1f);
    // No motion state is given: poses are set on the body by sync and read from it by writeBack.
    btRigidBody::btRigidBodyConstructionInfo info(std::max(b.mass, 1e-4f), nullptr, r->placeholder.get());
    r->body = std::make_unique<btRigidBody>(info);
    r->proxy.kind = ProxyKind::Body;
    r->proxy.body = r.get();
    r->proxy.id = r->id;
    r->body->setUserPointer(&r->proxy);
    b.rec_ = r.get();
    impl_->bodies.push_back(std::move(r));
    // Colliders and wheels already below this object now belong to it.
    for (Collider* c : b.gameObject().getComponentsInChildren<Collider>(true))
        if (c->rec_) c->rec_->ownerDirty = true;
    for (Wheel* w : b.gameObject().getComponentsInChildren<Wheel>(true))
        if (w->rec_) w->rec_->ownerDirty = true;
}

void PhysicsWorld::remove(Rigidbody& b) {
    BodyRec* r = b.rec_;
    if (!r) return;
    impl_->removeBodyFromWorld(*r);
    impl_->contacts.forgetBody(*r);
    // Walks a copy, because leavePlace erases from the list itself.
    for (ColliderRec* ch : std::vector<ColliderRec*>(r->children)) impl_->leavePlace(*ch);
    for (ColliderRec* tr : std::vector<ColliderRec*>(r->triggers)) impl_->leavePlace(*tr);
    // Colliders that are switched off are in neither list but may still remember this body, and
    // that pointer would outlive it.
    for (auto& c : impl_->colliders)
        if (c->resolvedOwner == r) {
            c->resolvedOwner = nullptr;
            c->ownerDirty = true;
        }
    for (WheelRec* w : std::vector<WheelRec*>(r->wheels)) {
        impl_->setWheelOwner(*w, nullptr);
        // The next sync looks for another body further up.
        w->ownerDirty = true;
    }
    b.rec_ = nullptr;
    auto& v = impl_->bodies;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == r; }), v.end());
}

void PhysicsWorld::activeChanged(Rigidbody& b, bool active) {
    if (b.rec_) b.rec_->active = active;
}

void PhysicsWorld::add(Wheel& w) {
    auto r = std::make_unique<WheelRec>();
    r->w = &w;
    r->id = impl_->nextId++;
    r->active = w.gameObject().activeInHierarchy();
    w.rec_ = r.get();
    impl_->wheels.push_back(std::move(r));
}

void PhysicsWorld::remove(Wheel& w) {
    WheelRec* r = w.rec_;
    if (!r) return;
    // Takes the wheel out of its body's list before the record is freed.
    impl_->setWheelOwner(*r, nullptr);
    w.rec_ = nullptr;
    auto& v = impl_->wheels;
    v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == r; }), v.end());
}

void PhysicsWorld::activeChanged(Wheel& w, bool active) {
    if (w.rec_) {
        w.rec_->active = active;
        w.rec_->ownerDirty = true;
    }
}

}  // namespace mivrel
