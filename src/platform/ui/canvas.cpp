/*
 * Turns the tree of UiRect objects into a flat list of window rectangles in drawing order.
 * layoutCanvas picks the root rects of the running scenes, sorts them and lets a Walker descend
 * from each, laying every rect out inside its nearest ancestor rect. Layout stays in reference
 * pixels, and toScreen converts only the results, so children never build on scaled values.
 */
#include "platform/ui/canvas.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_registry.h"

namespace mivrel {

float canvasScale(int screenW, int screenH) {
    // Zero stands for no usable screen; layoutCanvas tests for it before dividing by the scale.
    if (screenW <= 0 || screenH <= 0) return 0;
    return std::min(screenW / kReferenceWidth, screenH / kReferenceHeight);
}

// With a parent 1280 wide, both x anchors and the pivot at 1, size 100 and position -20, px is
// 1260 and the rect runs from 1160 to 1260.
RefRect layoutRect(const UiRect& r, const RefRect& p) {
    // Anchors span part of the parent; the size is added to that span, and
    // the pivot sits at anchoredPosition from the point of the span the
    // pivot names.
    const float ax0 = p.x0 + p.width() * r.anchorMin.x, ax1 = p.x0 + p.width() * r.anchorMax.x;
    const float ay0 = p.y0 + p.height() * r.anchorMin.y, ay1 = p.y0 + p.height() * r.anchorMax.y;
    const float w = (ax1 - ax0) + r.size.x, h = (ay1 - ay0) + r.size.y;
    const float px = ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y;
    RefRect out;
    out.x0 = px - w * r.pivot.x;
    out.y0 = py - h * r.pivot.y;
    out.x1 = out.x0 + w;
    out.y1 = out.y0 + h;
    return out;
}

ScreenRect toScreen(const RefRect& r, float scale, int screenH) {
    // Flipping y swaps the edges: at scale 1.5 and height 1080, y from 620 to 720 becomes 0 to
    // 150.
    return {r.x0 * scale, screenH - r.y1 * scale, r.x1 * scale, screenH - r.y0 * scale};
}

namespace {

struct Walker {
    float scale;
    int screenH;
    std::vector<UiElement>& out;

    void visit(GameObject& obj, const RefRect& parent) {
        // An object without a UiRect adds no element and passes its parent's rect on to its
        // children.
        RefRect mine = parent;
        if (UiRect* r = obj.getComponent<UiRect>()) {
            mine = layoutRect(*r, parent);
            out.push_back({&obj, r, toScreen(mine, scale, screenH)});
        }
        // Children by order; equal orders keep their place (stable sort).
        std::vector<std::pair<int, GameObject*>> kids;
        for (Transform* t : obj.transform().children()) {
            GameObject& c = t->gameObject();
            if (!c.activeSelf() || c.destroyed()) continue;
            UiRect* cr = c.getComponent<UiRect>();
            kids.emplace_back(cr ? cr->order : 0, &c);
        }
        std::stable_sort(kids.begin(), kids.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [order, c] : kids) visit(*c, mine);
    }
};

bool hasRectAbove(const GameObject& obj) {
    for (Transform* t = obj.transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<UiRect>()) return true;
    return false;
}

}  // namespace

std::vector<UiElement> layoutCanvas(SceneManager& scenes, int screenW, int screenH) {
    std::vector<UiElement> out;
    const float scale = canvasScale(screenW, screenH);
    if (scale <= 0) return out;
    const std::vector<Scene*> running = scenes.runningScenes();

    std::vector<UiRect*> roots;
    for (UiRect* r : liveUiRects()) {
        GameObject& g = r->gameObject();
        if (g.destroyed() || !g.activeInHierarchy()) continue;
        if (std::find(running.begin(), running.end(), &g.scene()) == running.end()) continue;
        // A nested rect is reached by the walk from its ancestor; as a root it would be listed
        // twice.
        if (hasRectAbove(g)) continue;
        roots.push_back(r);
    }
    std::sort(roots.begin(), roots.end(), [](UiRect* a, UiRect* b) {
        if (a->order != b->order) return a->order < b->order;
        // std::sort is not stable, so the sequence settles equal orders.
        return a->sequence() < b->sequence();
    });

    // A 1920x720 window has scale 1, so roots get 1920x720 reference pixels to anchor in, not
    // 1280x720.
    const RefRect screen{0, 0, screenW / scale, screenH / scale};
    Walker w{scale, screenH, out};
    for (UiRect* r : roots) w.visit(r->gameObject(), screen);
    return out;
}

}  // namespace mivrel
