/*
 * Queues raw input and turns it, once per frame, into presses of on-screen controls, calls of
 * bindings and values that can be queried. beginFrame clears the one-frame flags, then handles the
 * events in order: pointer events are matched against the canvas layout and tracked per finger,
 * while key and controller events change down_, the table of held inputs. Bindings are applied
 * after each event that is not a pointer's, and once more at the end. Since button and binding
 * calls may change the screen or the binding tables, the layout is rebuilt on demand and tables
 * are checked again before use.
 */
#include "platform/input/input_system.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/axes.h"
#include "platform/input/input_bindings.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_hit.h"

namespace mivrel {

// ------------------------------------------------------------ event intake

void InputSystem::pointerDown(int finger, float x, float y) { queue_.push_back({Event::PointerDown, finger, x, y}); }
void InputSystem::pointerUp(int finger, float x, float y) { queue_.push_back({Event::PointerUp, finger, x, y}); }
void InputSystem::pointerMove(int finger, float x, float y) { queue_.push_back({Event::PointerMove, finger, x, y}); }
void InputSystem::keyDown(int sdlKey) { queue_.push_back({Event::KeyDown, sdlKey}); }
void InputSystem::keyUp(int sdlKey) { queue_.push_back({Event::KeyUp, sdlKey}); }
// The axis value travels in the event's x field, where onPadAxis reads it.
void InputSystem::controllerAxis(int sdlAxis, float value) { queue_.push_back({Event::PadAxis, sdlAxis, value}); }
void InputSystem::controllerButton(int sdlButton, bool down) {
    queue_.push_back({down ? Event::PadButtonDown : Event::PadButtonUp, sdlButton});
}

// ------------------------------------------------------------- the frame

void InputSystem::focusLost() { queue_.push_back({Event::LoseAll, 0}); }

void InputSystem::beginFrame(SceneManager& scenes, int screenW, int screenH) {
    // Cleared before the queue is read, so these flags describe this frame's events and stay
    // readable until the next beginFrame.
    back_ = false;
    pause_ = false;
    focusLost_ = false;
    firstPress_.reset();
    layoutValid_ = false;
    while (!queue_.empty()) {
        // Copied and removed before handling, as the calls made from a handler may queue further
        // events. Those are handled in this same loop.
        Event e = queue_.front();
        queue_.pop_front();
        handle(e, scenes, screenW, screenH);
    }
    // Bindings of a scene that has just started take up what is held.
    applyBindings(scenes);
    // The layout is not kept between frames, because the logic that runs next may move or remove
    // controls.
    layout_.clear();
    layoutValid_ = false;
}

// Lays the canvas out only when a press needs it and the last layout is no longer valid, so a
// frame without pointer presses costs no layout. The reference holds until the next rebuild.
const std::vector<UiElement>& InputSystem::layout(SceneManager& scenes, int w, int h) {
    if (!layoutValid_) {
        layout_ = layoutCanvas(scenes, w, h);
        layoutValid_ = true;
    }
    return layout_;
}

void InputSystem::handle(const Event& e, SceneManager& scenes, int w, int h) {
    switch (e.kind) {
        case Event::PointerDown:
            lastDevice_ = Device::Pointer;
            onPointerDown(e, scenes, w, h);
            break;
        case Event::PointerMove: onPointerMove(e); break;
        case Event::PointerUp: onPointerUp(e); break;
        case Event::KeyDown:
            lastDevice_ = Device::Keyboard;
            // Escape sets both flags, while the device's back key sets back_ alone.
            if (e.id == SDLK_ESCAPE || e.id == SDLK_AC_BACK) back_ = true;
            if (e.id == SDLK_ESCAPE) pause_ = true;
            press(InputCode::key(e.id));
            break;
        case Event::KeyUp: unpress(InputCode::key(e.id)); break;
        case Event::PadButtonDown:
            lastDevice_ = Device::Controller;
            if (e.id == SDL_CONTROLLER_BUTTON_BACK) back_ = true;
            if (e.id == SDL_CONTROLLER_BUTTON_START) pause_ = true;
            press(InputCode::padButton(e.id));
            break;
        case Event::PadButtonUp: unpress(InputCode::padButton(e.id)); break;
        case Event::PadAxis: onPadAxis(e); break;
        case Event::LoseAll: onLoseAll(e); break;
    }
    // Relies on the order of Event::Kind: the three pointer kinds come before KeyDown. Applying
    // after each event lets a key pressed and released within one frame still reach its binding as
    // a press and a release.
    if (e.kind >= Event::KeyDown) applyBindings(scenes);
}

void InputSystem::onPointerDown(const Event& e, SceneManager& scenes, int w, int h) {
    Finger& f = fingers_[e.id];
    if (f.down) {  // a lost "up": the old press ends without a click
        Button* old = f.button;
        // The record is emptied before holders() counts, so this finger no longer counts as
        // holding the old button. If another finger is on it, the button stays pressed.
        f = Finger{};
        if (old && holders(old) == 0) {
            old->pressed = false;
            old->release();
        }
    }
    f.down = true;
    f.x = e.x;
    f.y = e.y;
    UiHit hit = hitTest(layout(scenes, w, h), e.x, e.y);
    if (hit.button && hit.button->interactable) {
        // A second finger on a held button holds it too, without a second press.
        const bool alreadyHeld = holders(hit.button) > 0;
        // Set after alreadyHeld was worked out, or the finger would count itself and press() would
        // never be called.
        f.button = hit.button;
        f.rect = hit.rect;
        f.button->pressed = true;
        layoutValid_ = false;  // the call may change the screen
        if (!alreadyHeld) f.button->press();
    } else if (hit.toggle && hit.toggle->interactable) {
        // A toggle is only remembered here; it flips when the finger lifts inside it.
        f.toggle = hit.toggle;
        f.rect = hit.rect;
    }
}

void InputSystem::onPointerMove(const Event& e) {
    auto it = fingers_.find(e.id);
    if (it == fingers_.end() || !it->second.down) return;
    Finger& f = it->second;
    f.x = e.x;
    f.y = e.y;
    // Compared with the rectangle stored at the press, with no new hit test: sliding onto another
    // button does not press it, and sliding back does not press the first one again.
    if (f.rect.contains(e.x, e.y)) return;
    // Slid off: a held button lets go, a toggle is not flipped.
    if (Button* b = f.button) {
        // Cleared before counting, so the button is released only if no other finger holds it.
        f.button = nullptr;
        if (holders(b) == 0) {
            b->pressed = false;
            layoutValid_ = false;
            b->release();
        }
    }
    f.toggle = nullptr;
}

void InputSystem::onPointerUp(const Event& e) {
    auto it = fingers_.find(e.id);
    if (it == fingers_.end()) return;
    Finger f = it->second;
    // The finger is copied out and removed first, so holders() counts only the others and the
    // calls below cannot disturb the record in use.
    fingers_.erase(it);
    const bool inside = f.rect.contains(e.x, e.y);
    layoutValid_ = false;
    if (Button* b = f.button) {
        if (holders(b) == 0) {  // the last finger on it
            b->pressed = false;
            b->release();
        }
        // The click follows the release. With two fingers on a button, each one that lifts inside
        // clicks it, but only the last releases it.
        if (inside) b->click();
    } else if (Toggle* t = f.toggle) {
        if (inside) t->toggle();
    }
}

void InputSystem::onPadAxis(const Event& e) {
    const float v = std::clamp(e.x, -1.0f, 1.0f);
    padAxes_[e.id] = v;
    // Each half of the axis is a button with hysteresis.
    for (int sign : {1, -1}) {
        InputCode c = sign > 0 ? InputCode::padAxisPlus(e.id) : InputCode::padAxisMinus(e.id);
        const float s = v * sign;
        // At 0.6 the plus half goes down, at 0.4 it stays down and at 0.2 it comes up. A swing
        // from 0.8 to -0.8 in one event releases plus and presses minus before bindings are
        // applied.
        if (!isDown(c) && s > kAxisOn) {
            lastDevice_ = Device::Controller;
            press(c);
        } else if (isDown(c) && s < kAxisOff) {
            unpress(c);
        }
    }
}

void InputSystem::onLoseAll(const Event& e) {
    // 0: everything (focus lost); 1: the controller's inputs only.
    for (auto it = down_.begin(); it != down_.end();)
        it = (e.id == 0 || it->first.kind != InputKind::Key) ? down_.erase(it) : std::next(it);
    // Axis values go in both cases, so a stick that was pushed reads 0 until its next event.
    // Fingers are not touched.
    padAxes_.clear();
    if (e.id == 0) focusLost_ = true;
}

int InputSystem::holders(const Button* b) const {
    int n = 0;
    for (auto& [id, f] : fingers_) n += f.button == b ? 1 : 0;
    return n;
}

void InputSystem::press(InputCode c) {
    if (down_.count(c)) return;  // already held (key repeat)
    if (!firstPress_) firstPress_ = c;
    // Counting starts at 1, which leaves 0 free to mean "not down" in downOrder.
    down_[c] = ++order_;
}

// Releasing an input that is not held does nothing, as when a key comes up after the focus loss
// already dropped it.
void InputSystem::unpress(InputCode c) { down_.erase(c); }

void InputSystem::applyBindings(SceneManager& scenes) {
    const std::vector<Scene*> running = scenes.runningScenes();
    // Copied: a call may add or remove binding tables.
    std::vector<InputBindings*> all = liveInputBindings();
    for (InputBindings* b : all) {
        const auto& live = liveInputBindings();
        // The pointer is looked up in the current list before it is followed, as an earlier call
        // may have removed that table. Tables added meanwhile wait for the next apply.
        if (std::find(live.begin(), live.end(), b) == live.end()) continue;
        GameObject& g = b->gameObject();
        if (g.destroyed() || !g.activeInHierarchy()) continue;
        if (std::find(running.begin(), running.end(), &g.scene()) == running.end()) continue;
        b->apply(*this);
    }
}

// ---------------------------------------------------------------- queries

bool InputSystem::backKeyDown() const { return back_; }

bool InputSystem::isDown(InputCode c) const { return down_.count(c) != 0; }

uint64_t InputSystem::downOrder(InputCode c) const {
    auto it = down_.find(c);
    return it == down_.end() ? 0 : it->second;
}

float InputSystem::controllerAxisValue(int sdlAxis) const {
    auto it = padAxes_.find(sdlAxis);
    return it == padAxes_.end() ? 0.0f : it->second;
}

namespace {

// Cuts off the dead zone and stretches the rest over the full range, so the value grows from 0
// without a jump: 0.15 gives 0, 0.575 gives 0.5 and 1 gives 1.
float deadZoned(float v) {
    const float a = std::fabs(v);
    if (a <= InputSystem::kDeadZone) return 0;
    return std::copysign(std::min(1.0f, (a - InputSystem::kDeadZone) / (1 - InputSystem::kDeadZone)), v);
}

}  // namespace

float InputSystem::axis(const std::string& name) const {
    // A scripted value other than 0 overrides the devices; 0 hands the axis back to them.
    if (auto it = scripted_.find(name); it != scripted_.end() && it->second != 0) return it->second;
    // Each side counts once however many of its keys are held, so Right and D together give 1.
    // Keys of both sides cancel to 0, and the axis then falls through to the controller.
    auto keys = [&](std::initializer_list<int> plus, std::initializer_list<int> minus) {
        float v = 0;
        for (int k : plus)
            if (isDown(InputCode::key(k))) {
                v += 1;
                break;
            }
        for (int k : minus)
            if (isDown(InputCode::key(k))) {
                v -= 1;
                break;
            }
        return v;
    };
    if (name == "Horizontal") {
        float k = keys({SDLK_RIGHT, SDLK_d}, {SDLK_LEFT, SDLK_a});
        if (k != 0) return k;
        float dpad = float(isDown(InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT))) -
                     float(isDown(InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)));
        if (dpad != 0) return dpad;
        return deadZoned(controllerAxisValue(SDL_CONTROLLER_AXIS_LEFTX));
    }
    if (name == "Vertical") {
        float k = keys({SDLK_UP, SDLK_w}, {SDLK_DOWN, SDLK_s});
        if (k != 0) return k;
        float dpad = float(isDown(InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_UP))) -
                     float(isDown(InputCode::padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN)));
        if (dpad != 0) return dpad;
        // Both triggers pulled equally cancel out, which leaves the decision to the stick.
        float triggers = deadZoned(controllerAxisValue(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) -
                         deadZoned(controllerAxisValue(SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        if (triggers != 0) return triggers;
        return -deadZoned(controllerAxisValue(SDL_CONTROLLER_AXIS_LEFTY));  // the stick's y grows downwards
    }
    return 0;
}

void InputSystem::setScriptedAxis(const std::string& name, float value) {
    scripted_[name] = std::clamp(value, -1.0f, 1.0f);
}

int InputSystem::heldPointers() const {
    int n = 0;
    for (auto& [id, f] : fingers_) n += (f.button || f.toggle) ? 1 : 0;
    return n;
}

// The finger's record stays, only without its control, so its later lift neither releases nor
// clicks anything.
void InputSystem::letGo(const Component* control) {
    for (auto& [id, f] : fingers_) {
        if (f.button == control) {
            f.button->pressed = false;
            f.button = nullptr;
        }
        if (f.toggle == control) f.toggle = nullptr;
    }
}

void InputSystem::reset() {
    queue_.clear();
    // Buttons are unmarked while the fingers still point at them, without calling release().
    // order_ is left running, so later presses still get larger numbers.
    for (auto& [id, f] : fingers_)
        if (f.button) f.button->pressed = false;
    fingers_.clear();
    down_.clear();
    padAxes_.clear();
    scripted_.clear();
    touchIds_.clear();
    back_ = false;
    pause_ = false;
    focusLost_ = false;
    firstPress_.reset();
    lastDevice_ = Device::Pointer;
    lastRumble_ = 0;
    layout_.clear();
    layoutValid_ = false;
}

// ------------------------------------------------------------- Input

float Input::getAxis(const std::string& name) { return Engine::get().input().axis(name); }
void Input::setAxis(const std::string& name, float value) { Engine::get().input().setScriptedAxis(name, value); }
bool Input::backKeyDown() { return Engine::get().input().backKeyDown(); }

}  // namespace mivrel
