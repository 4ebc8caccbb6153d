/*
 * Keeps a script's delayed calls and the wake conditions of its tasks. Operations are bound by
 * name first; invoking one only queues an entry with an absolute due time, read from the engine's
 * game clock, and the queue holds the name rather than the function. Awaiting inside a task
 * likewise only records when it may resume.
 */
#include "platform/scene/behaviour.h"

#include <algorithm>

#include "platform/scene/engine.h"

namespace mivrel {

void Behaviour::setEnabled(bool e) { enabled_ = e; }

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject().activeInHierarchy(); }

void Behaviour::bindCall(const std::string& name, std::function<void()> fn) { calls_[name] = std::move(fn); }

void Behaviour::invoke(const std::string& name, float delaySeconds) {
    if (!calls_.count(name)) return;
    // Due is game time, so it does not approach while timeScale is 0. At time 10, a delay of 2
    // gives 12, and a delay of -1 gives 10.
    pending_.push_back({name, Engine::get().time().time + std::max(0.0f, delaySeconds), 0.0f});
}

void Behaviour::invokeRepeating(const std::string& name, float delaySeconds, float repeatSeconds) {
    if (!calls_.count(name)) return;
    // A repeat of zero or less is stored as 0, which marks a single call.
    pending_.push_back({name, Engine::get().time().time + std::max(0.0f, delaySeconds), std::max(0.0f, repeatSeconds)});
}

bool Behaviour::isInvoking(const std::string& name) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const PendingCall& c) { return c.name == name; });
}

bool Behaviour::isInvoking() const { return !pending_.empty(); }

void Behaviour::cancelInvoke(const std::string& name) {
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [&](const PendingCall& c) { return c.name == name; }),
        pending_.end());
}

void Behaviour::cancelInvoke() { pending_.clear(); }

void Behaviour::startTask(Task task) {
    if (task.done()) return;
    tasks_.push_back(std::move(task));
}

void Behaviour::stopAllTasks() { tasks_.clear(); }

// ----------------------------------------------------------------- Task

std::suspend_always Task::promise_type::await_transform(NextFrame) {
    waitsTime = false;
    frame = Engine::get().time().frameCount;
    return {};
}

std::suspend_always Task::promise_type::await_transform(WaitSeconds w) {
    waitsTime = true;
    until = Engine::get().time().time + w.seconds;
    frame = Engine::get().time().frameCount;
    return {};
}

}  // namespace mivrel
