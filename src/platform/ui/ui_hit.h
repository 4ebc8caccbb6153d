// Which control a pointer at a screen point reaches.
//
// The topmost element under the point that catches pointers (a button, a
// toggle, or an image with raycastTarget) takes the hit; the control is the
// first Button or Toggle on that element or above it in its hierarchy. A
// panel drawn over a button therefore shields it.
#pragma once

#include "platform/ui/canvas.h"

namespace mivrel {

class Button;
class GameObject;
class SceneManager;
class Toggle;

struct UiHit {
    GameObject* element = nullptr;  // what caught the pointer (nullptr: nothing)
    Button* button = nullptr;
    Toggle* toggle = nullptr;
    ScreenRect rect;  // the control's rect (to tell when a finger slides off)
};

UiHit hitTest(SceneManager& scenes, int screenW, int screenH, float x, float y);
// The same on a layout already made this frame.
UiHit hitTest(const std::vector<UiElement>& layout, float x, float y);

}  // namespace mivrel
