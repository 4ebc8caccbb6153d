// Choosing the driving keys: a row per driving control (shown by the icon
// its on-screen button has), with the key and the controller input that
// work it. Clicking one waits for the next key or controller press and
// gives it to that control (Escape gives up); the layout goes to the
// settings store at once and the running scene's controls take it up.
#pragma once

#include <functional>
#include <vector>

#include "platform/input/input_bindings.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Scene;
class Text;
class Transform;
struct UiPlace;

class KeyOptions : public Behaviour {
public:
    struct Row {
        DrivingKeys::Slot slot;
        Text* keyText = nullptr;
        Text* padText = nullptr;
    };
    std::vector<Row> rows;
    std::function<void()> onChanged;  // the layout was saved

    // Waits for the next press for this control; `controller` picks which
    // of its inputs is replaced.
    void choose(DrivingKeys::Slot slot, bool controller);
    bool choosing() const { return choosing_; }
    void refresh();  // the rows show the stored layout

    void start() override;
    void update() override;

private:
    bool choosing_ = false;
    bool controller_ = false;
    DrivingKeys::Slot slot_ = DrivingKeys::Accelerate;
    int armedFrames_ = 0;  // the click that started the wait is not taken as the key
};

// The panel of rows; `onChanged` runs after each change.
GameObject& makeKeyOptions(Scene& s, Transform* parent, const UiPlace& place, std::function<void()> onChanged);

}  // namespace mivrel
