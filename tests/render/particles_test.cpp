// Particle effects play, stop and end by themselves in game time, with or
// without a window: scripts ask them whether they play.
#include <gtest/gtest.h>

#include "platform/render/renderer_components.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct ParticleFixture : ::testing::Test {
    testing::EngineFixture fx;
    ParticleSystem& effect() {
        // The object owns the component, so the reference handed back lasts only as long as the
        // object does. Its height of 1 is the starting point for the fall checked below.
        GameObject& g = fx.engine->scenes().activeScene().createObject("dust");
        g.transform().setPosition({0, 1, 0});
        return g.addComponent<ParticleSystem>();
    }
};

TEST_F(ParticleFixture, PlayingEmitsAtItsRateAndStopEndsEmission) {
    ParticleSystem& p = effect();
    p.rate = 60;
    // Far longer than the test runs, so no particle dies and the count equals the number emitted.
    p.lifetime = 10;
    EXPECT_FALSE(p.isPlaying());
    fx.frames(30);
    EXPECT_TRUE(p.particles().empty()) << "nothing before play";
    p.play();
    EXPECT_TRUE(p.isPlaying());
    fx.frames(60);  // one second
    EXPECT_NEAR(static_cast<double>(p.particles().size()), 60.0, 2.0);
    p.stop();
    EXPECT_FALSE(p.isPlaying());
    const size_t n = p.particles().size();
    fx.frames(30);
    EXPECT_EQ(p.particles().size(), n) << "living particles stay, no new ones";
}

TEST_F(ParticleFixture, OneShotEffectEndsByItselfAndItsParticlesDie) {
    ParticleSystem& p = effect();
    p.looping = false;
    p.duration = 0.5f;
    // With no steady emission the burst is the only source, which makes the counts exact.
    p.rate = 0;
    p.burst = 25;
    p.lifetime = 0.4f;
    p.play();
    // The burst comes out inside play itself, before any frame has run.
    EXPECT_EQ(p.particles().size(), 25u);
    fx.frames(27);  // 0.45 s
    EXPECT_TRUE(p.isPlaying());
    fx.frames(6);  // past 0.5 s
    EXPECT_FALSE(p.isPlaying());
    // By now 63 frames, 1.05 s, have passed, while the longest life is 0.4 x 1.25 = 0.5 s.
    fx.frames(30);
    EXPECT_TRUE(p.particles().empty()) << "every particle lives at most 1.25 x its lifetime";
    // Playing again restarts it.
    p.play();
    EXPECT_TRUE(p.isPlaying());
    EXPECT_EQ(p.particles().size(), 25u);
}

TEST_F(ParticleFixture, ParticlesLeaveAlongTheObjectsForwardAndFall) {
    ParticleSystem& p = effect();
    p.transform().setEulerAngles({0, 90, 0});  // forward is +x
    // Without spread the single particle keeps to the x axis, so any drift in z is an error.
    p.spreadDegrees = 0;
    p.startSpeed = 10;
    p.gravity = 1;
    p.burst = 1;
    p.rate = 0;
    p.lifetime = 100;
    p.play();
    fx.frames(30);  // half a second
    ASSERT_EQ(p.particles().size(), 1u);
    const auto& q = p.particles()[0];
    // Half a second at speed 10 covers about 5, so the bound of 3 leaves some slack.
    EXPECT_GT(q.position.x, 3.0f);
    EXPECT_NEAR(q.position.z, 0, 1e-3f);
    EXPECT_LT(q.position.y, 1.0f) << "gravity pulls it down";
    EXPECT_GT(q.size, p.startSize) << "it grows as it ages";
}

TEST_F(ParticleFixture, DeactivatingTheObjectStopsAndClearsIt) {
    ParticleSystem& p = effect();
    p.play();
    fx.frames(10);
    ASSERT_FALSE(p.particles().empty());
    p.gameObject().setActive(false);
    // No frame runs in between: deactivating must stop and clear the effect at once.
    EXPECT_FALSE(p.isPlaying());
    EXPECT_TRUE(p.particles().empty());
    p.gameObject().setActive(true);
    fx.frames(10);
    EXPECT_TRUE(p.particles().empty()) << "it waits for the next play";
}

TEST_F(ParticleFixture, EffectOnASurvivingObjectKeepsRunningAfterASceneChange) {
    GameObject& g = fx.engine->scenes().activeScene().createObject("sparks");
    auto& p = g.addComponent<ParticleSystem>();
    // Has to come before the scene change, or the object would go with the old scene and p would
    // refer to a destroyed component.
    g.dontDestroyOnLoad();
    fx.engine->scenes().registerScene("next", [](Scene& s) { s.createObject("x"); });
    fx.engine->scenes().openNow("next");
    p.rate = 60;
    p.lifetime = 10;
    p.play();
    fx.frames(30);
    // Half a second at 60 a second gives about 30 particles.
    EXPECT_GT(p.particles().size(), 20u);
}

}  // namespace
}  // namespace mivrel
