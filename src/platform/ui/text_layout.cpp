/*
 * Turns a Text into glyph rectangles: decode the string, break it into lines, place the block of
 * lines in the rect, then walk a pen along each line. The work is done for a rect at the origin,
 * and shift() moves the result to the rect's rounded place. layoutText() does this afresh on each
 * call, while layoutTextCached() keeps the origin layout on the Text and remembers how far it has
 * been shifted. Measuring a line already asks the FontSystem for its glyphs, so laying out a text
 * can add to the atlas.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/ui/font.h"

namespace mivrel {
namespace {

struct LineChars {
    std::vector<uint32_t> cps;
    float width = 0;
};

float advanceOf(FontSystem& fs, uint32_t cp, int px, bool bold) { return fs.glyph(cp, px, bold).advance; }

float widthOf(FontSystem& fs, const std::vector<uint32_t>& cps, size_t from, size_t to, int px, bool bold) {
    float w = 0;
    for (size_t i = from; i < to; ++i) w += advanceOf(fs, cps[i], px, bold);
    return w;
}

// Greedy breaking at spaces; a word wider than the rect stays whole.
void breakParagraph(FontSystem& fs, const std::vector<uint32_t>& para, float maxWidth, bool wrap, int px, bool bold,
                    std::vector<LineChars>& out) {
    // Without a usable width the paragraph stays one line, trailing spaces included; the wrapping
    // path below strips them.
    if (!wrap || maxWidth <= 0) {
        out.push_back({para, widthOf(fs, para, 0, para.size(), px, bold)});
        return;
    }
    size_t lineStart = 0;
    size_t i = 0;
    const size_t n = para.size();
    while (true) {
        // Extend the line word by word while it fits.
        size_t lineEnd = lineStart;  // one past the last character kept on the line
        size_t j = lineStart;
        // Each pass takes the spaces before a word together with the word. With every advance 10
        // and maxWidth 50, "ab cde fg" measures 20 for "ab" and 60 for "ab cde", so the line ends
        // after "ab"; "cde fg" is 60 again, which gives three lines.
        while (j < n) {
            size_t wordEnd = j;
            while (wordEnd < n && para[wordEnd] == ' ') ++wordEnd;
            while (wordEnd < n && para[wordEnd] != ' ') ++wordEnd;
            // Measured from the start of the line each time, so the spaces between its words count
            // towards the limit.
            float w = widthOf(fs, para, lineStart, wordEnd, px, bold);
            // The word does not fit, but the line already holds one, so this word is left for the
            // next line.
            if (w > maxWidth && lineEnd > lineStart) break;
            lineEnd = wordEnd;
            j = wordEnd;
            if (w > maxWidth) break;  // a single over-long word
        }
        // Only an empty paragraph arrives here with nothing taken. It still yields one empty line,
        // so a blank line in the text keeps its height.
        if (lineEnd == lineStart) lineEnd = n;
        std::vector<uint32_t> cps(para.begin() + lineStart, para.begin() + lineEnd);
        while (!cps.empty() && cps.back() == ' ') cps.pop_back();
        out.push_back({cps, widthOf(fs, cps, 0, cps.size(), px, bold)});
        i = lineEnd;
        while (i < n && para[i] == ' ') ++i;  // the break swallows its spaces
        if (i >= n) break;
        lineStart = i;
    }
}

// Laid out in a rect of the same size at the origin; the caller shifts it by
// the rect's place rounded to whole pixels, so glyphs stay on the pixel grid.
TextLayout layoutAtOrigin(const Text& t, const ScreenRect& placed, float scale) {
    const ScreenRect rect{0, 0, placed.width(), placed.height()};
    TextLayout out;
    FontSystem& fs = Engine::get().fonts();
    if (!fs.available() || t.text.empty() || scale <= 0) return out;
    // At least one pixel, however small the scale makes the font.
    const int px = std::max(1, int(std::lround(t.fontSize * scale)));
    out.pixelSize = px;

    std::vector<LineChars> lines;
    std::vector<uint32_t> para;
    for (uint32_t cp : decodeUtf8(t.text)) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            breakParagraph(fs, para, rect.width(), t.wordWrap, px, t.bold, lines);
            para.clear();
        } else {
            para.push_back(cp);
        }
    }
    // The text after the last '\n' has no terminator of its own. A text ending in '\n' therefore
    // gets an empty last line, which counts in the block's height.
    breakParagraph(fs, para, rect.width(), t.wordWrap, px, t.bold, lines);

    const LineMetrics m = fs.lineMetrics(px, t.bold);
    const float step = m.lineHeight * t.lineSpacing;
    // The block spans from the highest ascent to the lowest descent of its lines.
    float top = 0, bottom = 0;
    // Baselines are measured from the first line's. With ascender 20, descender 5 and step -30,
    // three lines sit at 0, -30 and -60, so top is -80, bottom is 5 and the block is 85 high; the
    // first baseline then lies 80 below the block's top.
    for (size_t i = 0; i < lines.size(); ++i) {
        float b = float(i) * step;
        if (i == 0 || b - m.ascender < top) top = b - m.ascender;
        if (i == 0 || b + m.descender > bottom) bottom = b + m.descender;
    }
    const float blockH = bottom - top;
    const int a = int(t.alignment);
    const int vertical = a / 3, horizontal = a % 3;  // 0 upper/left, 1 middle/center, 2 lower/right
    float blockTop = vertical == 0   ? rect.y0
                     : vertical == 1 ? rect.y0 + (rect.height() - blockH) * 0.5f
                                     : rect.y1 - blockH;
    const float firstBaseline = blockTop - top;

    for (size_t i = 0; i < lines.size(); ++i) {
        PlacedLine pl;
        // Rounded from the exact position line by line, so a fractional step does not add up
        // rounding errors.
        pl.baseline = std::round(firstBaseline + float(i) * step);
        pl.width = lines[i].width;
        pl.x = horizontal == 0   ? rect.x0
               : horizontal == 1 ? rect.x0 + (rect.width() - pl.width) * 0.5f
                                 : rect.x1 - pl.width;
        pl.x = std::round(pl.x);
        float pen = pl.x;
        for (uint32_t cp : lines[i].cps) {
            const GlyphInfo& g = fs.glyph(cp, px, t.bold);
            // Recorded before the drawable test, so a missing character is reported whether or not
            // it has pixels.
            if (g.missing) out.missingGlyphs = true;
            if (g.drawable) {
                PlacedGlyph q;
                // Only the drawn position is rounded; the pen keeps its fraction. Advances of 7.4
                // put glyphs at 0, 7 and 15 rather than at 0, 7 and 14.
                q.rect.x0 = std::round(pen) + g.left;
                q.rect.y0 = pl.baseline - g.top;
                q.rect.x1 = q.rect.x0 + g.width;
                q.rect.y1 = q.rect.y0 + g.height;
                q.atlasX = g.atlasX;
                q.atlasY = g.atlasY;
                q.width = g.width;
                q.height = g.height;
                q.line = int(i);
                out.glyphs.push_back(q);
            }
            pen += g.advance;
        }
        out.lines.push_back(pl);
    }
    return out;
}

void shift(TextLayout& lay, float dx, float dy) {
    for (PlacedGlyph& g : lay.glyphs) {
        g.rect.x0 += dx;
        g.rect.x1 += dx;
        g.rect.y0 += dy;
        g.rect.y1 += dy;
    }
    for (PlacedLine& l : lay.lines) {
        l.x += dx;
        l.baseline += dy;
    }
}

}  // namespace

// The inputs the kept layout was made from, and the shift (x0, y0) already applied to it. The
// width of -1 matches no ordinary rect, so a fresh cache is filled on first use.
struct TextLayoutCache {
    std::string text;
    int fontSize = 0;
    TextAlign alignment{};
    float lineSpacing = 0, width = -1, height = -1, scale = 0, x0 = 0, y0 = 0;
    bool wordWrap = false, bold = false;
    uint64_t generation = 0;
    TextLayout layout;
};

TextLayout layoutText(const Text& t, const ScreenRect& rect, float scale) {
    TextLayout lay = layoutAtOrigin(t, rect, scale);
    shift(lay, std::round(rect.x0), std::round(rect.y0));
    return lay;
}

// The returned layout belongs to the Text's cache, and the next call for the same Text may shift
// or replace it in place.
const TextLayout& layoutTextCached(const Text& t, const ScreenRect& rect, float scale) {
    if (!t.layoutCache) t.layoutCache = std::make_shared<TextLayoutCache>();
    TextLayoutCache& c = *t.layoutCache;
    const uint64_t gen = Engine::get().fonts().generation();
    const float x0 = std::round(rect.x0), y0 = std::round(rect.y0);
    // Colour and shadow are not compared because a layout holds neither. The generation is,
    // because clearing the atlas makes the stored atlasX and atlasY stale.
    if (c.text != t.text || c.fontSize != t.fontSize || c.alignment != t.alignment || c.lineSpacing != t.lineSpacing ||
        c.wordWrap != t.wordWrap || c.bold != t.bold || c.width != rect.width() || c.height != rect.height() ||
        c.scale != scale || c.generation != gen) {
        c.text = t.text;
        c.fontSize = t.fontSize;
        c.alignment = t.alignment;
        c.lineSpacing = t.lineSpacing;
        c.wordWrap = t.wordWrap;
        c.bold = t.bold;
        c.width = rect.width();
        c.height = rect.height();
        c.scale = scale;
        c.generation = gen;
        c.layout = layoutAtOrigin(t, rect, scale);
        // A new layout lies at the origin, so the shift applied so far starts again from zero.
        c.x0 = c.y0 = 0;
    }
    // Only the difference from the last shift is applied: a rect going from x 100 to 130 moves the
    // glyphs by 30. Both ends are whole pixels, so the glyphs stay on the grid.
    shift(c.layout, x0 - c.x0, y0 - c.y0);
    c.x0 = x0;
    c.y0 = y0;
    return c.layout;
}

}  // namespace mivrel
