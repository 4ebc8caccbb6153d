// The fixed steps of a frame, as docs/frame-order.md tells them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/scene/engine.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct StepLog {
    std::vector<double> stepTimes;  // Time::time seen by each fixedUpdate
    std::vector<float> stepDeltas;
    int updates = 0;
};

struct Stepper : Behaviour {
    StepLog* log = nullptr;
    void fixedUpdate() override {
        EXPECT_TRUE(gameTime().inFixedStep);
        log->stepTimes.push_back(gameTime().time);
        log->stepDeltas.push_back(gameTime().deltaTime);
    }
    void update() override {
        EXPECT_FALSE(gameTime().inFixedStep);
        ++log->updates;
    }
};

// The log outlives the engine that writes to it.
struct FrameOrderTest : ::testing::Test {
    StepLog log;
    testing::EngineFixture f;

    void SetUp() override {
        f.engine->scenes().registerScene("a",
                                         [this](Scene& s) { s.createObject("x").addComponent<Stepper>().log = &log; });
        f.engine->scenes().openNow("a");
    }
    // Runs one frame of `dt` and returns how many fixed steps it ran; the
    // frame's own count of them (what the frame trace tells) must agree.
    size_t stepsOf(float dt) {
        const size_t before = log.stepTimes.size();
        f.engine->frame(dt);
        const size_t ran = log.stepTimes.size() - before;
        EXPECT_EQ(size_t(f.engine->time().stepsThisFrame), ran) << "a frame of " << dt << " s";
        return ran;
    }
};

TEST_F(FrameOrderTest, AStalledFrameRunsAtMostTheCapOfStepsAndDropsTheBacklog) {
    EXPECT_EQ(stepsOf(0.0f), 0u);
    EXPECT_EQ(stepsOf(2.0f), size_t(Time::kMaxStepsPerFrame)) << "100 steps are owed; 25 run";
    EXPECT_EQ(log.updates, 2) << "one update per frame, however many steps";
    EXPECT_EQ(stepsOf(0.0f), 0u) << "the other 75 are dropped, not run later";
    EXPECT_EQ(stepsOf(0.5f), 25u) << "exactly the cap is not a stall";
    EXPECT_EQ(stepsOf(0.03f), 1u);
    EXPECT_EQ(stepsOf(0.01f), 1u) << "0.01 s carried over completes a step";
    for (float d : log.stepDeltas) EXPECT_FLOAT_EQ(d, Time::kFixedDeltaTime);
}

TEST_F(FrameOrderTest, GameTimeInsideTheStepsIsTheTimeAtTheStartOfTheFrame) {
    f.engine->frame(0.1f);
    f.engine->frame(0.1f);
    ASSERT_EQ(log.stepTimes.size(), 10u);
    for (size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(log.stepTimes[i], 0.0) << i;
    for (size_t i = 5; i < 10; ++i) EXPECT_NEAR(log.stepTimes[i], 0.1, 1e-6) << i;
    EXPECT_NEAR(f.engine->time().time, 0.2, 1e-6);
}

}  // namespace
}  // namespace mivrel
