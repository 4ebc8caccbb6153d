// Placing a Text's glyphs in its rect: lines broken at '\n' (and at spaces
// when the text wraps), each line aligned on its own, the block of lines
// aligned in the rect. Line i's baseline lies i x lineSpacing x line height
// below the first, so a negative spacing stacks the lines upwards.
#pragma once

#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace mivrel {

struct PlacedGlyph {
    ScreenRect rect;             // window pixels
    int atlasX = 0, atlasY = 0;  // its pixels in the glyph atlas
    int width = 0, height = 0;
    int line = 0;
};

struct PlacedLine {
    float baseline = 0;  // window pixels, y down
    float x = 0;         // where the line starts
    float width = 0;
};

struct TextLayout {
    int pixelSize = 0;
    std::vector<PlacedGlyph> glyphs;
    std::vector<PlacedLine> lines;
    bool missingGlyphs = false;  // some character had no font (drawn as a box)
};

TextLayout layoutText(const Text& text, const ScreenRect& rect, float scale);

// The same, kept on the Text between frames: made again only when the
// content, a setting, the rect's size, the scale or the atlas changed
// (moving the rect only shifts the kept glyphs).
const TextLayout& layoutTextCached(const Text& text, const ScreenRect& rect, float scale);

}  // namespace mivrel
