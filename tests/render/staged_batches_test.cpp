// A scene loaded in the background has its GPU copies made by the frames
// drawn while it waits (the loading screen's): its first frame makes no
// static batch and uploads no texture, and still shows everything.
#include <gtest/gtest.h>

#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer_components.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Draws an empty scene while a street of 48 static boxes loads behind it, and counts the GPU work
// that each drawn frame does for the waiting scene. An activation gate asks the renderer whether
// the street is ready, so the load can finish only through the frames drawn in the loop. The first
// frame after that must rebuild no cell and upload no texture, yet show a green box at the centre
// pixel.
constexpr int kW = 96, kH = 54;

TEST(StagedBatchesTest, TheFramesBeforeAWaitingSceneMakeItsBatchesAndTextures) {
    std::string why;
    auto ctx = OffscreenContext::create(kW, kH, &why);
    if (!ctx) GTEST_SKIP() << "no offscreen GL context: " << why;
    testing::EngineFixture fx;
    auto renderer = GlRenderer::create(ctx->gles(), &why);
    ASSERT_TRUE(renderer) << why;
    SceneManager& scenes = fx.engine->scenes();

    auto green = std::make_shared<Image>(8, 8, "green");
    // Pixels are four bytes, so this clears red and blue and leaves green and alpha as the image
    // was created.
    for (size_t i = 0; i < green->rgba.size(); i += 4) green->rgba[i] = green->rgba[i + 2] = 0;
    MeshPtr cube = [] {
        MeshBuilder b;
        b.box({0, 0, 0}, {1, 1, 1});
        return b.build();
    }();
    scenes.registerScene("empty", [](Scene&) {});
    // Static boxes over a dozen batch cells, one of them in front of the camera.
    scenes.registerScene("street", [&](Scene& s) {
        GameObject& cam = s.createObject("camera");
        cam.transform().setPosition({0, 0.5f, -6});
        cam.addComponent<Camera>().background = {0, 0, 0, 1};
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < 4; ++k) {
                GameObject& g = s.createObject("box");
                // Columns stand 150 m apart and the four boxes of a column only 3 m, so each
                // column falls in a cell of its own: 12 cells.
                g.transform().setPosition({i == 0 ? 0.f : 150.f * i, 0.5f, 3.f * k});
                g.transform().setLocalScale({3, 3, 3});
                auto& r = g.addComponent<MeshRenderer>();
                r.mesh = cube;
                r.isStatic = true;
                r.materials.resize(1);
                r.materials[0].mainTexture = green;
                r.materials[0].unlit = true;
            }
    });
    scenes.openNow("empty");
    scenes.setBackgroundLoads(BackgroundLoads::Overlapped);
    // The gate must be in place before the load starts, or the scene could become active with
    // nothing prepared for it.
    scenes.setActivationGate([&](Scene& s) { return renderer->readyToShow(s); });
    auto load = scenes.loadSceneAsync("street");
    scenes.waitForBackgroundBuild();

    int waitingFrames = 0, cellsBefore = 0;
    // The limit of 100 frames turns a load that never finishes into a failed assertion instead of
    // a hang.
    while (!load->isDone() && waitingFrames < 100) {
        fx.engine->runFrameLogic(1.f / 60);
        renderer->drawFrame(scenes, kW, kH);
        cellsBefore += renderer->stats().cellsRebuilt;
        fx.engine->finishFrame();
        ++waitingFrames;
    }
    ASSERT_TRUE(load->isDone());
    EXPECT_GT(waitingFrames, 1) << "the cells were made over more than one frame";
    // The sum equals the number of cells, so no cell was built twice while waiting.
    EXPECT_EQ(cellsBefore, 12);

    fx.engine->runFrameLogic(1.f / 60);
    renderer->drawFrame(scenes, kW, kH);
    EXPECT_EQ(renderer->stats().cellsRebuilt, 0);
    EXPECT_EQ(renderer->stats().texturesUploaded, 0);
    EXPECT_GT(renderer->stats().batchesDrawn, 0);
    const Image img = renderer->readPixels(kW, kH);
    const uint8_t* p = img.pixel(kW / 2, kH / 2);
    EXPECT_LT(p[0], 40);
    EXPECT_GT(p[1], 200) << "the box in front shows green";
    fx.engine->finishFrame();
    // The gate refers to the local renderer, which is destroyed before the engine in fx, so it is
    // taken out first.
    scenes.setActivationGate(nullptr);
    scenes.unloadAll();
}

}  // namespace
}  // namespace mivrel
