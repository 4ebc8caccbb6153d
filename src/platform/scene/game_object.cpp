/*
 * Places objects in a tree of transforms and carries activation, component attachment and scene
 * membership through it. World poses are not stored: they are worked out on each call by walking
 * up the parents, so moving a parent moves its whole subtree. Active state also depends on the
 * ancestors, which is why changes to a flag or a parent take the old state first and then pass it
 * to propagateActive.
 */
#include "platform/scene/game_object.h"

#include <algorithm>

#include "platform/scene/behaviour.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace mivrel {

// ---------------------------------------------------------------- Transform

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    // The version feeds poseVersion, so a write that skips it goes unseen there, for this
    // transform and its descendants.
    ++version_;
}

void Transform::setLocalRotation(Quat q) {
    localRotation_ = q.normalized();
    ++version_;
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    ++version_;
}

Vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    return parent_->transformPoint(localPosition_);
}

Quat Transform::rotation() const {
    if (!parent_) return localRotation_;
    return parent_->rotation() * localRotation_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    // Multiplies the scales axis by axis and ignores rotations between the levels.
    return scale(parent_->lossyScale(), localScale_);
}

void Transform::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

void Transform::setRotation(Quat q) { setLocalRotation(parent_ ? parent_->rotation().inverse() * q : q); }

void Transform::setPositionAndRotation(Vec3 p, Quat q) {
    setPosition(p);
    setRotation(q);
}

// Stores the same pose as setPositionAndRotation but leaves version_ alone, so poseVersion does
// not report a pose written here as a change.
void Transform::setWorldPoseFromSimulation(Vec3 p, Quat q) {
    if (parent_) {
        localPosition_ = parent_->inverseTransformPoint(p);
        localRotation_ = (parent_->rotation().inverse() * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // The order is scale, rotate, translate, then the parent's own transform;
    // inverseTransformPoint undoes it in reverse.
    Vec3 p = localRotation_ * scale(localScale_, local) + localPosition_;
    return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->inverseTransformPoint(world) : world;
    Vec3 q = localRotation_.inverse() * (p - localPosition_);
    // An axis scaled to 0 has no inverse and yields 0 instead of infinity. Otherwise, unrotated
    // with position 3 and scale 2, world 7 gives (7 - 3) / 2 = 2.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {div(q.x, localScale_.x), div(q.y, localScale_.y), div(q.z, localScale_.z)};
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Transform* a = parent; a; a = a->parent_)
        if (a == this) return;  // would make a cycle
    // Active state and world pose are read through parent_, so all three must be taken before the
    // relinking below.
    bool wasActive = owner_.activeInHierarchy();
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
    } else {
        // The setters in the other branch already raise the version; here the local values stay
        // while the world pose may change.
        ++version_;
    }
    owner_.propagateActive(wasActive);
}

Transform* Transform::find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->owner_.name() != head) continue;
        if (slash == std::string::npos) return c;
        // A failed search goes on to the next sibling of the same name: for "a/b" with two
        // children "a", the second is tried when the first has no "b".
        if (Transform* r = c->find(path.substr(slash + 1))) return r;
    }
    return nullptr;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

uint64_t Transform::poseVersion() const {
    uint64_t v = version_;
    // Versions only grow, so a setter on any ancestor changes the sum: own 3 and parent 5 give 8,
    // then 9 once the parent moves.
    for (Transform* a = parent_; a; a = a->parent_) v += a->version_;
    return v;
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == active_) return;
    bool was = activeInHierarchy();
    active_ = active;
    propagateActive(was);
}

void GameObject::propagateActive(bool wasActive) {
    bool now = activeInHierarchy();
    // Under an inactive ancestor the object's own flag can flip without changing the effective
    // state, and then nobody is notified.
    if (now == wasActive) return;
    // Children that are themselves inactive stay as they were.
    for (auto& c : components_) {
        if (!c->attachPending_) c->onActiveChanged(now);
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            // Deactivation ends tasks for good, but queued delayed calls stay in pending_.
            if (!now) b->stopAllTasks();
        }
    }
    if (now) scene_->objectActivated(*this);
    for (Transform* ch : transform_.children())
        if (ch->gameObject().active_) ch->gameObject().propagateActive(wasActive);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner must be set before the attach hooks, and the raw pointer is kept because the move
    // below empties c.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // During a build on a worker thread, components that cannot attach there are handed to the
    // scene for later; scripts are still registered at once.
    if (scene_->offThreadBuild() && !raw->attachesOffThread()) scene_->deferAttach(*raw);
    else raw->onAttached();
    if (auto* b = dynamic_cast<Behaviour*>(raw)) scene_->behaviourAttached(*b);
}

void GameObject::detachAll() {
    // Two passes: every onDestroy runs before any component is detached, so scripts can still use
    // their siblings. Scripts that never awoke get no onDestroy.
    for (auto& c : components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
            if (b->awoken_) b->onDestroy();
            b->stopAllTasks();
            b->pending_.clear();
        }
    }
    for (auto& c : components_)
        if (!c->attachPending_) c->onDetached();
}

void GameObject::dontDestroyOnLoad() {
    Transform& r = transform_.root();
    Scene& persistent = Engine::get().scenes().persistentScene();
    GameObject& root = r.gameObject();
    // A repeated call, on the root or any descendant, ends here.
    if (root.scene_ == &persistent) return;
    Scene& from = *root.scene_;
    // Move the root and all its descendants, keeping their order.
    std::vector<GameObject*> tree;
    std::vector<Transform*> stack{&r};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        tree.push_back(&t->gameObject());
        // Children are pushed in reverse so that the first one is popped first: A with children B
        // and C is listed as A, B, C.
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    for (GameObject* o : tree) persistent.adopt(from.release(*o));
}

}  // namespace mivrel
