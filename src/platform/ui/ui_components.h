// The canvas, rectangles anchored on it, panels, buttons and toggles.
//
// Layout works on a 1280x720 reference canvas scaled to the screen. Every UI
// object carries a UiRect; a rect is placed inside its parent's rect (the
// screen for a root) by anchors and an offset, as in common UI toolkits.
#pragma once

#include <functional>
#include <string>

#include "platform/render/image.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"

namespace mivrel {

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};  // 0..1 of the parent, origin bottom-left
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // reference pixels from the anchor to the pivot
    Vec2 size{100, 40};           // reference pixels (added to the anchors' span)
    int order = 0;                // drawing order among siblings
};

// A coloured (optionally textured) rectangle: backgrounds, panels, icons.
class UiImage : public Component {
public:
    Color color{1, 1, 1, 1};
    Texture texture;  // null: plain colour
    bool enabled = true;
};

// A pressable rectangle. onClick fires on release inside; onPress and
// onRelease fire at once for the driving controls (held buttons).
class Button : public Component {
public:
    std::function<void()> onClick;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    bool interactable = true;

    void click() { if (interactable && onClick) onClick(); }
    void press() { if (interactable && onPress) onPress(); }
    void release() { if (interactable && onRelease) onRelease(); }
    bool pressed = false;  // held by a pointer right now
};

class Toggle : public Component {
public:
    std::function<void(bool)> onValueChanged;
    bool interactable = true;

    bool isOn() const { return on_; }
    // Sets the state; fires onValueChanged if it changed and notify is true.
    void setIsOn(bool on, bool notify = true) {
        if (on == on_) return;
        on_ = on;
        if (notify && onValueChanged) onValueChanged(on_);
    }

private:
    bool on_ = false;
};

}  // namespace mivrel
