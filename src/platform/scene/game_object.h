// Scene objects, their transforms and their components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;
class Transform;

// Anything attached to a scene object: scripts, renderers, colliders, texts.
class Component {
public:
    virtual ~Component() = default;
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    // Engine-side notifications (physics and renderers use them; scripts use
    // the Behaviour hooks instead).
    virtual void onAttached() {}                                 // right after it was added
    virtual void onActiveChanged(bool active) { (void)active; }  // active-in-hierarchy changed
    virtual void onDetached() {}                                 // just before it is destroyed

    // True for components whose notifications reach nothing outside their
    // own scene (the physics pieces: the physics world is the scene's).
    // They attach at once even while their scene is built on a worker, so
    // the scene's modules can prepare there (the navigation mesh is built
    // from the static colliders); all others attach on the main thread.
    virtual bool attachesOffThread() const { return false; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    // Added while its scene was built off the main thread: onAttached (and
    // so every run-long registry) waits for the main thread.
    bool attachPending_ = false;
};

// Position, rotation and scale of a scene object, relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    void rotate(Vec3 localEulerDegrees) { setLocalRotation(localRotation_ * Quat::euler(localEulerDegrees)); }
    void lookAt(Vec3 worldTarget, Vec3 up = Vec3::up());

    Transform* parent() const { return parent_; }
    // Re-parents; keeps the world pose when keepWorld is true.
    void setParent(Transform* parent, bool keepWorld = true);
    const std::vector<Transform*>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const { return *children_.at(i); }
    // Direct child by name, or a path "a/b/c" of children; nullptr if none.
    Transform* find(const std::string& path) const;
    Transform& root();

    // Grows every time this transform or one of its ancestors is set through
    // the interface; physics compares it to spot teleports.
    uint64_t poseVersion() const;
    // Physics writes the pose it simulated without counting as a teleport.
    void setWorldPoseFromSimulation(Vec3 p, Quat q);

private:
    friend class GameObject;
    friend class Scene;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(const std::string& t) const { return tag_ == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);

    bool destroyed() const { return destroyed_; }

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its children depth first; includeInactive
    // false skips objects that are not active in the hierarchy.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) {
        if (includeInactive || activeInHierarchy())
            if (T* t = getComponent<T>()) return t;
        for (Transform* ch : transform_.children())
            if (T* t = ch->gameObject().template getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* getComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().template getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Survives scene loads (moved to the run-long persistent scene).
    void dontDestroyOnLoad();

private:
    friend class Scene;
    friend class Transform;
    void attach(std::unique_ptr<Component> c);
    void propagateActive(bool wasActive);
    void detachAll();
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children())
            ch->gameObject().template collectInChildren<T>(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool active_ = true;
    bool destroyed_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

inline Transform& Component::transform() const { return owner_->transform(); }

}  // namespace mivrel
