// The controls every driving scene shares beyond the pedals and steering,
// on the real playground: recover a stuck car, the horn, and keys the
// player has chosen.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>

#include "content/game_content.h"
#include "content/models/world_models.h"
#include "content/recover_car.h"
#include "content/sounds/car_sounds.h"
#include "driving/CarUserControl.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/settings_store.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct ControlsTest : ::testing::Test, testing::EngineFixture {
    // The running engine's input (a test starts the game again).
    InputSystem& input() { return engine->input(); }
    Transform* car = nullptr;

    void open(const char* scene) {
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(scene);
        run(0.3f);
        CarUserControl* user = engine->scene().findObjectOfType<CarUserControl>();
        ASSERT_NE(user, nullptr);
        car = &user->transform();
    }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 50); ++i) {
            input().beginFrame(engine->scenes(), 1280, 720);
            engine->frame(0.02f);
        }
    }
    void tap(int key) {
        input().keyDown(key);
        run(0.04f);
        input().keyUp(key);
        run(0.04f);
    }
    // The road piece whose surface the car stands on, if any.
    const RoadPiece* roadUnder(Vec3 p) {
        for (RoadPiece* r : engine->scene().findObjectsOfType<RoadPiece>()) {
            Vec3 d = r->to - r->from;
            const float len = std::hypot(d.x, d.z);
            d = d / len;
            const Vec3 o = p - r->from;
            const float along = o.x * d.x + o.z * d.z, across = std::fabs(o.x * d.z - o.z * d.x);
            if (along >= 0 && along <= len && across <= r->width / 2) return r;
        }
        return nullptr;
    }
};

TEST_F(ControlsTest, RecoverPutsACarOnItsRoofBackOnItsWheelsOnTheNearestRoad) {
    open("playground");
    // On its roof in the middle of the yard, off every road.
    car->setPositionAndRotation({20, 1.5f, 10}, Quat::euler(0, 30, 180));
    run(2);
    ASSERT_LT(dot(car->up(), Vec3::up()), 0);
    ASSERT_EQ(roadUnder(car->position()), nullptr);

    tap(SDLK_r);
    run(2);
    EXPECT_GT(dot(car->up(), Vec3::up()), 0.98f);
    const RoadPiece* road = roadUnder(car->position());
    ASSERT_NE(road, nullptr) << "not on a road";
    Vec3 dir = (road->to - road->from).normalized();
    EXPECT_GT(std::fabs(dot(car->forward(), dir)), 0.98f);  // facing along it
    EXPECT_LT(car->gameObject().getComponent<CarController>()->currentSpeed(), 1);
}

TEST_F(ControlsTest, WithoutRoadsRecoverStandsTheCarUpWhereItIs) {
    open("testcircuit");  // a track without a HUD: the operation itself
    const Vec3 at = car->position();
    car->setPositionAndRotation(at + Vec3{0, 1.5f, 0}, Quat::euler(0, 0, 180));
    run(2);
    ASSERT_TRUE(recoverPlayerCar(engine->scene()));
    run(2);
    EXPECT_GT(dot(car->up(), Vec3::up()), 0.98f);
    EXPECT_LT((car->position() - at).length(), 1.5f);
}

TEST_F(ControlsTest, TheHornKeySoundsTheHorn) {
    open("playground");
    AudioListener::setVolume(1);
    AudioSource& horn = engine->scene().findModule<CarSounds>()->hornSource();
    input().keyDown(SDLK_h);
    run(0.1f);
    EXPECT_TRUE(horn.isPlaying());
    input().keyUp(SDLK_h);
    run(0.1f);
    EXPECT_FALSE(horn.isPlaying());
}

TEST_F(ControlsTest, ARemappedKeyDrivesAndTheMappingSurvivesARestart) {
    {
        DrivingKeys keys = DrivingKeys::current();
        keys.assign(DrivingKeys::Accelerate, InputCode::key(SDLK_i));
        keys.save(engine->settings());
        engine->settings().flush();
    }
    // A new run on the same data directory.
    engine.reset();
    engine = std::make_unique<Engine>(dataDir);
    EXPECT_EQ(DrivingKeys::current().keys[DrivingKeys::Accelerate], std::vector<InputCode>{InputCode::key(SDLK_i)});
    open("playground");
    auto* controller = car->gameObject().getComponent<CarController>();
    input().keyDown(SDLK_UP);  // no longer the accelerator
    run(0.5f);
    EXPECT_EQ(controller->accelInput(), 0);
    input().keyUp(SDLK_UP);
    input().keyDown(SDLK_i);
    run(1);
    EXPECT_EQ(controller->accelInput(), 1);
    EXPECT_GT(controller->currentSpeed(), 3);
}

TEST_F(ControlsTest, AKeyHeldAsTheSceneOpensDrivesOnceTheCameraHasItsCar) {
    input().keyDown(SDLK_UP);  // held from before the scene starts
    registerGameScenes(engine->scenes());
    engine->scenes().openNow("playground");
    run(2);  // the camera finds its car after a tenth of a second
    auto* user = engine->scene().findObjectOfType<CarUserControl>();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->pedal(), 1);
    EXPECT_GT(user->car()->currentSpeed(), 5);
}

TEST(DrivingKeys, TextRoundTripsAndBadTextKeepsTheDefaults) {
    const DrivingKeys d = DrivingKeys::defaults();
    for (int s = 0; s < DrivingKeys::kSlots; ++s)
        EXPECT_EQ(DrivingKeys::fromText(DrivingKeys::toText(d.all(DrivingKeys::Slot(s)))), d.all(DrivingKeys::Slot(s)));
    EXPECT_TRUE(DrivingKeys::fromText("x12 k k99999999999 p-3 zz").empty());

    testing::TempDir dir;
    SettingsStore store(dir.path() / "s.txt");
    store.setString("keys.brake", "garbage");  // nothing usable: the defaults stay
    EXPECT_EQ(DrivingKeys::load(store).keys[DrivingKeys::Brake], d.keys[DrivingKeys::Brake]);
}

TEST(DrivingKeys, AKeyGivenToOneControlLeavesTheOther) {
    DrivingKeys k = DrivingKeys::defaults();
    k.assign(DrivingKeys::Horn, InputCode::key(SDLK_SPACE));
    EXPECT_EQ(k.keys[DrivingKeys::Horn], std::vector<InputCode>{InputCode::key(SDLK_SPACE)});
    EXPECT_TRUE(k.keys[DrivingKeys::Handbrake].empty());
    EXPECT_FALSE(k.pad[DrivingKeys::Handbrake].empty());  // the controller's input stays
}

}  // namespace
}  // namespace mivrel
