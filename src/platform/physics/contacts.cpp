/*
 * Turns the contact manifolds Bullet leaves after a step into trigger and collision callbacks on
 * scripts. The manifolds are gathered into two maps keyed by the ids of the two sides, and
 * comparing these with the maps kept from the step before tells what began, went on or ended. The
 * new maps replace the old ones before the first callback, since a callback may take a collider or
 * body out of the world and so edit them. Trigger events go out before collision events.
 */
#include "platform/physics/contacts.h"

#include <algorithm>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"

namespace mivrel::physics_detail {

namespace {

// Contacts closer than this count as touching (as a contact offset would).
constexpr float kTouchDistance = 0.01f;

enum class Phase { Enter, Stay, Exit };

// The child index counts only for a body. An index outside its list, such as -1, gives the body's
// first collider, and a body without colliders gives null.
Collider* proxyCollider(const Proxy& p, int child) {
    if (p.kind == ProxyKind::Body) return p.body->childCollider(child);
    return p.col ? p.col->c : nullptr;
}

// Follows the same fallback as proxyCollider, so id and pointer name the same collider. Ids start
// at 1, which leaves 0 for no collider.
uint64_t proxyColliderId(const Proxy& p, int child) {
    if (p.kind == ProxyKind::Body) {
        if (child >= 0 && child < int(p.body->children.size())) return p.body->children[child]->id;
        return p.body->children.empty() ? 0 : p.body->children.front()->id;
    }
    return p.col ? p.col->id : 0;
}

Rigidbody* proxyBody(const Proxy& p) {
    if (p.kind == ProxyKind::Body) return p.body->rb;
    if (p.kind == ProxyKind::Trigger && p.col && p.col->owner) return p.col->owner->rb;
    return nullptr;
}

bool live(const GameObject& g) { return !g.destroyed() && g.activeInHierarchy(); }

// Calls `fn` on every awoken script of the object, while it stays alive.
template <class Fn>
void toScripts(GameObject& g, Fn fn) {
    if (!live(g)) return;
    // Listed before the first call, because a callback may add components and upset a walk over
    // the object's own list.
    std::vector<Behaviour*> scripts;
    for (auto& c : g.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) scripts.push_back(b);
    for (Behaviour* b : scripts) {
        // Asked again for each script: once a callback destroys or switches off the object, the
        // scripts after it hear nothing.
        if (!live(g)) return;
        if (b->awoken()) fn(*b);
    }
}

// A body's velocity at a point as it moved into the step (before the
// contact was resolved).
btVector3 velocityAt(const Proxy& p, const btVector3& point) {
    if (p.kind != ProxyKind::Body) return btVector3(0, 0, 0);
    const BodyRec& b = *p.body;
    // Linear velocity plus spin times arm: a spin of (0, 2, 0) at an arm of (1, 0, 0) adds (0, 0,
    // -2).
    return b.preLinear + b.preAngular.cross(point - b.preCenter);
}

void collectContacts(btCollisionDispatcher& dispatcher, std::map<PairKey, TriggerInfo>& trig,
                     std::map<PairKey, CollisionInfo>& coll) {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        auto* p0 = static_cast<Proxy*>(m->getBody0()->getUserPointer());
        auto* p1 = static_cast<Proxy*>(m->getBody1()->getUserPointer());
        if (!p0 || !p1) continue;
        const bool t0 = p0->kind == ProxyKind::Trigger, t1 = p1->kind == ProxyKind::Trigger;
        if (t0 && t1) continue;
        if (t0 || t1) {
            Proxy* t = t0 ? p0 : p1;
            Proxy* o = t0 ? p1 : p0;
            if (o->kind != ProxyKind::Body) continue;
            // Of the body's colliders that overlap the trigger, the one with the lowest id is
            // reported, whatever the order of the points: with ids 7 and 4 inside, it is 4.
            uint64_t bestId = ~0ull;
            int bestChild = -1;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                // A positive distance is a gap. Triggers ask for real overlap, without the
                // tolerance that solid contacts get.
                if (pt.getDistance() > 0) continue;
                int child = t0 ? pt.m_index1 : pt.m_index0;
                uint64_t id = proxyColliderId(*o, child);
                if (id < bestId) {
                    bestId = id;
                    bestChild = child;
                }
            }
            if (bestId == ~0ull) continue;
            // The trigger stands first whatever the ids, unlike the solid pairs below: trigger 9
            // and body 3 give {9, 3}.
            PairKey key{t->id, o->id};
            auto [it, fresh] = trig.try_emplace(key);
            if (fresh || bestId < it->second.otherColliderId) {
                it->second.trig = t->col;
                it->second.other = o;
                it->second.otherCollider = proxyCollider(*o, bestChild);
                it->second.otherColliderId = bestId;
            }
            continue;
        }
        const bool dyn0 = p0->kind == ProxyKind::Body && !p0->body->kinematic;
        const bool dyn1 = p1->kind == ProxyKind::Body && !p1->body->kinematic;
        // Without a dynamic body on either side, as with a kinematic body against static geometry,
        // there is no event.
        if (!dyn0 && !dyn1) continue;
        // The record created first becomes side A, so a pair keeps its key however Bullet orders
        // its two objects: ids 12 and 5 give {5, 12}.
        const bool swap = p0->id > p1->id;
        Proxy* a = swap ? p1 : p0;
        Proxy* b = swap ? p0 : p1;
        CollisionInfo* info = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            // The entry is made at the first point near enough, so a manifold of distant points
            // leaves no pair behind. A further manifold of the same pair finds the entry and adds
            // to its contacts.
            if (!info) {
                auto [it, fresh] = coll.try_emplace(PairKey{a->id, b->id});
                info = &it->second;
                info->a = a;
                info->b = b;
            }
            RawContact rc;
            rc.distance = pt.getDistance();
            if (!swap) {
                rc.pointA = pt.m_positionWorldOnA;
                rc.pointB = pt.m_positionWorldOnB;
                rc.normalOnB = pt.m_normalWorldOnB;
                rc.childA = pt.m_index0;
                rc.childB = pt.m_index1;
            } else {
                rc.pointA = pt.m_positionWorldOnB;
                rc.pointB = pt.m_positionWorldOnA;
                // With the sides exchanged the normal is turned round too, so that it still runs
                // from B towards A.
                rc.normalOnB = -pt.m_normalWorldOnB;
                rc.childA = pt.m_index1;
                rc.childB = pt.m_index0;
            }
            if (info->contacts.empty()) {
                info->repA = proxyCollider(*a, rc.childA);
                info->repB = proxyCollider(*b, rc.childB);
            }
            info->contacts.push_back(rc);
        }
    }
}

