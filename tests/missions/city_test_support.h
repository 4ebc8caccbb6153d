// The real city scene, headless, reached from the start-up scene as in a
// run, with the player's car driven through the on-screen controls.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "game_test_support.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/canvas.h"
#include "progress/alldata.h"
#include "racing/gamemanager.h"

namespace mivrel::testing {

struct CityDriveTest : GameTest {
    static constexpr float kDt = 1.0f / 60;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        ASSERT_NE(alldata::Instance, nullptr);
    }
    // Runs frames until `done` holds or `limit` seconds have gone; whether it held.
    bool until(const std::function<bool()>& done, float limit) {
        return GameTest::until(done, int(limit / kDt + 0.5f));
    }
    void openCity() {
        engine->scenes().openNow("freeride1");
        frame();
        ASSERT_NE(gamemanager::instace, nullptr);
    }
    std::string sceneName() { return engine->scenes().activeSceneName(); }
    SettingsStore& settings() { return engine->settings(); }
    GameObject* player() { return gamemanager::instace->theplayer; }
    GameObject* named(const std::string& name) {
        for (const auto& g : engine->scene().objects())
            if (!g->destroyed() && g->name() == name) return g.get();
        return nullptr;
    }
    bool showing(const std::string& name) {
        GameObject* g = named(name);
        return g && g->activeInHierarchy();
    }

    // Stands the player's car at `at` facing `dir`, at rest.
    void placeCar(Vec3 at, Vec3 dir) {
        GameObject* car = player();
        car->transform().setPositionAndRotation(at + Vec3{0, 0.05f, 0}, Quat::lookRotation(dir));
        auto* rb = car->getComponent<Rigidbody>();
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }

    // The screen point of the middle of a UI object.
    bool centreOf(const std::string& name, float& x, float& y) {
        for (const UiElement& e : layoutCanvas(engine->scenes(), 1280, 720))
            if (e.object->name() == name) {
                x = (e.screen.x0 + e.screen.x1) / 2;
                y = (e.screen.y0 + e.screen.y1) / 2;
                return true;
            }
        return false;
    }
    // A tap on an on-screen button.
    void tap(const std::string& name) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(name, x, y)) << name << " is not on the screen";
        input().pointerDown(0, x, y);
        frame();
        input().pointerUp(0, x, y);
        frame();
    }
    // Holds a finger on a HUD control until `done` or `limit` seconds.
    bool holdUntil(const std::string& control, const std::function<bool()>& done, float limit) {
        float x = 0, y = 0;
        EXPECT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        input().pointerDown(1, x, y);
        const bool ok = until(done, limit);
        input().pointerUp(1, x, y);
        frame();
        return ok;
    }
};

}  // namespace mivrel::testing
