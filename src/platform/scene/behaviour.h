// The base of every script.
//
// Hooks (see docs/frame-order.md for when each runs):
//   awake          when its object is created, or first activated
//   start          once, before its first fixedUpdate/update, when enabled
//   fixedUpdate    every physics step (0.02 s)
//   update         every frame
//   lateUpdate     every frame, after all updates
//   onCollision*   collisions of its object's colliders (physics)
//   onTrigger*     its object's bodies inside trigger volumes, or the trigger itself
//
// A script that does not override a per-frame hook costs nothing for it: the
// base versions take the script off that hook's list the first time they run.
// Do not call the base hook from an override.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/game_object.h"
#include "platform/scene/task.h"

namespace mivrel {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    enum Hook : unsigned { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void awake() {}
    virtual void start() {}
    virtual void fixedUpdate() { hooks_ &= ~kFixedUpdate; }
    virtual void update() { hooks_ &= ~kUpdate; }
    virtual void lateUpdate() { hooks_ &= ~kLateUpdate; }
    virtual void onDestroy() {}

    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}

    // Delayed calls of an operation by name. The operation must have been
    // bound with bindCall; invoking an unbound name does nothing.
    void invoke(const std::string& name, float delaySeconds);
    void invokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds);
    bool isInvoking(const std::string& name) const;
    bool isInvoking() const;
    void cancelInvoke(const std::string& name);
    void cancelInvoke();

    // Resumable tasks, ended with the object (destroyed or deactivated).
    void startTask(Task task);
    void stopAllTasks();

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool wantsHook(Hook h) const { return (hooks_ & h) != 0; }

protected:
    void bindCall(const std::string& name, std::function<void()> fn);

private:
    friend class Scene;
    friend class GameObject;
    struct PendingCall {
        std::string name;
        double due;
        float repeat;  // 0: once
    };
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    unsigned hooks_ = kFixedUpdate | kUpdate | kLateUpdate;
    std::map<std::string, std::function<void()>> calls_;
    std::vector<PendingCall> pending_;
    std::vector<Task> tasks_;
};

}  // namespace mivrel
