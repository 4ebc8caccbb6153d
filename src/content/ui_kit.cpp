/*
 * Builds the game's interface controls out of scene objects. A UiPlace describes where a control
 * sits, place() puts it on a new object as a UiRect, and the make functions then add images, text
 * and input components and return the object for further changes. The rounded, disc and check
 * shapes are generated once as white masks with soft edges, so one texture serves every colour
 * through the image's tint. Labels inside controls are children found again by name.
 */
#include "content/ui_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/scene.h"

namespace mivrel {

// One point serves as both anchors and the pivot, so size is the real size, and an anchor of {1,
// 1} pins the control's own far corner to the parent's.
UiPlace at(Vec2 anchor, Vec2 offset, Vec2 size) { return {anchor, anchor, anchor, offset, size}; }

// For example, margins of 8, 4, 8, 4 give position (0, 0) and size (-16, -8), while a left margin
// of 64 alone gives x = 32 and width -64.
UiPlace stretch(float left, float bottom, float right, float top) {
    // Anchored to the parent's corners; the size takes off both margins and
    // the position shifts the centre by half their difference.
    return {{0, 0},
            {1, 1},
            {0.5f, 0.5f},
            {(left - right) * 0.5f, (bottom - top) * 0.5f},
            {-(left + right), -(bottom + top)}};
}

namespace {

// Coverage of a shape sampled 4x4 per pixel, white with the coverage in alpha.
template <class Inside>
Texture coverageTexture(int w, int h, const char* name, Inside inside) {
    auto img = std::make_shared<Image>(w, h, name);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sixteen samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel in both
            // directions.
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5f) / 4, y + (sy + 0.5f) / 4) ? 1 : 0;
            // Integer division maps 0 hits to 0, 8 to 127 and 16 to 255. Only alpha is written;
            // the colour channels stay as the new image holds them.
            img->pixel(x, y)[3] = uint8_t(hits * 255 / 16);
        }
    return img;
}

float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
    // Projects the point on the segment and clamps to its ends, which gives strokes round caps.
    // The ends must differ, or the divisor is zero.
    float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
    float dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

// Leaves the rect's other fields alone, such as the order set by makeCanvas, so it can also move a
// control that already exists.
void setPlace(UiRect& r, const UiPlace& p) {
    r.anchorMin = p.anchorMin;
    r.anchorMax = p.anchorMax;
    r.pivot = p.pivot;
    r.anchoredPosition = p.position;
    r.size = p.size;
}

namespace {

UiRect& place(GameObject& g, const UiPlace& p) {
    auto& r = g.addComponent<UiRect>();
    setPlace(r, p);
    return r;
}

UiImage& roundedBackground(GameObject& g, Color color) {
    auto& img = g.addComponent<UiImage>();
    img.color = color;
    img.texture = roundedTexture();
    // The slice border equals the corner radius of the mask, so the curved parts lie wholly inside
    // the corner slices and the straight parts between them can stretch.
    img.sliceBorder = kRoundedBorder;
    return img;
}

Text& addLabel(Scene& s, GameObject& parent, UiPlace p, const std::string& text, int fontSize, TextAlign align) {
    // labelOf looks for exactly this name, so the two must change together.
    GameObject& l = s.createObject("Label", &parent.transform());
    place(l, p);
    auto& t = l.addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.alignment = align;
    t.color = uicolors::kText;
    return t;
}

}  // namespace

Texture roundedTexture() {
    static Texture tex = [] {
        const int n = 48;
        const float r = kRoundedBorder;
        return coverageTexture(n, n, "ui rounded", [&](float x, float y) {
            // (cx, cy) is the nearest point of the square inset by r. Beside a straight edge one
            // difference is zero and the test is a plain distance to that side; only in the
            // corners does it trace an arc.
            float cx = std::clamp(x, r, n - r), cy = std::clamp(y, r, n - r);
            float dx = x - cx, dy = y - cy;
            return dx * dx + dy * dy <= r * r;
        });
    }();
    return tex;
}

Texture discTexture() {
    // A radius of 31 in a 64-pixel image leaves one pixel clear all round, so the soft edge is not
    // cut off.
    static Texture tex = coverageTexture(64, 64, "ui disc", [](float x, float y) {
        float dx = x - 32, dy = y - 32;
        return dx * dx + dy * dy <= 31.0f * 31.0f;
    });
    return tex;
}

