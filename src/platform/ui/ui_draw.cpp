/*
 * Builds the frame's list of quads by walking the laid-out canvas elements in order, adding each
 * element's image first and its text on top. Glyph quads go in without texture coordinates and are
 * noted as pending. Once the texts are all laid out, the atlas has its final size and the pending
 * quads get their texture and coordinates. The atlas may be cleared only before the walk starts,
 * which is why beginLayout() comes first.
 */
#include "platform/ui/ui_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_components.h"

namespace mivrel {
namespace {

// A button held down by a finger looks pressed: darker and a little sunk.
constexpr float kPressedShade = 0.62f;
constexpr float kPressedInset = 0.04f;  // of the smaller side

// Works on a copy, so the component keeps its own colour; alpha is left alone.
UiImage pressedLook(const UiImage& img) {
    UiImage look = img;
    look.color.r *= kPressedShade;
    look.color.g *= kPressedShade;
    look.color.b *= kPressedShade;
    return look;
}

ScreenRect inset(const ScreenRect& r, float by) {
    ScreenRect out = r;
    out.x0 += by;
    out.x1 -= by;
    out.y0 += by;
    out.y1 -= by;
    return out;
}

void addImage(UiDrawList& list, const UiImage& img, const ScreenRect& r, float scale) {
    if (!img.enabled || img.color.a <= 0 || r.width() <= 0 || r.height() <= 0) return;
    const Texture& tex = img.texture;
    if (!tex || img.sliceBorder <= 0 || tex->width <= 0 || tex->height <= 0) {
        list.quads.push_back({tex, r.x0, r.y0, r.x1, r.y1, 0, 0, 1, 1, img.color, false});
        return;
    }
    // Nine slices: corners keep their size, edges stretch one way, the
    // middle both. Borders shrink together on a rect too small for them.
    float b = img.sliceBorder * scale;
    // A border of 16 at scale 1.5 is 24 pixels, but on a rect 30 high it is cut to 15 on both
    // axes, so the corners stay square.
    b = std::min({b, r.width() * 0.5f, r.height() * 0.5f});
    // The texture side is cut in texels, independent of the screen: a border of 16 in a texture 64
    // wide ends at u 0.25.
    const float bu = std::min(0.5f, img.sliceBorder / tex->width);
    const float bv = std::min(0.5f, img.sliceBorder / tex->height);
    const float xs[4] = {r.x0, r.x0 + b, r.x1 - b, r.x1};
    const float ys[4] = {r.y0, r.y0 + b, r.y1 - b, r.y1};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // When the borders meet, the middle row or column has no extent and is left out.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            list.quads.push_back(
                {tex, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], img.color, false});
        }
}

// Glyph quads keep their atlas pixel place until the frame's texts are all
// laid out: the atlas may grow meanwhile, and the coordinates are made from
// its final size.
struct PendingGlyph {
    size_t quad;
    int ax, ay, w, h;
};

void addText(UiDrawList& list, std::vector<PendingGlyph>& pending, const Text& t, const ScreenRect& r, float scale) {
    if (!t.enabled || t.text.empty() || t.color.a <= 0) return;
    const TextLayout& lay = layoutTextCached(t, r, scale);
    auto emit = [&](float dx, float dy, Color c) {
        for (const PlacedGlyph& g : lay.glyphs) {
            // Stored as an index because a pointer into quads would dangle when the vector
            // reallocates.
            pending.push_back({list.quads.size(), g.atlasX, g.atlasY, g.width, g.height});
            UiQuad q;
            q.x0 = g.rect.x0 + dx;
            q.y0 = g.rect.y0 + dy;
            q.x1 = g.rect.x1 + dx;
            q.y1 = g.rect.y1 + dy;
            q.color = c;
            q.alphaTexture = true;
            list.quads.push_back(q);
        }
    };
    // The shadows of the whole text are emitted before its glyphs, so no shadow falls on a
    // neighbouring letter.
    if (t.shadow) {
        float off = std::max(1.0f, std::round(2 * scale));
        Color c = t.shadowColor;
        // The shadow fades with its text: 0.6 under a text at alpha 0.5 becomes 0.3.
        c.a *= t.color.a;
        emit(off, off, c);
    }
    emit(0, 0, t.color);
}

}  // namespace

UiDrawList buildUiDrawList(SceneManager& scenes, int screenW, int screenH) {
    UiDrawList list;
    const float scale = canvasScale(screenW, screenH);
    if (scale <= 0) return list;
    FontSystem& fonts = Engine::get().fonts();
    fonts.beginLayout();
    std::vector<PendingGlyph> pending;
    for (const UiElement& e : layoutCanvas(scenes, screenW, screenH)) {
        if (UiImage* img = e.object->getComponent<UiImage>()) {
            const Button* b = e.object->getComponent<Button>();
            // The inset follows the smaller side: a 200 x 50 button shrinks by 2 pixels on each
            // edge. Text on the same element keeps the full rect.
            if (b && b->pressed)
                addImage(list, pressedLook(*img),
                         inset(e.screen, kPressedInset * std::min(e.screen.width(), e.screen.height())), scale);
            else addImage(list, *img, e.screen, scale);
        }
        if (Text* t = e.object->getComponent<Text>()) addText(list, pending, *t, e.screen, scale);
    }
    if (!pending.empty()) {
        // Fetched after the loop because growing replaces the image. A glyph at x 64 and 32 wide
        // spans u 0.125 to 0.1875 in an atlas of 512, but 0.0625 to 0.09375 once it is 1024.
        const Texture& atlas = fonts.atlas();
        const float iw = 1.0f / atlas->width, ih = 1.0f / atlas->height;
        for (const PendingGlyph& p : pending) {
            UiQuad& q = list.quads[p.quad];
            q.texture = atlas;
            q.u0 = p.ax * iw;
            q.v0 = p.ay * ih;
            q.u1 = (p.ax + p.w) * iw;
            q.v1 = (p.ay + p.h) * ih;
        }
    }
    return list;
}

}  // namespace mivrel
