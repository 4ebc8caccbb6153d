// Cars as makeCar assembles them, with and without their visual models.
#include <gtest/gtest.h>

#include "content/models/car_models.h"
#include "content/models/vehicle_models.h"
#include "driving/CarAIControl.h"
#include "driving_test_support.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"
#include "platform/vehicle/wheel_visuals.h"

namespace mivrel::testing {
namespace {

// Has the three parameters that desc.model is called with, so it can be assigned there as a plain
// function.
GameObject& carModel(Scene& s, int index, Transform* parent) { return makeCarModel(s, index, parent); }

// Builds each player car in turn and checks its wheels twice: the mounts right after assembly,
// then the visible wheels once the car has settled on its springs.
TEST(CarAssembly, PhysicsWheelsSitWhereTheModelsWheelsAreAndTheVisualsFollow) {
    const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    for (int index = 0; index < kPlayerCarCount; ++index) {
        SCOPED_TRACE(index);
        // A new world for each index, so no earlier car stands where the next one is placed.
        DrivingFixture f;
        f.flatGround();
        CarDescription desc;
        desc.carIndex = index;
        desc.tag = "0";
        desc.player = true;
        desc.model = carModel;
        Car car = makeCar(f.scene(), desc);
        ASSERT_NE(car.model, nullptr);
        const CarModelInfo& info = carModelInfo(index);
        const Vec3 modelWheels[4] = {info.wheelFL, info.wheelFR, info.wheelRL, info.wheelRR};
        for (int i = 0; i < 4; ++i) {
            // Taken into the root's space, because the model's wheel positions are relative to the
            // car. Height is left out here and checked after the car has settled.
            Vec3 mount = car.root->transform().inverseTransformPoint(car.wheels[i]->transform().position());
            EXPECT_NEAR(mount.x, modelWheels[i].x, 1e-3f);
            EXPECT_NEAR(mount.z, modelWheels[i].z, 1e-3f);
        }
        // The car needs time to come to rest on its suspension before heights mean anything.
        f.seconds(1.5f);
        // Resting on its springs the car stands where the model was drawn:
        // root on the ground, visible wheels on their physics wheels.
        EXPECT_NEAR(car.root->transform().position().y, 0.0f, 0.03f);
        for (int i = 0; i < 4; ++i) {
            Transform* visual = car.model->transform().find(names[i]);
            ASSERT_NE(visual, nullptr);
            Vec3 p;
            Quat q;
            car.wheels[i]->getWorldPose(p, q);
            EXPECT_LT(distance(visual->position(), p), 1e-3f);
            // The ground's top is at y = 0, so the centre of a resting wheel is one radius up.
            EXPECT_NEAR(visual->position().y, info.wheelRadius, 0.03f);
        }
        // The model's headlights are the ones the controls switch.
        EXPECT_EQ(car.user->leftfrontlight, &car.model->transform().find("light1")->gameObject());
        EXPECT_EQ(car.user->rightfrontlight, &car.model->transform().find("light2")->gameObject());
    }
}

TEST(CarAssembly, CollidersSitTwoLevelsDownAndCarryTheCarsTag) {
    DrivingFixture f;
    f.flatGround();
    Car car = f.playerCar(3);
    auto colliders = car.root->getComponentsInChildren<Collider>();
    ASSERT_EQ(colliders.size(), 2u);
    for (Collider* c : colliders) {
        EXPECT_EQ(c->gameObject().tag(), "0");
        // Two levels up from the collider must be the root itself. Code that walks up from a hit
        // collider by parents relies on this depth.
        EXPECT_EQ(c->transform().parent()->parent(), &car.root->transform());
        // The colliders have no body of their own in between, so they all act on the car's single
        // rigid body.
        EXPECT_EQ(c->attachedRigidbody(), car.body);
    }
    // The slash in the path goes down one level, so this fixes the names of both levels under the
    // root.
    EXPECT_NE(car.root->transform().find("colliders/CC_ME_Body_R4"), nullptr);
    EXPECT_EQ(car.body->mass, carTuning(3).mass);
    EXPECT_EQ(car.controller->maxSpeed(), carTuning(3).topSpeed);
}

TEST(CarAssembly, AComputerCarComesWithItsRouteTargetAndAnAgentSwitchedOff) {
    DrivingFixture f;
    f.flatGround();
    WaypointCircuit& route = f.scene().createObject("route").addComponent<WaypointCircuit>();
    CarDescription desc;
    desc.name = "autocar3";
    desc.tag = "3";
    desc.computer = true;
    desc.circuit = &route;
    Car car = makeCar(f.scene(), desc);
    ASSERT_NE(car.ai, nullptr);
    ASSERT_NE(car.target, nullptr);
    EXPECT_EQ(car.user, nullptr);
    EXPECT_EQ(car.follower->circuit, &route);
    // Follower and AI must hold the same transform: it is their only link here, so with two
    // different ones the AI would not see where the follower has put the target.
    EXPECT_EQ(car.follower->target, &car.target->transform());
    EXPECT_EQ(car.ai->m_Target, &car.target->transform());
    EXPECT_TRUE(car.ai->m_Driving);
    // The agent is present but disabled while m_Driving is true, leaving the AI as the one that
    // drives.
    EXPECT_FALSE(car.agent->enabled());
    EXPECT_EQ(car.ai->carController(), car.controller);
    EXPECT_EQ(car.root->getComponent<NavAgent>(), car.agent);
}

TEST(CarAssembly, ATruckSwivelsItsModelsHead) {
    DrivingFixture f;
    f.flatGround();
    CarDescription desc;
    desc.name = "truck";
    desc.tag = "truck";
    desc.player = true;
    desc.tuning = &truckTuning();
    // The index is ignored, as there is a single truck model to build.
    desc.model = [](Scene& s, int, Transform* parent) -> GameObject& { return makeTruckModel(s, parent); };
    Car car = makeCar(f.scene(), desc);
    ASSERT_NE(car.user->truckhead, nullptr);
    EXPECT_EQ(car.user->truckhead->gameObject().name(), "head");
    f.seconds(1);
    EXPECT_GT(f.upright(car), 0.999f);
    // These calls act like buttons held down: one call each keeps the truck steering and
    // accelerating through the whole 2 s below.
    car.user->right();
    car.user->up();
    f.seconds(2);
    // A local angle, measured against the truck, so the truck's own turning does not add to the 4
    // degrees.
    EXPECT_NEAR(car.user->truckhead->localEulerAngles().y, 4, 0.05f);
    EXPECT_GT(DrivingFixture::forwardSpeed(car), 2.0f);
}

}  // namespace
}  // namespace mivrel::testing
