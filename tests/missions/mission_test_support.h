// The real game headless for the mission scenes: started as usual up to the
// main menu (as for the city), then a mission scene opened, with the
// screen's controls pressed and held the way a player's fingers do.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "canvas_test_support.h"
#include "city_test_support.h"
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

struct MissionTest : CityDriveTest {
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
    // The live object with this name (the test fails with an exception if none).
    GameObject& obj(const std::string& name) { return mivrel::testing::named(scene(), name); }
    SmoothLookAtMain& chase() { return *scene().findWithTag("MainCamera")->getComponent<SmoothLookAtMain>(); }
    // The car the controls drive now (the one the camera follows).
    GameObject& driven() { return chase().target->gameObject(); }
    float speedMph(GameObject& car) { return car.getComponent<CarController>()->currentSpeed(); }
    std::string info() { return obj("infotext").getComponent<Text>()->text; }

    // Clicks a control as a player's finger does.
    void click(const std::string& control) {
        clickOn(engine->scenes(), obj(control), 1280, 720, [this] { frame(); });
    }
    // Puts a finger down on a HUD control (finger `id`) and lifts it.
    void press(const std::string& control, int id = 0) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        input().pointerDown(id, x, y);
    }
    void lift(const std::string& control, int id = 0) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        input().pointerUp(id, x, y);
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
        holdWhile(
            "down", [&] { return forwardSpeed(car) > 0.3f; }, 10);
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
