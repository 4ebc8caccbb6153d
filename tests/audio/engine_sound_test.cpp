// The engine hum of a real car (real Bullet world) follows its speed.
#include <gtest/gtest.h>

#include "content/cars.h"
#include "content/sounds/engine_sound.h"
#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Opens a road with one car, compares the hum's pitch with sounds::enginePitch at the car's
// present speed, then speeds the car up and compares again. The builder lambda fills the locals by
// reference while openNow runs.
TEST(EngineSound, PitchRisesWithTheCarsSpeedAndTheCarsSourcesKeepTheirOrder) {
    testing::EngineFixture f;
    Car car;
    EngineSound* engine = nullptr;
    size_t carSources = 0;
    f.engine->scenes().registerScene("road", [&](Scene& s) {
        CarDescription desc;
        desc.position = {0, 0.5f, 0};
        car = makeCar(s, desc);
        // Counted before the hum is added, so the check after opening would notice an extra source
        // on the car's root.
        carSources = car.root->getComponents<AudioSource>().size();
        engine = &addEngineSound(*car.root);
    });
    f.engine->scenes().openNow("road");
    EXPECT_EQ(car.root->getComponents<AudioSource>().size(), carSources);  // the hum is on a child
    ASSERT_EQ(engine->car, car.controller);
    f.frames(2);
    EXPECT_TRUE(engine->source->isPlaying());
    EXPECT_TRUE(engine->source->loop);
    EXPECT_EQ(engine->source->clip, sounds::engineLoop());
    const float idle = engine->source->pitch;
    EXPECT_NEAR(idle, sounds::enginePitch(car.controller->currentSpeed(), car.controller->maxSpeed()), 1e-5);

    // Sets the speed directly instead of driving up to it; a single frame must then be enough for
    // the pitch to follow.
    car.body->setVelocity({0, 0, 20});
    f.frames(1);
    const float fast = engine->source->pitch;
    EXPECT_GT(fast, idle + 0.2f);
    EXPECT_NEAR(fast, sounds::enginePitch(car.controller->currentSpeed(), car.controller->maxSpeed()), 1e-5);
}

}  // namespace
}  // namespace mivrel
