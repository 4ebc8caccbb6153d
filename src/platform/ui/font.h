// Glyphs for the canvas: fonts found through fontconfig, rasterised with
// FreeType into one glyph atlas.
//
// The main font is one that covers the Arabic presentation forms (the
// shaper hands texts over in those forms, in visual order); a character the
// main font lacks is looked up in the other installed fonts, per glyph.
// The atlas is an Image whose alpha holds glyph coverage (rgb is white),
// drawn as alphaTexture quads tinted by the text colour.
//
// Each engine has its font system (Engine::fonts()), with an atlas of its
// own. The font files it draws from are opened once for the process: which
// font draws a character depends on what is installed, never on a run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/image.h"
#include "platform/ui/utf8.h"

namespace mivrel {

struct GlyphInfo {
    bool drawable = false;  // has pixels (spaces and zero-width marks have none)
    float advance = 0;      // pixels to the next glyph's origin
    int left = 0, top = 0;  // bitmap offset from the pen position (top: up from the baseline)
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;  // top-left corner of its pixels in the atlas (which may grow,
                                 // so texture coordinates are made from the atlas's final size)
    bool missing = false;        // no installed font has this character
};

struct LineMetrics {
    float ascender = 0;    // pixels above the baseline
    float descender = 0;   // pixels below the baseline (positive)
    float lineHeight = 0;  // baseline to baseline at line spacing 1
};

class FontSystem {
public:
    FontSystem();
    ~FontSystem();

    // False when no font could be opened: texts are then not drawn.
    bool available();
    // The atlas image; its version grows whenever glyphs are added.
    const Texture& atlas();

    LineMetrics lineMetrics(int pixelSize, bool bold = false);
    // The glyph of a code point at a pixel size, rasterised on first use.
    // The reference stays valid until the atlas is next cleared (see
    // beginLayout).
    const GlyphInfo& glyph(uint32_t codepoint, int pixelSize, bool bold = false);

    // Path of the font file that draws this code point; empty if none.
    std::string fontFileFor(uint32_t codepoint, bool bold = false);
    std::string mainFontFile();

    // Grows whenever the atlas is cleared (glyph places kept elsewhere go stale).
    uint64_t generation() const;

    // Called once before a frame's texts are laid out: a full atlas is
    // cleared here, never in the middle of a frame's glyphs.
    void beginLayout();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mivrel
