// What the canvas hands the renderer each frame: screen-space quads, in
// drawing order, in window pixels with the origin at the top-left corner.
#pragma once

#include <vector>

#include "platform/render/image.h"
#include "platform/ui/text.h"

namespace mivrel {

class SceneManager;

struct UiQuad {
    Texture texture;                       // null: plain colour
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, top-left origin
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates, v down
    Color color{1, 1, 1, 1};               // multiplies the texture
    bool alphaTexture = false;             // texture holds coverage in its alpha only (glyph atlases)
};

struct UiDrawList {
    std::vector<UiQuad> quads;
};

// Lays out every active canvas element of the running scenes for a screen
// of the given size and lists what to draw.
UiDrawList buildUiDrawList(SceneManager& scenes, int screenW, int screenH);

}  // namespace mivrel
