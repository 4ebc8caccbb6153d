// The canvas, rectangles anchored on it, panels, buttons and toggles.
//
// Layout works on a 1280x720 reference canvas scaled to the screen (see
// canvas.h for the scale rule). Every UI object carries a UiRect; a rect is
// placed inside its parent's rect (the screen for a root) by anchors and an
// offset, as in common UI toolkits. Only objects active in the hierarchy are
// laid out, drawn and hit by pointers.
#pragma once

#include <cstdint>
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

    // Creation number: ties of `order` between canvases keep creation order.
    uint64_t sequence() const { return sequence_; }

    void onAttached() override;
    void onDetached() override;

private:
    uint64_t sequence_ = 0;
};

// A coloured (optionally textured) rectangle: backgrounds, panels, icons.
class UiImage : public Component {
public:
    Color color{1, 1, 1, 1};
    Texture texture;  // null: plain colour
    bool enabled = true;
    // Catches pointers: a panel over buttons keeps them from being pressed.
    bool raycastTarget = true;
    // Nine-slice border in texture pixels (0: the texture is stretched whole).
    // Drawn at the same size in reference pixels, so rounded corners keep
    // their shape on any rect.
    float sliceBorder = 0;
};

// A pressable rectangle. onClick fires on release inside; onPress and
// onRelease fire at once for the driving controls (held buttons).
class Button : public Component {
public:
    std::function<void()> onClick;
    std::function<void()> onPress;
    std::function<void()> onRelease;
    bool interactable = true;

    void click() {
        if (interactable && onClick) onClick();
    }
    void press() {
        if (interactable && onPress) onPress();
    }
    void release() {
        if (interactable && onRelease) onRelease();
    }
    bool pressed = false;  // held by a pointer right now

    // A held button that goes away (hidden or destroyed) is let go by its
    // pointer without further calls.
    void onActiveChanged(bool active) override;
    void onDetached() override;
};

// A switch with a check mark. Clicking flips it and fires onValueChanged.
class Toggle : public Component {
public:
    std::function<void(bool)> onValueChanged;
    bool interactable = true;
    // The check mark: shown while the toggle is on (may be null).
    GameObject* graphic = nullptr;

    bool isOn() const { return on_; }
    // Sets the state; fires onValueChanged if it changed and notify is true.
    void setIsOn(bool on, bool notify = true) {
        if (on == on_) return;
        on_ = on;
        syncGraphic();
        if (notify && onValueChanged) onValueChanged(on_);
    }
    // What a click does.
    void toggle() {
        if (interactable) setIsOn(!on_);
    }
    // Shows or hides the check mark to match the state (after setting `graphic`).
    void syncGraphic() {
        if (graphic) graphic->setActive(on_);
    }

    void onActiveChanged(bool active) override;
    void onDetached() override;

private:
    bool on_ = false;
};

}  // namespace mivrel