// One side's view of a collision.
Collision viewOf(const CollisionInfo& ci, bool sideA, bool withContacts) {
    const Proxy& me = sideA ? *ci.a : *ci.b;
    const Proxy& other = sideA ? *ci.b : *ci.a;
    Collision c;
    c.collider = sideA ? ci.repB : ci.repA;
    c.rigidbody = proxyBody(other);
    c.gameObject = c.rigidbody ? &c.rigidbody->gameObject() : c.collider ? &c.collider->gameObject() : nullptr;
    if (!withContacts) return c;
    for (const RawContact& rc : ci.contacts) {
        ContactPoint p;
        p.point = fromBt((rc.pointA + rc.pointB) * 0.5f);
        p.normal = fromBt(sideA ? rc.normalOnB : -rc.normalOnB);
        p.separation = rc.distance;
        p.thisCollider = proxyCollider(me, sideA ? rc.childA : rc.childB);
        p.otherCollider = proxyCollider(other, sideA ? rc.childB : rc.childA);
        c.contacts.push_back(p);
    }
    if (!ci.contacts.empty()) {
        const RawContact& rc = ci.contacts.front();
        btVector3 at = (rc.pointA + rc.pointB) * 0.5f;
        // Uses the motion saved before the solver ran, as the contact has already changed the
        // velocities by now. A ball falling at 5 onto static ground gets (0, -5, 0), and the
        // ground's side gets (0, 5, 0).
        btVector3 rel = velocityAt(me, at) - velocityAt(other, at);
        c.relativeVelocity = fromBt(rel);
    }
    return c;
}

void sendTrigger(Phase ph, GameObject& to, Collider& other) {
    toScripts(to, [&](Behaviour& s) {
        if (ph == Phase::Enter) s.onTriggerEnter(other);
        else if (ph == Phase::Stay) s.onTriggerStay(other);
        else s.onTriggerExit(other);
    });
}

// Up to four objects hear of the pair, in this order: the trigger's object, the body it rides on,
// the other collider's object and that collider's body. A body on the same object as its collider
// is skipped, or its scripts would be called twice.
void dispatchTrigger(Phase ph, const TriggerInfo& t) {
    Collider& trig = *t.trig->c;
    if (!t.otherCollider) return;
    Collider& other = *t.otherCollider;
    // Checked before each send, because the callbacks of the one before may have destroyed either
    // object.
    auto alive = [&] { return !trig.gameObject().destroyed() && !other.gameObject().destroyed(); };
    GameObject* trigBody = t.trig->owner ? &t.trig->owner->rb->gameObject() : nullptr;
    GameObject* otherBody = proxyBody(*t.other) ? &proxyBody(*t.other)->gameObject() : nullptr;
    if (alive()) sendTrigger(ph, trig.gameObject(), other);
    if (trigBody && trigBody != &trig.gameObject() && alive()) sendTrigger(ph, *trigBody, other);
    if (alive()) sendTrigger(ph, other.gameObject(), trig);
    if (otherBody && otherBody != &other.gameObject() && alive()) sendTrigger(ph, *otherBody, trig);
}

void sendCollision(Phase ph, GameObject& to, const Collision& c) {
    toScripts(to, [&](Behaviour& s) {
        if (ph == Phase::Enter) s.onCollisionEnter(c);
        else if (ph == Phase::Stay) s.onCollisionStay(c);
        else s.onCollisionExit(c);
    });
}

