/*
 * Checks three parts of adaptive rendering: the preset picked from a renderer's name, the governor
 * that moves the render scale with frame time, and the test for which scales can be stretched by
 * whole pixels. The governor tests share one fixture that loads preset 2 and a 16 ms budget, then
 * feeds it frames a whole window at a time. The scale carries over from one call of run to the
 * next, so the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include "platform/render/graphics_preset.h"

namespace mivrel {
namespace {

TEST(GraphicsPresetTest, SoftwareRasterisersStartAtMediumAndGraphicsCardsHigh) {
    // The AMD name also contains "LLVM", so that word alone must not mark a software rasteriser.
    // An empty name counts as a graphics card.
    const struct {
        const char* renderer;
        int level;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 1},
        {"softpipe", 1},
        {"Google SwiftShader", 1},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 2},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6)", 2},
        {"", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(defaultGraphicsPreset(c.renderer), c.level) << c.renderer;
}

TEST(GraphicsPresetTest, LevelsDrawLessTheLowerTheyGoAndOutOfRangeIsClamped) {
    for (int level = 1; level < kGraphicsPresetCount; ++level) {
        EXPECT_GT(graphicsPreset(level).renderScale, graphicsPreset(level - 1).renderScale);
        EXPECT_GT(graphicsPreset(level).drawDistance, graphicsPreset(level - 1).drawDistance);
    }
    EXPECT_STREQ(graphicsPreset(-3).name, "low");
    EXPECT_STREQ(graphicsPreset(99).name, "high");
}

struct GovernorTest : ::testing::Test {
    RenderScaleGovernor g;
    void SetUp() override {
        g.setPreset(graphicsPreset(2));  // from 1.0 down to 0.5
        g.setBudgetMs(16);
    }
    // Whole windows only, so the scale returned is the one settled at the end of the last window.
    // A window moves it one step at most: 1.0, then 0.9, then 0.8 at 25 ms.
    float run(int windows, float ms) {
        for (int i = 0; i < windows * RenderScaleGovernor::kWindow; ++i) g.frame(ms);
        return g.scale();
    }
};

TEST_F(GovernorTest, SlowFramesLowerTheScaleStepByStepToThePresetsFloor) {
    EXPECT_FLOAT_EQ(run(1, 25), 0.9f);
    EXPECT_FLOAT_EQ(run(1, 25), 0.8f);
    EXPECT_NEAR(run(10, 25), 0.5f, 1e-5);
}

TEST_F(GovernorTest, RoomToSpareRaisesItBackNoHigherThanThePreset) {
    run(10, 25);
    EXPECT_NEAR(run(1, 5), 0.6f, 1e-5);
    EXPECT_FLOAT_EQ(run(10, 5), 1.0f);
}

TEST_F(GovernorTest, FramesJustUnderTheBudgetKeepItAndOneSlowFrameDoesNot) {
    // Starts below the preset's 1.0, as a wrong step up would otherwise be hidden by that ceiling.
    run(1, 25);
    EXPECT_FLOAT_EQ(run(3, 14), 0.9f);  // under budget, but not by enough to go up
    for (int i = 0; i < RenderScaleGovernor::kWindow; ++i) g.frame(i == 5 ? 400 : 14);
    EXPECT_FLOAT_EQ(g.scale(), 0.9f);
}

// Below half size the steps are whole fractions only: a view at 0.4 would
// be stretched smoothly, which costs more than the half-size view it
// replaces saves.
TEST_F(GovernorTest, BelowHalfSizeItStepsByWholeFractions) {
    // The scale goes 1/2, 1/3, 1/4 and stops at the floor, then climbs the same steps back to the
    // preset's 1/2.
    g.setPreset({"test", 0.5f, 0.25f, 100, true});
    EXPECT_FLOAT_EQ(run(1, 25), 1.0f / 3);
    EXPECT_FLOAT_EQ(run(1, 25), 0.25f);
    EXPECT_FLOAT_EQ(run(3, 25), 0.25f);
    EXPECT_FLOAT_EQ(run(1, 5), 1.0f / 3);
    EXPECT_FLOAT_EQ(run(1, 5), 0.5f);
    EXPECT_FLOAT_EQ(run(3, 5), 0.5f);
    // A preset's own scale between two steps is come back to, and left for
    // the next step below it.
    g.setPreset({"between", 0.55f, 0.4f, 100, true});
    EXPECT_FLOAT_EQ(run(1, 25), 0.5f);
    EXPECT_FLOAT_EQ(run(3, 25), 0.5f) << "a third is under the floor";
    EXPECT_FLOAT_EQ(run(1, 5), 0.55f);
}

TEST(WholeStretchTest, OnlyWholeFractionsOfTheWindowAreStretchedSharp) {
    // A factor of 0 means no sharp stretch. 0.33 is near a third but not near enough, and full
    // size and zero give 0 too.
    const struct {
        float scale;
        int factor;
    } cases[] = {
        {0.5f, 2}, {1.0f / 3, 3}, {0.25f, 4}, {0.33f, 0}, {0.6f, 0}, {0.4f, 0}, {0.55f, 0}, {1.0f, 0}, {0.f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(wholeStretchFactor(c.scale), c.factor) << c.scale;
    // Ties the step table to the function: a new step below half that is no whole fraction fails
    // here.
    for (float s : kRenderScaleSteps)
        if (s < 0.5f) {
            EXPECT_GT(wholeStretchFactor(s), 0) << s << " is a step below half size";
        }
}

}  // namespace
}  // namespace mivrel
