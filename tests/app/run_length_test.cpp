/*
 * Checks how a length in seconds becomes a frame count, first by calling framesInSeconds directly
 * with ordinary and unusable input, then through runHeadless, which returns the number of frames
 * it ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/app/headless.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct RunLengthCase {
    double seconds, frameTime;
    // Empty when the two numbers give no usable count, which is different from the valid answer of
    // 0 frames.
    std::optional<uint64_t> frames;
};

TEST(RunLengthTest, SecondsBecomeTheNearestWholeNumberOfFrames) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RunLengthCase cases[] = {
        {1, kDefaultHeadlessFrameTime, 60},  // 1 / float(1/60) is just under 60
        {0.999, 1.0 / 60, 60},
        {1, 0.3, 3},
        {0, 0.02, 0},
        {2.5, 0.02, 125},
        {1e30, 1.0 / 60, std::nullopt},  // more frames than a run counts
        {1, 1e-30, std::nullopt},
        {1, 0, std::nullopt},
        {1, -0.02, std::nullopt},
        {-1, 0.02, std::nullopt},
        {nan, 0.02, std::nullopt},
        {1, nan, std::nullopt},
    };
    for (const RunLengthCase& c : cases)
        EXPECT_EQ(framesInSeconds(c.seconds, c.frameTime), c.frames) << c.seconds << " s of " << c.frameTime << " s";
}

TEST(RunLengthTest, AHeadlessRunOfOneSecondRunsSixtyFrames) {
    testing::EngineFixture f;
    RunOptions opt;
    opt.seconds = 1.0;
    EXPECT_EQ(runHeadless(*f.engine, opt), 60u);
    // 0.1f is slightly more than 0.1, so the quotient falls just under 10 and cutting it off would
    // give 9.
    opt.frameTime = 0.1f;
    EXPECT_EQ(runHeadless(*f.engine, opt), 10u);
}

}  // namespace
}  // namespace mivrel