void dispatchCollision(Phase ph, const CollisionInfo& ci) {
    auto alive = [&] {
        return ci.repA && ci.repB && !ci.repA->gameObject().destroyed() && !ci.repB->gameObject().destroyed();
    };
    for (int side = 0; side < 2; ++side) {
        if (!alive()) return;
        const bool sideA = side == 0;
        const Proxy& me = sideA ? *ci.a : *ci.b;
        Collision c = viewOf(ci, sideA, ph != Phase::Exit);
        // Each object is listed once: the body's first, then those of the colliders touched. On
        // exit the view holds no contacts, so only the body and the collider of the first contact
        // remain.
        std::vector<GameObject*> receivers;
        if (Rigidbody* rb = proxyBody(me)) receivers.push_back(&rb->gameObject());
        auto addCollider = [&](Collider* col) {
            if (col && std::find(receivers.begin(), receivers.end(), &col->gameObject()) == receivers.end())
                receivers.push_back(&col->gameObject());
        };
        addCollider(sideA ? ci.repA : ci.repB);
        for (const ContactPoint& p : c.contacts) addCollider(p.thisCollider);
        for (GameObject* g : receivers) {
            if (!alive()) return;
            sendCollision(ph, *g, c);
        }
    }
}

}  // namespace

void ContactTracker::afterStep(btCollisionDispatcher& dispatcher) {
    std::map<PairKey, TriggerInfo> trig;
    std::map<PairKey, CollisionInfo> coll;
    collectContacts(dispatcher, trig, coll);

    // Three passes put all enters before all stays and all exits last. Within a pass the map runs
    // by key, so events follow creation order of the first side, then of the second.
    std::vector<std::pair<Phase, TriggerInfo>> tEvents;
    for (auto& [k, t] : trig)
        if (!triggerPairs_.count(k)) tEvents.emplace_back(Phase::Enter, t);
    for (auto& [k, t] : trig)
        if (triggerPairs_.count(k)) tEvents.emplace_back(Phase::Stay, t);
    for (auto& [k, t] : triggerPairs_)
        if (!trig.count(k)) tEvents.emplace_back(Phase::Exit, t);

    std::vector<std::pair<Phase, CollisionInfo>> cEvents;
    for (auto& [k, c] : coll)
        if (!collisionPairs_.count(k)) cEvents.emplace_back(Phase::Enter, c);
    for (auto& [k, c] : coll)
        if (collisionPairs_.count(k)) cEvents.emplace_back(Phase::Stay, c);
    for (auto& [k, c] : collisionPairs_)
        if (!coll.count(k)) cEvents.emplace_back(Phase::Exit, c);

    // In place before any script runs (see the header).
    triggerPairs_ = std::move(trig);
    collisionPairs_ = std::move(coll);
    for (auto& [ph, t] : tEvents) dispatchTrigger(ph, t);
    for (auto& [ph, c] : cEvents) dispatchCollision(ph, c);
}

void ContactTracker::forgetCollider(ColliderRec& r) {
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();) {
        TriggerInfo& t = it->second;
        bool drop = t.trig == &r || t.other == &r.proxy;
        if (!drop && t.otherCollider == r.c) {
            // Another collider of the same body stands in for it.
            Collider* sub = nullptr;
            if (t.other->kind == ProxyKind::Body)
                for (ColliderRec* ch : t.other->body->children)
                    if (ch != &r) {
                        sub = ch->c;
                        t.otherColliderId = ch->id;
                        break;
                    }
            t.otherCollider = sub;
            drop = sub == nullptr;
        }
        it = drop ? triggerPairs_.erase(it) : std::next(it);
    }
    for (auto it = collisionPairs_.begin(); it != collisionPairs_.end();) {
        CollisionInfo& ci = it->second;
        bool drop = ci.a == &r.proxy || ci.b == &r.proxy;
        auto patch = [&](Collider*& rep, Proxy* side) {
            if (drop || rep != r.c) return;
            rep = nullptr;
            if (side->kind == ProxyKind::Body)
                for (ColliderRec* ch : side->body->children)
                    if (ch != &r) {
                        rep = ch->c;
                        break;
                    }
            if (!rep) drop = true;
        };
        patch(ci.repA, ci.a);
        patch(ci.repB, ci.b);
        it = drop ? collisionPairs_.erase(it) : std::next(it);
    }
}

// Matches only pairs in which the body itself is a side. Pairs of triggers riding on it go through
// forgetCollider when those triggers leave their place.
void ContactTracker::forgetBody(BodyRec& b) {
    for (auto it = triggerPairs_.begin(); it != triggerPairs_.end();)
        it = it->second.other == &b.proxy ? triggerPairs_.erase(it) : std::next(it);
    for (auto it = collisionPairs_.begin(); it != collisionPairs_.end();)
        it = (it->second.a == &b.proxy || it->second.b == &b.proxy) ? collisionPairs_.erase(it) : std::next(it);
}

}  // namespace mivrel::physics_detail
