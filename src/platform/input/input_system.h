// Input: keyboard, mouse, touches and game controllers, from SDL events in
// a window or fed by a script headless. Pointers press the canvas's buttons
// and toggles; keys and controller sticks press the driving controls through
// bindings that call the same press/release operations as on-screen buttons.
//
// Events are queued as they come and handled in beginFrame, in order, with
// the canvas laid out for the frame's screen size: every finger (and the
// mouse) presses the control under it, sliding off a held button releases
// it, lifting inside clicks it. Keys and controller inputs are handed to the
// InputBindings of the running scenes after each event.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_code.h"
#include "platform/ui/canvas.h"

union SDL_Event;

namespace mivrel {

class Button;
class Component;
class SceneManager;
class Toggle;

// One per engine (Engine::input()), made and gone with it.
class InputSystem {
public:
    InputSystem() = default;

    // Window backend: every SDL event, with the window's size in pixels
    // (the drawable size; mouse positions in window points are scaled to it).
    void handleSdlEvent(const SDL_Event& e, int windowW, int windowH);
    // Before the frame's logic runs (edge states, held keys to bindings).
    void beginFrame(SceneManager& scenes, int screenW, int screenH);

    // Headless and tests: pointer events in window pixels (finger -1 = mouse).
    void pointerDown(int finger, float x, float y);
    void pointerUp(int finger, float x, float y);
    void pointerMove(int finger, float x, float y);
    // Keys by SDL keycode.
    void keyDown(int sdlKey);
    void keyUp(int sdlKey);
    // Game controller, by SDL_GameControllerAxis / SDL_GameControllerButton.
    // Sticks -1..1 (y down positive, as SDL reports), triggers 0..1.
    void controllerAxis(int sdlAxis, float value);
    void controllerButton(int sdlButton, bool down);

    // The back key (Escape on desktop, the device's back key on Android):
    // true during the frame in which it went down.
    bool backKeyDown() const;
    // The pause key: Escape, or the controller's Start, in this frame.
    bool pauseKeyDown() const { return pause_; }
    // The window lost the focus or was minimised (in this frame). Held
    // inputs are forgotten then, as their release may never arrive.
    void focusLost();
    bool focusLostThisFrame() const { return focusLost_; }

    // The first key, controller button or stick half that went down in this
    // frame, if any (choosing a key for a control).
    const std::optional<InputCode>& firstPress() const { return firstPress_; }

    // What the player used last: on-screen controls (touch or mouse), keys
    // or a controller.
    enum class Device { Pointer, Keyboard, Controller };
    Device lastDevice() const { return lastDevice_; }

    // Shakes every open game controller for `seconds` at `strength` 0..1
    // (controllers without rumble ignore it).
    void rumble(float strength, float seconds);
    // What the last rumble asked for (tests; also when no controller is open).
    float lastRumbleStrength() const { return lastRumble_; }

    // Held right now (after the last beginFrame). For an axis half, with the
    // on/off thresholds below.
    bool isDown(InputCode c) const;
    // When it went down (a growing count); 0 if it is not down.
    uint64_t downOrder(InputCode c) const;
    float controllerAxisValue(int sdlAxis) const;
    // The virtual axes "Horizontal" and "Vertical" (see axes.h).
    float axis(const std::string& name) const;
    void setScriptedAxis(const std::string& name, float value);

    // Pointers holding a control right now.
    int heldPointers() const;

    // A control that goes away (hidden or destroyed) is dropped by the
    // pointer holding it, without calls.
    void letGo(const Component* control);
    // Forgets every held key, pointer and queued event.
    void reset();

    // A stick or trigger counts as pressed above kAxisOn and stays pressed
    // until it falls below kAxisOff, so a stick resting near the threshold
    // does not chatter.
    static constexpr float kAxisOn = 0.5f;
    static constexpr float kAxisOff = 0.3f;
    // Stick travel ignored around the centre by the virtual axes.
    static constexpr float kDeadZone = 0.15f;

private:
    struct Event {
        enum Kind {
            PointerDown,
            PointerUp,
            PointerMove,
            KeyDown,
            KeyUp,
            PadAxis,
            PadButtonDown,
            PadButtonUp,
            LoseAll
        } kind;
        int id = 0;
        float x = 0, y = 0;
    };
    struct Finger {
        bool down = false;
        float x = 0, y = 0;
        Button* button = nullptr;
        Toggle* toggle = nullptr;
        ScreenRect rect;
    };

    void handle(const Event& e, SceneManager& scenes, int w, int h);
    void onPointerDown(const Event& e, SceneManager& scenes, int w, int h);
    void onPointerMove(const Event& e);
    void onPointerUp(const Event& e);
    void onPadAxis(const Event& e);
    void onLoseAll(const Event& e);
    int holders(const Button* b) const;  // fingers holding it
    void press(InputCode c);
    void unpress(InputCode c);
    void applyBindings(SceneManager& scenes);
    const std::vector<UiElement>& layout(SceneManager& scenes, int w, int h);

    std::deque<Event> queue_;
    std::map<int, Finger> fingers_;
    std::map<InputCode, uint64_t> down_;
    std::map<int, float> padAxes_;
    std::map<std::string, float> scripted_;
    std::map<int64_t, int> touchIds_;  // SDL finger id -> our finger number
    uint64_t order_ = 0;
    bool back_ = false;
    bool pause_ = false;
    bool focusLost_ = false;
    std::optional<InputCode> firstPress_;
    Device lastDevice_ = Device::Pointer;
    float lastRumble_ = 0;
    bool padSubsystem_ = false;
    std::vector<UiElement> layout_;
    bool layoutValid_ = false;
};

}  // namespace mivrel
