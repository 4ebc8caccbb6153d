// The small world effects on real physics: crash sparks and sounds by the
// car's speed, the push out of a trouble spot, the sand cloud, the car
// that follows a moving target on the navigation mesh, the minimap's switch
// between city areas.
#include <gtest/gtest.h>

#include "content/models/world_models.h"
#include "content/sounds/sounds.h"
#include "driving/aicarnavmeshonly.h"
#include "driving/freerideminimapchanger.h"
#include "driving/hiteffect.h"
#include "driving/nostuck.h"
#include "driving/sandoffroad.h"
#include "driving_test_support.h"
#include "flow/clicksound.h"
#include "missions/freeridemanager.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collision.h"
#include "platform/render/renderer_components.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {
namespace {

using testing::DrivingFixture;

struct CrashCase {
    float mph;
    bool hard, light;
};

// Sound 2 and sparks above 50 mph, sound 3 above 10, nothing at 10 or below.
TEST(HitEffect, CrashesSoundAndSparkByTheCarsSpeed) {
    for (const CrashCase c : {CrashCase{51, true, false}, {50, false, true}, {11, false, true}, {10, false, false}}) {
        DrivingFixture f;
        f.flatGround();
        makeSoundObject(f.scene(), false);
        Car car = f.playerCar(0, {0, 0, 0});
        GameObject& sparks = makeCrashSparks(f.scene());
        sparks.setActive(false);
        auto& hit = car.root->addComponent<hiteffect>();
        hit.hitefect = &sparks;
        f.steps(1);
        car.body->setVelocity({0, 0, c.mph / CarController::kMetresPerSecondToMph});
        // The front of the car against a wall, as the physics reports it.
        Collision col;
        ContactPoint p;
        p.point = {0, 0.6f, 2.5f};
        p.thisCollider = car.root->getComponentInChildren<BoxCollider>();
        col.contacts.push_back(p);
        hit.onCollisionEnter(col);
        EXPECT_EQ(soundObjectSource(2)->isPlaying(), c.hard) << c.mph;
        EXPECT_EQ(soundObjectSource(3)->isPlaying(), c.light) << c.mph;
        EXPECT_EQ(sparks.activeSelf(), c.hard) << c.mph;
        if (c.hard) {
            EXPECT_TRUE(sparks.getComponent<ParticleSystem>()->isPlaying());
            EXPECT_NEAR(distance(sparks.transform().position(), p.point), 0, 1e-4f);
        }
    }
}

// Into a wall through the real physics: the crash counts by the speed the
// car came in at, not by what is left of it once the wall has stopped it.
TEST(HitEffect, AWallHitAtSpeedIsAHardCrash) {
    for (const CrashCase c : {CrashCase{65, true, false}, {20, false, true}}) {
        DrivingFixture f;
        f.flatGround();
        makeSoundObject(f.scene(), false);
        GameObject& wall = f.scene().createObject("wall");
        wall.transform().setPosition({0, 1.5f, 15});
        wall.addComponent<BoxCollider>().size = {12, 3, 1};
        Car car = f.playerCar(0, {0, 0, 0});
        auto& hit = car.root->addComponent<hiteffect>();
        f.steps(1);
        car.body->setVelocity({0, 0, c.mph / CarController::kMetresPerSecondToMph});
        f.seconds(2);
        const float z = car.root->transform().position().z;
        EXPECT_GT(z, 10) << "never reached the wall";
        EXPECT_LT(z, 15) << "through the wall";
        EXPECT_EQ(hit.hardHits(), c.hard ? 1 : 0) << c.mph;
    }
}

TEST(NoStuck, AComputerCarIsPushedEveryThreeSecondsAndThePlayersNever) {
    for (const char* tag : {"1", "0"}) {
        DrivingFixture f;
        f.flatGround();
        GameObject& spot = f.scene().createObject("nostuck");
        auto& box = spot.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {20, 4, 20};
        box.center = {0, 2, 0};
        auto& push = spot.addComponent<nostuck>();
        CarDescription d;
        d.tag = tag;
        d.position = {0, 0, 0};
        makeCar(f.scene(), d);
        f.seconds(2.9f);
        EXPECT_EQ(push.pushes(), 0) << tag;
        f.seconds(0.3f);
        EXPECT_EQ(push.pushes(), tag[0] == '0' ? 0 : 1) << tag;
        f.seconds(3.0f);
        EXPECT_EQ(push.pushes(), tag[0] == '0' ? 0 : 2) << tag;
    }
}

TEST(SandOffRoad, TheCloudStartsAboveFortyKilometresAnHour) {
    for (float kmh : {38.0f, 45.0f}) {
        DrivingFixture f;
        f.flatGround();
        GameObject& lot = f.scene().createObject("sand");
        auto& box = lot.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {200, 3, 200};
        box.center = {0, 1.5f, 0};
        GameObject& cloud = makeSandCloud(f.scene(), &lot.transform());
        auto& sand = lot.addComponent<sandoffroad>();
        sand.sand = cloud.getComponent<ParticleSystem>();
        Car car = f.playerCar(0, {0, 0, 0});
        f.steps(2);
        car.body->setVelocity({0, 0, kmh / 1.6f / CarController::kMetresPerSecondToMph});
        f.steps(1);
        EXPECT_EQ(sand.sand->isPlaying(), kmh > 40) << kmh;
    }
}

// Every step the agent is sent after the target where it is now; with the
// agent switched off its destination is left as it was.
TEST(AiCarNavMeshOnly, SendsItsAgentAfterTheTargetOnlyWhileTheAgentIsOn) {
    DrivingFixture f;  // no ground: the destination is the agent's to keep, path or none
    GameObject& target = f.scene().createObject("leader");
    target.transform().setPosition({10, 0, 30});
    GameObject& car = f.scene().createObject("follower");
    auto& agent = car.addComponent<NavAgent>();
    auto& follow = car.addComponent<aicarnavmeshonly>();
    follow.Target = &target;
    f.steps(1);
    EXPECT_EQ(agent.destination(), Vec3(10, 0, 30));
    target.transform().setPosition({-20, 0, 40});
    f.steps(1);
    EXPECT_EQ(agent.destination(), Vec3(-20, 0, 40));
    agent.setEnabled(false);
    target.transform().setPosition({5, 0, -5});
    f.steps(3);
    EXPECT_EQ(agent.destination(), Vec3(-20, 0, 40));
}

// Driving into an area shows its minimap camera and hides the others, and
// has the police take up the chase state again; so does driving into the
// area already shown (after its camera was switched off). Other cars
// change nothing.
TEST(FreerideMinimapChanger, EnteringAnAreaShowsItsMapAndRecallsThePolice) {
    DrivingFixture f;
    GameObject& ground = f.scene().createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {200, 1, 200};
    GameObject& mine = f.scene().createObject("map here");
    GameObject& other = f.scene().createObject("map there");
    GameObject& area = f.scene().createObject("area");
    area.transform().setPosition({0, 0, 40});
    auto& box = area.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {30, 4, 20};
    box.center = {0, 2, 0};
    auto& changer = area.addComponent<freerideminimapchanger>();
    changer.myereacam = &mine;
    changer.otherereacam = {&other};
    GameObject& cam = f.scene().createObject("camera");
    cam.setTag("MainCamera");
    cam.addComponent<freeridemanager>();
    GameObject& police = f.scene().createObject("police");
    police.setTag("police1");
    auto& patrol = police.addComponent<RouteFollower>();

    for (const char* tag : {"1", "0", "0"}) {
        SCOPED_TRACE(tag);
        mine.setActive(false);
        other.setActive(true);
        patrol.setEnabled(false);
        CarDescription d;
        d.name = "car";
        d.tag = tag;
        d.player = tag[0] == '0';
        d.position = {0, 0, 40};  // inside the area
        Car car = makeCar(f.scene(), d);
        f.steps(3);
        const bool player = tag[0] == '0';
        EXPECT_EQ(mine.activeSelf(), player);
        EXPECT_EQ(other.activeSelf(), !player);
        EXPECT_EQ(patrol.enabled(), player) << "the police were not recalled to their patrol";
        f.scene().destroy(*car.root);
        f.steps(2);
    }
}

}  // namespace
}  // namespace mivrel
