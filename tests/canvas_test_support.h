// Helpers for tests that press the canvas's controls the way a player does.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/ui/canvas.h"

namespace mivrel::testing {

// Presses and lifts the mouse on the middle of a control's rect on a screen
// of w x h, running one frame after each.
inline void clickOn(SceneManager& scenes, GameObject& control, int w, int h, const std::function<void()>& frame) {
    for (auto& e : layoutCanvas(scenes, w, h))
        if (e.object == &control) {
            float x = (e.screen.x0 + e.screen.x1) / 2, y = (e.screen.y0 + e.screen.y1) / 2;
            Engine::get().input().pointerDown(-1, x, y);
            frame();
            Engine::get().input().pointerUp(-1, x, y);
            frame();
            return;
        }
    ADD_FAILURE() << control.name() << " is not on the screen";
}

// The live object of the scene with this name; throws if there is none.
inline GameObject& named(Scene& scene, const std::string& name) {
    for (auto& o : scene.objects())
        if (o->name() == name && !o->destroyed()) return *o;
    throw std::runtime_error("no object " + name);
}

}  // namespace mivrel::testing
