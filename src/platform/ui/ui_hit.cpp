/*
 * Finds the control under a point by searching the canvas layout from its end, since later
 * elements are drawn on top. The first element that catches pointers ends the search, even if no
 * control is found on it or above it.
 */
#include "platform/ui/ui_hit.h"

#include "platform/ui/ui_components.h"

namespace mivrel {

UiHit hitTest(SceneManager& scenes, int screenW, int screenH, float x, float y) {
    return hitTest(layoutCanvas(scenes, screenW, screenH), x, y);
}

UiHit hitTest(const std::vector<UiElement>& layout, float x, float y) {
    UiHit hit;
    for (auto it = layout.rbegin(); it != layout.rend(); ++it) {
        if (!it->screen.contains(x, y)) continue;
        GameObject& g = *it->object;
        UiImage* img = g.getComponent<UiImage>();
        bool catches =
            g.getComponent<Button>() || g.getComponent<Toggle>() || (img && img->enabled && img->raycastTarget);
        if (!catches) continue;
        hit.element = &g;
        // The handler: this element or the nearest ancestor with a control.
        for (Transform* t = &g.transform(); t; t = t->parent()) {
            GameObject& o = t->gameObject();
            Button* b = o.getComponent<Button>();
            Toggle* tg = o.getComponent<Toggle>();
            if (!b && !tg) continue;
            hit.button = b;
            // An object carrying both controls acts as a button.
            hit.toggle = b ? nullptr : tg;
            // The control may be an ancestor with a rect of its own; if it is not in the layout,
            // hit.rect keeps its default.
            for (const UiElement& e : layout)
                if (e.object == &o) hit.rect = e.screen;
            break;
        }
        return hit;
    }
    return hit;
}

}  // namespace mivrel
