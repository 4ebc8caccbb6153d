// The real game headless for the mission scenes: started as usual up to the
// main menu, then a mission scene opened, with the screen's controls
// pressed and held the way a player's fingers do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "canvas_test_support.h"
#include "content/game_content.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/alldata.h"
#include "racing/gamemanager.h"
#include "test_support.h"

namespace mivrel::testing {

struct MissionTest : ::testing::Test, EngineFixture {
    InputSystem& in = InputSystem::get();

    void SetUp() override {
        in.reset();
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        for (int i = 0; i < 20 && engine->scenes().activeSceneName() != "mainmenu"; ++i) frame();
        ASSERT_EQ(engine->scenes().activeSceneName(), "mainmenu");
        ASSERT_NE(alldata::Instance, nullptr);
    }
    void TearDown() override { in.reset(); }

    void frame() {
        in.beginFrame(engine->scenes(), 1280, 720);
        engine->frame(1.0f / 60);
    }
    void seconds(float s) {
        for (int i = 0; i < int(s * 60 + 0.5f); ++i) frame();
    }
    // Opens a scene at once and runs its first frame.
    void open(const std::string& scene) {
        engine->scenes().openNow(scene);
        frame();
        ASSERT_EQ(engine->scenes().activeSceneName(), scene);
    }
    // Runs frames until the named scene is the active one (through the
    // loading screen); false if it did not come within `limit` seconds.
    bool waitForScene(const std::string& name, float limit = 10) {
        for (int i = 0; i < int(limit * 60); ++i) {
            if (engine->scenes().activeSceneName() == name) return true;
            frame();
        }
        return engine->scenes().activeSceneName() == name;
    }
    Scene& scene() { return engine->scene(); }
    SettingsStore& settings() { return engine->settings(); }
    GameObject& obj(const std::string& name) { return named(scene(), name); }
    GameObject* player() { return gamemanager::instace ? gamemanager::instace->theplayer : nullptr; }
    SmoothLookAtMain& chase() { return *scene().findWithTag("MainCamera")->getComponent<SmoothLookAtMain>(); }
    // The car the controls drive now (the one the camera follows).
    GameObject& driven() { return chase().target->gameObject(); }
    float speedMph(GameObject& car) { return car.getComponent<CarController>()->currentSpeed(); }
    std::string info() { return obj("infotext").getComponent<Text>()->text; }

    // Clicks a control as a player's finger does.
    void click(const std::string& control) {
        clickOn(engine->scenes(), obj(control), 1280, 720, [this] { frame(); });
    }
    bool centreOf(const std::string& name, float& x, float& y) {
        for (const UiElement& e : layoutCanvas(engine->scenes(), 1280, 720))
            if (e.object->name() == name && e.object->activeInHierarchy()) {
                x = (e.screen.x0 + e.screen.x1) / 2;
                y = (e.screen.y0 + e.screen.y1) / 2;
                return true;
            }
        return false;
    }
    // Puts a finger down on a HUD control (finger `id`) and lifts it.
    void press(const std::string& control, int id = 0) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        in.pointerDown(id, x, y);
    }
    void lift(const std::string& control, int id = 0) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        in.pointerUp(id, x, y);
    }
    // Holds a control down while `keepGoing` says so (at most `limit` s).
    template <class F>
    void holdWhile(const std::string& control, F keepGoing, float limit = 30) {
        press(control);
        for (int i = 0; i < int(limit * 60) && keepGoing(); ++i) frame();
        lift(control);
        frame();
    }
    // Brakes to a standstill with the foot brake, then pulls the handbrake
    // for a second.
    void stop(GameObject& car) {
        holdWhile("down", [&] { return forwardSpeed(car) > 0.3f; }, 10);
        press("handbrake", 1);
        seconds(1);
        lift("handbrake", 1);
        frame();
    }
    static float forwardSpeed(GameObject& car) {
        return dot(car.getComponent<Rigidbody>()->velocity(), car.transform().forward());
    }
    // Stands a car still at a point, heading `yaw` (a set-up step, not driving).
    void place(GameObject& car, Vec3 at, float yaw) {
        car.transform().setPositionAndRotation(at + Vec3{0, 0.05f, 0}, Quat::euler(0, yaw, 0));
        auto* rb = car.getComponent<Rigidbody>();
        rb->setVelocity({});
        rb->setAngularVelocity({});
    }
};

}  // namespace mivrel::testing
