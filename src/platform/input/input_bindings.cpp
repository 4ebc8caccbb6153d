/*
 * Turns the input system's held keys and buttons into calls on press, release and change of
 * direction. Attached InputBindings enter a shared registry, and apply compares what is held now
 * with the state remembered in each entry, calling out only on a difference. Pairs choose between
 * two opposed directions, holds report press and release, and actions report the press alone.
 */
#include "platform/input/input_bindings.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/input/input_system.h"

namespace mivrel {
namespace {

// The pointers are not owned; onDetached must take an object out before it is destroyed.
std::vector<InputBindings*>& registry() {
    static std::vector<InputBindings*> all;
    return all;
}

// The latest press among the codes, 0 if none is held.
uint64_t latest(const InputSystem& in, const std::vector<InputCode>& codes) {
    uint64_t best = 0;
    for (const InputCode& c : codes) best = std::max(best, in.downOrder(c));
    return best;
}

void call(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

const std::vector<InputBindings*>& liveInputBindings() { return registry(); }

void InputBindings::onAttached() { registry().push_back(this); }

void InputBindings::onDetached() {
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Clears the remembered state without calling any release function. Unlike forgetHeld it resets
// actions too, so a key still down at the next apply counts as a new press.
void InputBindings::onActiveChanged(bool active) {
    if (active) return;
    forgetHeld();
    for (Action& a : actions) a.held = false;
}

void InputBindings::forgetHeld() {
    for (Pair& p : pairs) p.state = 0;
    for (Hold& h : holds) h.held = false;
    // Actions keep their state: a held key does not fire its action twice.
}

InputBindings::Pair& InputBindings::addPair(std::vector<InputCode> positive, std::vector<InputCode> negative,
                                            std::function<void()> onPositive, std::function<void()> onNegative,
                                            std::function<void()> onRelease) {
    pairs.push_back({std::move(positive), std::move(negative), std::move(onPositive), std::move(onNegative),
                     std::move(onRelease), 0});
    return pairs.back();
}

InputBindings::Hold& InputBindings::addHold(std::vector<InputCode> codes, std::function<void()> onPress,
                                            std::function<void()> onRelease) {
    holds.push_back({std::move(codes), std::move(onPress), std::move(onRelease), false});
    return holds.back();
}

InputBindings::Action& InputBindings::addAction(std::vector<InputCode> codes, std::function<void()> onPress) {
    actions.push_back({std::move(codes), std::move(onPress), false});
    return actions.back();
}

void InputBindings::addDriving(const Driving& d) { addDriving(d, DrivingKeys::current()); }

// The codes are copied into the tables, so bindings changed later in the settings do not reach
// entries already added.
void InputBindings::addDriving(const Driving& d, const DrivingKeys& k) {
    using S = DrivingKeys;
    addPair(k.all(S::Accelerate), k.all(S::Brake), d.accelerate, d.brake, d.pedalRelease);
    addPair(k.all(S::SteerRight), k.all(S::SteerLeft), d.steerRight, d.steerLeft, d.steerRelease);
    addHold(k.all(S::Handbrake), d.handbrakeOn, d.handbrakeOff);
    addAction(k.all(S::Lights), d.lights);
    addAction(k.all(S::Camera), d.camera);
    // Horn and recover are bound only when a function is given; the other entries are always
    // added, and call skips an empty function.
    if (d.hornOn || d.hornOff) addHold(k.all(S::Horn), d.hornOn, d.hornOff);
    if (d.recover) addAction(k.all(S::Recover), d.recover);
}

void InputBindings::apply(const InputSystem& in) {
    if (!enabled) return;
    // Calls may change the tables (a scene builder's operation adding
    // bindings is unusual but harmless), so entries are visited by index.
    for (size_t i = 0; i < pairs.size(); ++i) {
        uint64_t p = latest(in, pairs[i].positive), n = latest(in, pairs[i].negative);
        // The later press wins. With right pressed as number 5 and left as number 8 the state is
        // -1; letting go of left makes it 1 again, without onRelease in between.
        int want = p == 0 && n == 0 ? 0 : (p > n ? 1 : -1);
        if (want == pairs[i].state) continue;
        // Stored before the call, so a nested apply does not fire the same change again.
        pairs[i].state = want;
        // Called through a copy, since a call that adds bindings may move or destroy the stored
        // functions while one is running.
        Pair copy = pairs[i];
        call(want > 0 ? copy.onPositive : want < 0 ? copy.onNegative : copy.onRelease);
    }
    for (size_t i = 0; i < holds.size(); ++i) {
        bool want = latest(in, holds[i].codes) != 0;
        if (want == holds[i].held) continue;
        holds[i].held = want;
        auto f = want ? holds[i].onPress : holds[i].onRelease;
        call(f);
    }
    for (size_t i = 0; i < actions.size(); ++i) {
        bool want = latest(in, actions[i].codes) != 0;
        if (want == actions[i].held) continue;
        // The release is recorded although nothing is called for it; otherwise the next press
        // would go unnoticed.
        actions[i].held = want;
        if (want) {
            auto f = actions[i].onPress;
            call(f);
        }
    }
}

}  // namespace mivrel
