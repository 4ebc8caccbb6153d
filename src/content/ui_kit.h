// Helpers the scene builders use to put screens together: canvases, panels,
// texts, buttons, held driving buttons, toggles and images, each a scene
// object with a UiRect and the component that makes it what it is.
//
// Places are given in reference pixels of the 1280x720 canvas:
//   at(kTopRight, {-20, -20}, {200, 60})  a 200x60 rect 20 in from the top-right corner
//   stretch(10)                            the parent's rect less 10 on every side
#pragma once

#include <functional>
#include <string>

#include "platform/ui/ui_components.h"

namespace mivrel {

class Scene;

struct UiPlace {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{0, 0};
    Vec2 size{100, 40};
};

// Points of the parent's rect (also used as pivots).
inline constexpr Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};
inline constexpr Vec2 kLeft{0, 0.5f}, kCenter{0.5f, 0.5f}, kRight{1, 0.5f};
inline constexpr Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1};

// A rect of `size` whose `anchor` point sits `offset` from the same point of the parent.
UiPlace at(Vec2 anchor, Vec2 offset, Vec2 size);
// The parent's rect less the margins.
UiPlace stretch(float left, float bottom, float right, float top);
inline UiPlace stretch(float margin = 0) { return stretch(margin, margin, margin, margin); }

// Moves a rect to a new place (a layout change).
void setPlace(UiRect& r, const UiPlace& p);
// An empty rect: a group of controls shown and hidden together.
GameObject& makeGroup(Scene& s, const std::string& name, Transform* parent, UiPlace place = stretch(0));

// The game's palette.
namespace uicolors {
inline constexpr Color kPanel{0.08f, 0.09f, 0.12f, 0.88f};
inline constexpr Color kBackdrop{0.05f, 0.06f, 0.08f, 1};
inline constexpr Color kButton{0.16f, 0.45f, 0.85f, 1};
inline constexpr Color kButtonDark{0.22f, 0.24f, 0.3f, 0.92f};
inline constexpr Color kAccent{1.0f, 0.72f, 0.16f, 1};
inline constexpr Color kGood{0.3f, 0.78f, 0.38f, 1};
inline constexpr Color kBad{0.86f, 0.26f, 0.24f, 1};
inline constexpr Color kText{1, 1, 1, 1};
inline constexpr Color kTextDim{0.75f, 0.78f, 0.84f, 1};
}  // namespace uicolors

// Textures made in code: a white rounded rectangle for nine-slice panels
// and buttons (corner radius kRoundedBorder), a white disc, a check mark.
Texture roundedTexture();
Texture discTexture();
Texture checkTexture();
inline constexpr float kRoundedBorder = 14;

// A full-screen root for a screen's UI; `order` stacks canvases.
GameObject& makeCanvas(Scene& s, const std::string& name, int order = 0);
// A rect with a rounded background (rounded false: square corners).
GameObject& makeCanvasPanel(Scene& s, const std::string& name, Transform* parent, UiPlace place,
                            Color color = uicolors::kPanel, bool rounded = true);
GameObject& makeImage(Scene& s, const std::string& name, Transform* parent, UiPlace place, Texture texture,
                      Color color = uicolors::kText);
GameObject& makeText(Scene& s, const std::string& name, Transform* parent, UiPlace place, const std::string& text,
                     int fontSize = 28, Color color = uicolors::kText, TextAlign align = TextAlign::MiddleCenter);
// A button with a centred label in a child object named "Label".
GameObject& makeButton(Scene& s, const std::string& name, Transform* parent, UiPlace place, const std::string& label,
                       std::function<void()> onClick = {}, Color color = uicolors::kButton, int fontSize = 28);
// A button held down for the driving controls: onPress when a finger goes
// down on it, onRelease when it lifts or slides off.
GameObject& makeHoldButton(Scene& s, const std::string& name, Transform* parent, UiPlace place,
                           const std::string& label, std::function<void()> onPress, std::function<void()> onRelease,
                           Color color = uicolors::kButtonDark, int fontSize = 28);
// A row with a box, its check mark ("Checkmark", shown while on) and a
// label ("Label") to the right of the box. The whole row takes clicks.
GameObject& makeToggle(Scene& s, const std::string& name, Transform* parent, UiPlace place, const std::string& label,
                       bool isOn = false, std::function<void(bool)> onValueChanged = {}, int fontSize = 28);

// The Text of a button's or toggle's "Label" child (or of the object itself).
Text* labelOf(GameObject& control);

}  // namespace mivrel
