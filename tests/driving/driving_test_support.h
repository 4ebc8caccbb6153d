// Cars on real physics: an engine with an open scene, stepped one physics
// step per frame.
#pragma once

#include <string>

#include "content/car_tuning.h"
#include "content/cars.h"
#include "driving/CarUserControl.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel::testing {

struct DrivingFixture : EngineFixture {
    explicit DrivingFixture(const std::string& sceneName = "flat") {
        // The scene builder adds nothing; each test places its own objects.
        engine->scenes().registerScene(sceneName, [](Scene&) {});
        engine->scenes().openNow(sceneName);
    }
    Scene& scene() { return engine->scene(); }
    // A frame lasts exactly one fixed step, so frames and physics steps can be counted as one.
    void steps(int n) { frames(n, Time::kFixedDeltaTime); }
    // Adding a half rounds to the nearest step; plain truncation could lose one when the division
    // lands just below a whole number.
    void seconds(float s) { steps(int(s / Time::kFixedDeltaTime + 0.5f)); }

    // A flat concrete slab, 5 km by 5 km.
    GameObject& flatGround() {
        GameObject& g = scene().createObject("ground");
        // The slab is 1 m thick, so its top lies at y = 0.
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().size = {5000, 1, 5000};
        return g;
    }
    // The default start is 500 m from the slab's rear edge, leaving 4500 m ahead for top speed
    // runs.
    Car playerCar(int index = 0, Vec3 at = {0, 0, -2000}) {
        CarDescription desc;
        desc.carIndex = index;
        desc.name = "playercar";
        desc.tag = "0";
        desc.player = true;
        desc.position = at;
        return makeCar(scene(), desc);
    }
    static float forwardSpeed(const Car& c) { return dot(c.body->velocity(), c.root->transform().forward()); }
    // Cosine of the lean: 1 when level, 0 on its side, -1 on its roof.
    static float upright(const Car& c) { return dot(c.root->transform().up(), Vec3::up()); }
};

}  // namespace mivrel::testing