Texture checkTexture() {
    static Texture tex = coverageTexture(64, 64, "ui check", [](float x, float y) {
        const float w = 6.5f;  // half the stroke width
        // The two strokes share the point (26, 47), and their round caps overlap there into a
        // smooth bend.
        return segmentDistance(x, y, 12, 33, 26, 47) <= w || segmentDistance(x, y, 26, 47, 52, 17) <= w;
    });
    return tex;
}

GameObject& makeCanvas(Scene& s, const std::string& name, int order) {
    GameObject& g = s.createObject(name);
    place(g, stretch()).order = order;
    return g;
}

GameObject& makeCanvasPanel(Scene& s, const std::string& name, Transform* parent, UiPlace p, Color color,
                            bool rounded) {
    GameObject& g = s.createObject(name, parent);
    place(g, p);
    if (rounded) roundedBackground(g, color);
    else g.addComponent<UiImage>().color = color;
    return g;
}

GameObject& makeImage(Scene& s, const std::string& name, Transform* parent, UiPlace p, Texture texture, Color color) {
    GameObject& g = s.createObject(name, parent);
    place(g, p);
    auto& img = g.addComponent<UiImage>();
    img.texture = std::move(texture);
    img.color = color;
    img.raycastTarget = false;  // pictures do not stop the pointer
    return g;
}

GameObject& makeText(Scene& s, const std::string& name, Transform* parent, UiPlace p, const std::string& text,
                     int fontSize, Color color, TextAlign align) {
    GameObject& g = s.createObject(name, parent);
    place(g, p);
    auto& t = g.addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    return g;
}

GameObject& makeButton(Scene& s, const std::string& name, Transform* parent, UiPlace p, const std::string& label,
                       std::function<void()> onClick, Color color, int fontSize) {
    GameObject& g = s.createObject(name, parent);
    place(g, p);
    roundedBackground(g, color);
    g.addComponent<Button>().onClick = std::move(onClick);
    addLabel(s, g, stretch(8, 4, 8, 4), label, fontSize, TextAlign::MiddleCenter);
    return g;
}

GameObject& makeHoldButton(Scene& s, const std::string& name, Transform* parent, UiPlace p, const std::string& label,
                           std::function<void()> onPress, std::function<void()> onRelease, Color color, int fontSize) {
    // Built as an ordinary button with an empty click handler; the press and release handlers are
    // then set on the same Button.
    GameObject& g = makeButton(s, name, parent, p, label, {}, color, fontSize);
    auto* b = g.getComponent<Button>();
    b->onPress = std::move(onPress);
    b->onRelease = std::move(onRelease);
    return g;
}

GameObject& makeToggle(Scene& s, const std::string& name, Transform* parent, UiPlace p, const std::string& label,
                       bool isOn, std::function<void(bool)> onValueChanged, int fontSize) {
    GameObject& row = s.createObject(name, parent);
    place(row, p);
    // The box follows the row's height up to 48: a row of 30 gets 30, a row of 60 gets 48. p needs
    // an absolute height, because a stretched place holds minus its margins in size.y.
    const float box = std::min(p.size.y, 48.0f);
    GameObject& bg = s.createObject("Background", &row.transform());
    place(bg, {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {box, box}});
    roundedBackground(bg, {0.92f, 0.93f, 0.96f, 1});
    GameObject& check = s.createObject("Checkmark", &bg.transform());
    place(check, stretch(box * 0.12f));
    auto& mark = check.addComponent<UiImage>();
    mark.texture = checkTexture();
    mark.color = uicolors::kGood;
    // The label starts 16 to the right of the box, at 64 for a full-sized one.
    addLabel(s, row, stretch(box + 16, 0, 0, 0), label, fontSize, TextAlign::MiddleLeft);

    auto& t = row.addComponent<Toggle>();
    t.graphic = &check;
    // The starting state is set before the caller's handler is attached, so building the toggle
    // cannot call it.
    t.setIsOn(isOn, false);
    t.syncGraphic();
    t.onValueChanged = std::move(onValueChanged);
    return row;
}

GameObject& makeGroup(Scene& s, const std::string& name, Transform* parent, UiPlace p) {
    GameObject& g = s.createObject(name, parent);
    place(g, p);
    return g;
}

Text* labelOf(GameObject& control) {
    // Buttons and toggles keep their text in a child, while makeText puts it on the object itself,
    // hence the second lookup. The result is null when neither has one, so callers must check.
    if (Transform* l = control.transform().find("Label"))
        if (Text* t = l->gameObject().getComponent<Text>()) return t;
    return control.getComponent<Text>();
}

}  // namespace mivrel
