// Keys and controller inputs bound to a scene's operations.
//
// A scene builder fills the table with the operations to call; the input
// system calls them as inputs change. Each kind of entry calls its
// operations once per change of its own state:
//   Pair    two opposite controls released by one operation (accelerate /
//           brake released by one, right / left by another). The most
//           recently pressed input of either side decides; letting go of it
//           while the other side is still held switches to that side.
//   Hold    press and release (the handbrake).
//   Action  one call when pressed (lights, camera distance).
// The platform knows nothing of the game: the driving layout below only
// says which keys and controller inputs go with which slot.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/input/input_code.h"
#include "platform/scene/game_object.h"

namespace mivrel {

class InputSystem;
class SettingsStore;

// Which keys and controller inputs go with which driving control. The
// player may change them (options); they are kept in the settings store
// under "keys.<slot>", as codes separated by spaces (k = key, p = controller
// button, a+ / a- = a half of a stick or trigger).
struct DrivingKeys {
    enum Slot { Accelerate, Brake, SteerRight, SteerLeft, Handbrake, Lights, Camera, Horn, Recover, kSlots };
    std::array<std::vector<InputCode>, kSlots> keys;  // keyboard
    std::array<std::vector<InputCode>, kSlots> pad;   // game controller

    // Arrows and WASD for pedal and steering, Space the handbrake, L the
    // lights, C the camera, H the horn, R to recover the car; on a
    // controller the right/left triggers, the left stick and the d-pad for
    // pedal and steering, A the handbrake, B the lights, Y the camera, the
    // left stick's press the horn, X to recover.
    static DrivingKeys defaults();
    static const char* slotName(Slot s);  // "accelerate", ... (the settings keys)

    // The slot's inputs of one kind are replaced by `code` alone; any other
    // slot that had it lets it go.
    void assign(Slot s, InputCode code);
    std::vector<InputCode> all(Slot s) const;

    // Read from / written to the store; slots not stored keep their defaults.
    static DrivingKeys load(const SettingsStore& store);
    void save(SettingsStore& store) const;
    // The stored layout of the running engine (defaults without one).
    static DrivingKeys current();

    static std::string toText(const std::vector<InputCode>& codes);
    static std::vector<InputCode> fromText(const std::string& text);
    // A short name to show: "Up", "W", "Space"; on a controller "A", "RT", "LS→"...
    static std::string describe(InputCode c);
};

class InputBindings : public Component {
public:
    struct Pair {
        std::vector<InputCode> positive, negative;
        std::function<void()> onPositive, onNegative, onRelease;
        int state = 0;  // -1, 0, +1: what was last called
    };
    struct Hold {
        std::vector<InputCode> codes;
        std::function<void()> onPress, onRelease;
        bool held = false;
    };
    struct Action {
        std::vector<InputCode> codes;
        std::function<void()> onPress;
        bool held = false;
    };

    bool enabled = true;
    std::vector<Pair> pairs;
    std::vector<Hold> holds;
    std::vector<Action> actions;

    Pair& addPair(std::vector<InputCode> positive, std::vector<InputCode> negative, std::function<void()> onPositive,
                  std::function<void()> onNegative, std::function<void()> onRelease);
    Hold& addHold(std::vector<InputCode> codes, std::function<void()> onPress, std::function<void()> onRelease);
    Action& addAction(std::vector<InputCode> codes, std::function<void()> onPress);

    // The driving controls: pedal, steering, handbrake, lights, camera.
    struct Driving {
        std::function<void()> accelerate, brake, pedalRelease;      // up, down, nothing2
        std::function<void()> steerRight, steerLeft, steerRelease;  // right, left, nothing1
        std::function<void()> handbrakeOn, handbrakeOff;            // breakin, breakout
        std::function<void()> lights;                               // headlights
        std::function<void()> camera;                               // next camera distance
        std::function<void()> hornOn, hornOff;
        std::function<void()> recover;  // the car back on its wheels on a road
    };
    // The driving controls on the player's layout (DrivingKeys::current()).
    void addDriving(const Driving& d);
    void addDriving(const Driving& d, const DrivingKeys& keys);

    // Calls what changed since the last call (the input system does this).
    void apply(const InputSystem& in);
    // Forgets what was held, without calls: inputs still held press again
    // at the next apply (the controls went to another car).
    void forgetHeld();

    void onAttached() override;
    void onDetached() override;
    // Deactivated bindings forget what they held, without calls; held
    // inputs press again once they are active.
    void onActiveChanged(bool active) override;
};

// Every live binding table (the input system walks them).
const std::vector<InputBindings*>& liveInputBindings();

}  // namespace mivrel
