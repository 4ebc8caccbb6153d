// A scene built in place for canvas tests.
#pragma once

#include <functional>

#include "platform/ui/ui_components.h"
#include "test_support.h"

namespace mivrel::testing {

struct UiFixture : EngineFixture {
    // Opens a scene made by `build` as the active scene.
    Scene& open(const std::function<void(Scene&)>& build) {
        engine->scenes().registerScene("uitest", build);
        engine->scenes().openNow("uitest");
        return engine->scenes().activeScene();
    }
};

inline UiRect& addRect(GameObject& g, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto& r = g.addComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.size = size;
    return r;
}

}  // namespace mivrel::testing
