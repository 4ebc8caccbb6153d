// A text on the canvas: content, colour, size, alignment and line spacing.
// Drawing is the canvas's (ui_draw.h); this is what scripts read and set.
#pragma once

#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/game_object.h"

namespace mivrel {

struct TextLayoutCache;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    std::string text;  // UTF-8, drawn left to right as stored
    Color color{1, 1, 1, 1};
    int fontSize = 28;  // pixels at the 1280x720 reference canvas
    TextAlign alignment = TextAlign::MiddleCenter;
    // Factor of the font's line height between lines; a negative factor
    // draws each following line above the one before.
    float lineSpacing = 1.0f;
    bool enabled = true;
    bool bold = false;
    // Long lines break at spaces to fit the rect's width ('\n' always breaks).
    bool wordWrap = true;
    // A soft drop shadow under the glyphs, for texts over the 3D view.
    bool shadow = false;
    Color shadowColor{0, 0, 0, 0.6f};

    // The canvas keeps the last layout of this text here and makes it again
    // only when something it depends on changes.
    mutable std::shared_ptr<TextLayoutCache> layoutCache;
};

}  // namespace mivrel
