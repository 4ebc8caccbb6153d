// A scene: the objects of one screen or place, and the systems that serve
// them (physics world, navigation mesh, ...), which attach as modules.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/game_object.h"

namespace mivrel {

class Scene;

// A per-scene system stepped by the frame loop. Physics is one.
class SceneModule {
public:
    virtual ~SceneModule() = default;
    // After the fixedUpdate hooks of one physics step.
    virtual void fixedStep(float dt) { (void)dt; }
    // Once after the scene's builder has run and its objects have awoken
    // (before the scene's first frame).
    virtual void sceneBuilt() {}
    // After a background build, on the worker thread, before the objects
    // awake: work that would otherwise freeze the scene's first frame, from
    // what the builder made. Only the scene's own objects may be read.
    virtual void prepareOffThread() {}
    // After the frame's updates (before drawing).
    virtual void frameEnd() {}
};

// Builds a copy of a template into a scene and returns its root object.
using Template = std::function<GameObject&(Scene&)>;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }

    // New object at the origin, child of `parent` if given (local pose zero).
    GameObject& createObject(const std::string& name, Transform* parent = nullptr);
    // A copy of a template, placed at the given world pose.
    GameObject& instantiate(const Template& t, Vec3 position, Quat rotation);
    GameObject& instantiate(const Template& t);

    // Flags the object and its children; they are removed at the end of the frame.
    void destroy(GameObject& obj);
    // Removes the object after `seconds` of game time.
    void destroy(GameObject& obj, float seconds);

    // First active object (in creation order) carrying the tag; nullptr if none.
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag) const;
    // First active object with this name.
    GameObject* find(const std::string& name) const;
    template <class T>
    T* findObjectOfType() const {
        for (auto& o : objects_)
            if (!o->destroyed() && o->activeInHierarchy())
                if (T* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyed() && o->activeInHierarchy())
                for (T* t : o->getComponents<T>()) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The scene's module of type T, made on first use.
    template <class T>
    T& module() {
        auto it = modules_.find(std::type_index(typeid(T)));
        if (it != modules_.end()) return static_cast<T&>(*it->second);
        auto m = std::make_unique<T>(*this);
        T& ref = *m;
        modules_.emplace(std::type_index(typeid(T)), std::move(m));
        moduleOrder_.push_back(&ref);
        return ref;
    }
    template <class T>
    T* findModule() const {
        auto it = modules_.find(std::type_index(typeid(T)));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // --- driven by the frame loop ---
    // While building, awake hooks wait until endBuild().
    void beginBuild();
    void endBuild();
    bool building() const { return buildDepth_ > 0; }
    // A build on a worker thread: awake hooks wait as in any build, and so
    // do the attach notifications of components that join run-long
    // registries (renderers, sounds, canvas parts; see
    // Component::attachesOffThread). finishOffThreadBuild, on the main
    // thread, attaches them in the order they were added, then ends the
    // build (awake hooks).
    void beginOffThreadBuild();
    void finishOffThreadBuild();
    bool offThreadBuild() const { return offThread_; }
    void deferAttach(Component& c);
    // Tells the modules that the builder has run and its objects are awake.
    void notifyBuilt();
    // Lets every module prepare on the worker (SceneModule::prepareOffThread).
    void prepareModulesOffThread();
    void runStarts();
    void runFixedUpdate();
    void stepModules(float dt);
    void runUpdate();
    void runDelayedCallsAndTasks(double now, uint64_t frameNo);
    void runLateUpdate();
    void endFrame(double now);
    // Removes every object (scene unload); onDestroy runs for each script.
    void clear();

    // Objects created by another scene that are handed to this one (survivors).
    void adopt(std::unique_ptr<GameObject> obj);
    std::unique_ptr<GameObject> release(GameObject& obj);

private:
    friend class GameObject;
    friend class Behaviour;
    void behaviourAttached(Behaviour& b);
    void awakeIfReady(Behaviour& b);
    void objectActivated(GameObject& obj);
    void removeDestroyed();
    // Walks of the script lists: while one runs, scripts leaving the scene
    // (an object made to survive loads) leave holes instead of shifting the
    // lists under the walk; the holes close when the outermost walk ends.
    class ListWalk;
    void closeListHoles();

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Behaviour*> behaviours_;  // every script, in creation order (nullptr: a hole, see ListWalk)
    std::vector<Behaviour*> fixedList_, updateList_, lateList_;
    std::vector<Behaviour*> awaitingAwake_;
    struct TimedDestroy {
        GameObject* obj;
        double due;
    };
    std::vector<TimedDestroy> timedDestroys_;
    std::unordered_map<std::type_index, std::unique_ptr<SceneModule>> modules_;
    std::vector<SceneModule*> moduleOrder_;
    std::vector<Component*> deferredAttach_;
    int buildDepth_ = 0;
    int walkDepth_ = 0;
    bool listHoles_ = false;
    bool anyDestroyed_ = false;
    bool offThread_ = false;
};

}  // namespace mivrel
