// The real city scene, headless: the active car comes in alone at its start
// or return point, the HUD drives it through the chase camera, the city's
// buildings stop it, and the reload button saves and leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "content/city.h"
#include "content/game_content.h"
#include "content/scenes/freeride1.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "driving/CarUserControl.h"
#include "driving/SmoothLookAtMain.h"
#include "game_test_support.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"
#include "racing/gamemanager.h"

namespace mivrel {
namespace {

struct CityTest : testing::GameTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        ASSERT_NE(alldata::Instance, nullptr);
    }
    void openCity() {
        engine->scenes().openNow("freeride1");
        frame();
        ASSERT_NE(gamemanager::instace, nullptr);
    }
    SettingsStore& settings() { return engine->settings(); }
    GameObject* player() { return gamemanager::instace->theplayer; }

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
    // Holds a finger on a HUD control for `s` seconds.
    void hold(const std::string& control, float s) {
        float x = 0, y = 0;
        ASSERT_TRUE(centreOf(control, x, y)) << control << " is not on the screen";
        input().pointerDown(0, x, y);
        seconds(s);
        input().pointerUp(0, x, y);
        frame();
    }
};

TEST_F(CityTest, TheActiveCarIsTheOneDrivableCarAtTheStartPoint) {
    alldata::Instance->activecar = 5;
    settings().setFloat("posx", 0);
    openCity();
    auto controls = engine->scene().findObjectsOfType<CarUserControl>();
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(&controls[0]->gameObject(), player());
    EXPECT_EQ(player()->name(), "playercar5");
    EXPECT_EQ(player()->tag(), "0");
    const Vec3 p = player()->transform().position(), start = freeride1StartPoint();
    EXPECT_NEAR(p.x, start.x, 0.05f);
    EXPECT_NEAR(p.z, start.z, 0.05f);

    // All ten cars are in the scene as drivable cars, the others waiting
    // inactive.
    const auto& cars = gamemanager::instace->allplayercars;
    ASSERT_EQ(cars.size(), 10u);
    for (size_t i = 0; i < cars.size(); ++i) {
        ASSERT_NE(cars[i], nullptr);
        EXPECT_NE(cars[i]->getComponent<CarUserControl>(), nullptr) << i;
        EXPECT_NE(cars[i]->getComponent<CarController>(), nullptr) << i;
        EXPECT_EQ(cars[i]->activeSelf(), i == 5) << i;
    }
}

TEST_F(CityTest, TheSoundObjectHoldsTheSharedSounds) {
    openCity();
    GameObject* sound = engine->scene().findWithTag("sound");
    ASSERT_NE(sound, nullptr);
    auto sources = sound->getComponents<AudioSource>();
    ASSERT_GE(sources.size(), 5u);
    EXPECT_EQ(sources[1]->clip, sounds::click());
    EXPECT_EQ(sources[2]->clip, sounds::crash1());
    EXPECT_EQ(sources[3]->clip, sounds::crash2());
    EXPECT_EQ(sources[4]->clip, sounds::siren());
}

TEST_F(CityTest, TheCarComesBackAtTheReturnPointAndSettlesOnTheRoad) {
    const CityPlan plan = freeride1Plan();
    const Vec3 back = plan.laneAlongZ(3, 2, 15);
    settings().setFloat("posx", back.x);
    settings().setFloat("posy", back.y);
    settings().setFloat("posz", back.z);
    openCity();
    // The camera starts behind the car, not at the start point far away.
    const Vec3 cam = engine->scene().findWithTag("MainCamera")->transform().position();
    EXPECT_LT(distance(cam, back), 12);
    EXPECT_LT(cam.z, back.z);
    seconds(2);  // falls onto its wheels and stands
    const Vec3 p = player()->transform().position();
    EXPECT_NEAR(p.x, back.x, 0.2f);
    EXPECT_NEAR(p.z, back.z, 0.2f);
    EXPECT_GT(p.y, back.y - 0.3f) << "the car sank into the ground";
    EXPECT_LT(player()->getComponent<Rigidbody>()->velocity().length(), 0.2f);
}

TEST_F(CityTest, ThePedalDrivesTheCarThroughTheCamera) {
    openCity();
    seconds(0.5f);  // the camera finds its car after 0.1 s
    auto* cam = engine->scene().findWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    auto* chase = cam->getComponent<SmoothLookAtMain>();
    ASSERT_NE(chase, nullptr);
    ASSERT_EQ(chase->target, &player()->transform());

    const Vec3 before = player()->transform().position();
    hold("up", 3);
    const Vec3 after = player()->transform().position();
    // Forward is +z, the way the car stands at the start.
    EXPECT_GT(after.z - before.z, 10) << "the car did not drive forward";
    EXPECT_LT(std::abs(after.x - before.x), 1.5f) << "the car left its lane";
    // The speed readout shows it.
    auto texts = engine->scene().findObjectsOfType<Text>();
    const Text* speed = nullptr;
    for (const Text* t : texts)
        if (t->gameObject().name() == "speed") speed = t;
    ASSERT_NE(speed, nullptr);
    EXPECT_NE(speed->text, "0 km/h");
    // The camera follows behind.
    EXPECT_LT(cam->transform().position().z, after.z);
}

TEST_F(CityTest, TheCarMountsTheKerbAndBuildingsStopIt) {
    // Facing north into a block of buildings, from the street south of it,
    // 4 m east of the block's middle: clear of the trees and lamps on the
    // pavement, straight at the middle building of the block's front row.
    const CityPlan plan = freeride1Plan();
    int bi = -1, bj = -1;
    for (int i = 0; i < plan.blocksX && bi < 0; ++i)
        for (int j = 1; j < plan.blocksZ; ++j)
            if (cityBlockKind(plan, i, j) == BlockKind::Buildings) {
                bi = i;
                bj = j;
                break;
            }
    ASSERT_GE(bi, 0);
    const Vec3 block = plan.blockCenter(bi, bj);
    const float kerbZ = block.z - plan.block / 2;
    const Vec3 from{block.x + 4, 0.05f, plan.streetZ(bj)};
    settings().setFloat("posx", from.x);
    settings().setFloat("posy", from.y);
    settings().setFloat("posz", from.z);
    openCity();
    seconds(0.5f);
    hold("up", 5);
    const Vec3 p = player()->transform().position();
    EXPECT_GT(p.z, kerbZ + 1) << "the kerb stopped the car";
    EXPECT_GT(p.y, 0.1f) << "the car is not up on the pavement";
    // The front row's walls stand at least a lot and a half in from the
    // block's middle (16 m lots, buildings up to 15 m deep).
    EXPECT_LT(p.z, block.z - 20) << "the car drove into the building";
    EXPECT_LT(player()->getComponent<Rigidbody>()->velocity().length(), 2) << "the car is not held by the wall";
}

TEST_F(CityTest, TheReloadButtonSavesAndGoesToTheMainMenu) {
    openCity();
    std::filesystem::remove(saveandload::path());
    alldata::Instance->allscore = 2024;
    float x = 0, y = 0;
    ASSERT_TRUE(centreOf("reload", x, y));
    input().pointerDown(0, x, y);
    frame();
    input().pointerUp(0, x, y);
    frame();
    frame();
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    auto saved = saveandload::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->allscore, 2024);
}

}  // namespace
}  // namespace mivrel
