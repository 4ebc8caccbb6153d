// Canvas layout: where every active UiRect lies on the screen.
//
// The canvas is designed at 1280x720 reference pixels. It is scaled by the
// smaller of width/1280 and height/720, so the whole reference layout always
// fits: on a wider screen the canvas grows wider (corner-anchored controls
// move out to the corners), on a taller one it grows taller. Layout runs in
// reference pixels with the origin at the bottom-left; the results are
// handed out in window pixels with the origin at the top-left, as the
// renderer and the pointer events use them.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class SceneManager;
class UiRect;

constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

// Reference pixels to window pixels for a screen of this size.
float canvasScale(int screenW, int screenH);

// A rectangle in reference pixels, origin bottom-left.
struct RefRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

// A rectangle in window pixels, origin top-left (y grows downwards).
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool contains(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The rect's place inside its parent's rect.
RefRect layoutRect(const UiRect& r, const RefRect& parent);
ScreenRect toScreen(const RefRect& r, float scale, int screenH);

// One laid-out UI object, in drawing order (later ones are drawn on top).
struct UiElement {
    GameObject* object = nullptr;
    UiRect* rect = nullptr;
    ScreenRect screen;
};

// Every UI object active in the running scenes, in drawing order: canvases
// (root rects) by `order` then creation, children after their parent,
// siblings by `order` then their place among the children.
std::vector<UiElement> layoutCanvas(SceneManager& scenes, int screenW, int screenH);

}  // namespace mivrel
