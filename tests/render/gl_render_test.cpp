// The renderer drawing real frames into an offscreen GL context (Mesa's
// software rasteriser through EGL, no display needed): materials owned per
// renderer, the sky's turn, the sun, fog, culling, batching, cameras by
// depth, particles and the canvas on top. Skipped where no GL context can
// be made.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>

#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer_components.h"
#include "platform/render/sky.h"
#include "platform/ui/ui_draw.h"
#include "test_support.h"

namespace mivrel {
namespace {

constexpr int kW = 160, kH = 90;

struct Rgb {
    int r, g, b;
};

Texture solid(uint8_t r, uint8_t g, uint8_t b, const char* name) {
    auto t = std::make_shared<Image>(4, 4, name);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = t->pixel(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
        }
    return t;
}

MeshPtr cube() {
    static MeshPtr m = [] {
        MeshBuilder b;
        b.box({0, 0, 0}, {1, 1, 1});
        return b.build();
    }();
    return m;
}

class GlRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ctx_ = OffscreenContext::create(kW, kH, &why);
        if (!ctx_) GTEST_SKIP() << "no offscreen GL context: " << why;
        renderer_ = GlRenderer::create(ctx_->gles(), &why);
        ASSERT_TRUE(renderer_) << why;
    }
    void TearDown() override {
        fx_.engine->scenes().unloadAll();  // scene objects go before the GPU copies
        renderer_.reset();
    }

    Scene& scene() { return fx_.engine->scenes().activeScene(); }

    Camera& camera(Vec3 pos, Vec3 euler, int depth = 0) {
        GameObject& g = scene().createObject("camera");
        g.transform().setPosition(pos);
        g.transform().setEulerAngles(euler);
        Camera& c = g.addComponent<Camera>();
        c.depth = depth;
        c.background = {0, 0, 0, 1};
        return c;
    }
    MeshRenderer& box(Vec3 pos, Material m, bool isStatic = false) {
        GameObject& g = scene().createObject("box");
        g.transform().setPosition(pos);
        auto& r = g.addComponent<MeshRenderer>();
        r.mesh = cube();
        r.materials = {std::move(m)};
        r.isStatic = isStatic;
        return r;
    }
    static Material unlit(Texture t, Color c = {1, 1, 1, 1}) {
        Material m;
        m.mainTexture = std::move(t);
        m.color = c;
        m.unlit = true;
        return m;
    }
    Image draw(const UiDrawList* ui = nullptr) {
        renderer_->drawFrame(fx_.engine->scenes(), kW, kH, ui);
        return renderer_->readPixels(kW, kH);
    }
    static Rgb at(const Image& img, int x, int y) {
        const uint8_t* p = img.pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    testing::EngineFixture fx_;
    std::unique_ptr<OffscreenContext> ctx_;
    std::unique_ptr<GlRenderer> renderer_;
};

bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

::testing::AssertionResult looksLike(Rgb got, Rgb want, int tol = 12) {
    if (near(got, want, tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << ") want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

TEST_F(GlRenderTest, ATextureChangeShowsOnThatObjectOnly) {
    camera({0, 0, -5}, {0, 0, 0});
    const Texture red = solid(220, 20, 20, "red");
    // Two objects made with the same material values and the same mesh.
    MeshRenderer& left = box({-1.5f, 0, 0}, unlit(red));
    MeshRenderer& right = box({1.5f, 0, 0}, unlit(red));
    Image before = draw();
    EXPECT_TRUE(looksLike(at(before, kW / 2 - 30, kH / 2), {220, 20, 20}));
    EXPECT_TRUE(looksLike(at(before, kW / 2 + 30, kH / 2), {220, 20, 20}));

    left.material().mainTexture = solid(20, 20, 220, "blue");
    Image after = draw();
    EXPECT_TRUE(looksLike(at(after, kW / 2 - 30, kH / 2), {20, 20, 220}));
    EXPECT_TRUE(looksLike(at(after, kW / 2 + 30, kH / 2), {220, 20, 20})) << "the other object keeps its texture";
    EXPECT_EQ(right.material().mainTexture, red);
}

TEST_F(GlRenderTest, ChangedPixelsAndMeshesShowOnceTheirVersionMoves) {
    camera({0, 0, -5}, {0, 0, 0});
    Texture tex = solid(200, 200, 200, "grey");
    box({0, 0, 0}, unlit(tex));
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {200, 200, 200}));
    for (size_t i = 0; i < tex->rgba.size(); i += 4) tex->rgba[i + 1] = 0;  // no more green
    ++tex->version;
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {200, 0, 200}));
    EXPECT_EQ(renderer_->stats().texturesUploaded, 1);

    // A mesh of its own, moved off centre in place.
    MeshBuilder b;
    b.box({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    auto mesh = std::make_shared<Mesh>(b.mesh());
    GameObject& g = scene().createObject("mover");
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = mesh;
    r.materials = {unlit(solid(0, 230, 0, "green"))};
    g.transform().setPosition({0, 0, -2});
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {0, 230, 0}));
    for (Vec3& p : mesh->positions) p.y += 5;  // out of view
    ++mesh->version;
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {200, 0, 200})) << "the box behind shows again";
}

TEST_F(GlRenderTest, SkyTurnsByTheDegreesItsMaterialHolds) {
    // The sky texture: red round heading 90 (+x), blue elsewhere.
    auto sky = std::make_shared<Image>(64, 8, "sky");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 64; ++x) {
            uint8_t* p = sky->pixel(x, y);
            const bool mark = x >= 12 && x < 20;  // u 0.19..0.31
            p[0] = mark ? 230 : 20, p[1] = 20, p[2] = mark ? 20 : 230, p[3] = 255;
        }
    GameObject& envObj = scene().createObject("env");
    auto& env = envObj.addComponent<Environment>();
    env.skyMaterial.mainTexture = sky;
    env.sky = &env.skyMaterial;
    Camera& cam = camera({0, 0, 0}, {-40, 90, 0});  // looking along +x, up into the sky
    const Rgb red{230, 20, 20}, blue{20, 20, 230};

    EXPECT_FLOAT_EQ(skyRotationDegrees(env.skyMaterial), 0);
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), red, 20));

    env.skyMaterial.setFloat("_Rotation", 90);
    EXPECT_FLOAT_EQ(skyRotationDegrees(env.skyMaterial), 90);
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), blue, 20));
    // Turned a quarter, the mark now stands where -z is.
    cam.transform().setEulerAngles({-40, 180, 0});
    EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), red, 20));
    EXPECT_NEAR(skyTexcoord({0, 0.5f, -1}, 90).x, 0.25f, 1e-4f);
    EXPECT_NEAR(skyTexcoord({1, 0.5f, 0}, 0).x, 0.25f, 1e-4f);
}

TEST_F(GlRenderTest, TheSunLightsAlongItsObjectsForward) {
    camera({0, 4, 0}, {90, 0, 0});  // looking straight down at a floor
    GameObject& floor = scene().createObject("floor");
    auto& r = floor.addComponent<MeshRenderer>();
    MeshBuilder b;
    b.box({0, -0.5f, 0}, {20, 1, 20});
    r.mesh = b.build();
    r.materials = {Material{}};
    GameObject& envObj = scene().createObject("env");
    auto& env = envObj.addComponent<Environment>();
    env.ambient = {0.2f, 0.2f, 0.2f, 1};
    GameObject& sunObj = scene().createObject("sun");
    auto& sun = sunObj.addComponent<Light>();
    sun.color = {1, 1, 1, 1};

    sunObj.transform().setEulerAngles({90, 0, 0});  // shining straight down
    const Rgb lit = at(draw(), kW / 2, kH / 2);
    sunObj.transform().setEulerAngles({-90, 0, 0});  // shining up from below the floor
    const Rgb dark = at(draw(), kW / 2, kH / 2);
    EXPECT_GT(lit.r, 200);
    EXPECT_LT(dark.r, 70);
    EXPECT_NEAR(dark.r, dark.g, 2);
}

TEST_F(GlRenderTest, DistantThingsFadeIntoTheFog) {
    camera({0, 0, 0}, {0, 0, 0});
    GameObject& envObj = scene().createObject("env");
    auto& env = envObj.addComponent<Environment>();
    env.fogColor = {0.5f, 0.7f, 0.9f, 1};
    env.fogStart = 20;
    env.fogEnd = 60;
    MeshRenderer& nearBox = box({-1.2f, 0, 5}, unlit(solid(250, 250, 0, "yellow")));
    MeshRenderer& farBox = box({12, 0, 58}, unlit(solid(250, 250, 0, "yellow")));
    farBox.transform().setLocalScale({8, 8, 1});
    (void)nearBox;
    const Image img = draw();
    EXPECT_TRUE(looksLike(at(img, kW / 2 - 20, kH / 2), {250, 250, 0}));
    EXPECT_TRUE(looksLike(at(img, kW / 2 + 16, kH / 2), {131, 181, 223}, 15)) << "nearly all fog at 58 m";
}

TEST_F(GlRenderTest, WhatNoCameraSeesIsCulledAndStaticCityIsDrawnInFewCalls) {
    camera({0, 2, -10}, {0, 0, 0});
    box({0, 0, 10}, unlit(solid(200, 0, 0, "a")));
    box({0, 0, -30}, unlit(solid(0, 200, 0, "b")));   // behind the camera
    box({300, 0, 10}, unlit(solid(0, 0, 200, "c")));  // far off to the side
    draw();
    EXPECT_EQ(renderer_->stats().renderersDrawn, 1);
    EXPECT_EQ(renderer_->stats().renderersCulled, 2);

    // A 30 x 30 grid of static boxes in two looks.
    const Texture t1 = solid(180, 180, 180, "t1"), t2 = solid(120, 90, 60, "t2");
    for (int x = 0; x < 30; ++x)
        for (int z = 0; z < 30; ++z) {
            Material m;
            m.mainTexture = (x + z) % 2 ? t1 : t2;
            box({x * 3.f - 45, 0, z * 3.f + 5}, m, true);
        }
    draw();
    const auto& st = renderer_->stats();
    EXPECT_EQ(st.renderersDrawn, 1) << "static boxes are not drawn one by one";
    EXPECT_GT(st.batchesDrawn, 0);
    // A run of neighbours in view is one call: a column of the grid per
    // look, far fewer calls than boxes.
    EXPECT_LT(st.drawCalls, 70) << "900 boxes";
    // Boxes out of view are left out of their batch's runs.
    EXPECT_LT(st.triangles, 900 * 12);
    EXPECT_GT(st.triangles, 100 * 12);
}

TEST_F(GlRenderTest, StaticBoxesOfOneBatchEachShowTheirOwnPicture) {
    camera({48, 0, -6}, {0, 0, 0});  // in the middle of one batching cell
    // Three pictures of one size become layers of one texture array, a
    // fourth of another size goes in an array of its own; each box must
    // still show its own, also after a picture is painted again.
    struct Case {
        float x;
        Rgb colour;
        int size;
    };
    const Case cases[] = {
        {-3, {220, 30, 30}, 4}, {-1, {30, 200, 40}, 4}, {1, {40, 40, 210}, 4}, {3, {230, 200, 40}, 8}};
    std::vector<Texture> pictures;
    for (const Case& c : cases) {
        auto t = std::make_shared<Image>(c.size, c.size, "layer");
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                uint8_t* p = t->pixel(x, y);
                p[0] = uint8_t(c.colour.r), p[1] = uint8_t(c.colour.g), p[2] = uint8_t(c.colour.b), p[3] = 255;
            }
        pictures.push_back(t);
        box({48 + c.x, 0, 0}, unlit(t), true);
    }
    // The boxes' fronts are 5.5 m from the camera, which sees 60 degrees up and down.
    auto column = [](float x) {
        return int(std::lround(kW / 2 + x / 5.5f * kH / 2 / std::tan(30.f * 3.14159265f / 180)));
    };
    Image img = draw();
    EXPECT_EQ(renderer_->stats().drawCalls, 2) << "one batch per picture size";
    for (const Case& c : cases) EXPECT_TRUE(looksLike(at(img, column(c.x), kH / 2), c.colour)) << "box at x " << c.x;

    // The green picture painted white: that layer alone changes.
    for (size_t i = 0; i < pictures[1]->rgba.size(); ++i) pictures[1]->rgba[i] = 255;
    ++pictures[1]->version;
    img = draw();
    EXPECT_TRUE(looksLike(at(img, column(-1), kH / 2), {255, 255, 255}));
    EXPECT_TRUE(looksLike(at(img, column(-3), kH / 2), cases[0].colour));
    EXPECT_TRUE(looksLike(at(img, column(1), kH / 2), cases[2].colour));
}

TEST_F(GlRenderTest, CamerasDrawByDepthIntoTheirViewports) {
    Camera& main = camera({0, 0, -3}, {0, 0, 0});
    main.background = {0.9f, 0.1f, 0.1f, 1};
    Camera& map = camera({0, 50, 0}, {90, 0, 0}, 1);
    map.background = {0.1f, 0.9f, 0.1f, 1};
    map.orthographic = true;
    map.viewportX = 0.75f;
    map.viewportY = 0.75f;
    map.viewportW = 0.25f;
    map.viewportH = 0.25f;
    Image img = draw();
    EXPECT_TRUE(looksLike(at(img, kW - 5, 5), {26, 230, 26}, 4)) << "the minimap corner (top right)";
    EXPECT_TRUE(looksLike(at(img, kW / 2, kH / 2), {230, 26, 26}, 4));
    EXPECT_TRUE(looksLike(at(img, 5, kH - 5), {230, 26, 26}, 4));
    EXPECT_EQ(renderer_->stats().cameras, 2);

    map.depth = -1;  // drawn first, then covered by the full-screen camera
    img = draw();
    EXPECT_TRUE(looksLike(at(img, kW - 5, 5), {230, 26, 26}, 4));
    map.enabled = false;
    draw();
    EXPECT_EQ(renderer_->stats().cameras, 1);
}

TEST_F(GlRenderTest, ParticlesAreDrawnWhileTheyLive) {
    camera({0, 0, -4}, {0, 0, 0});
    GameObject& g = scene().createObject("sparks");
    auto& p = g.addComponent<ParticleSystem>();
    p.color = {1, 0.8f, 0.2f, 1};
    p.startSize = 2;
    p.startSpeed = 0;
    p.gravity = 0;
    p.burst = 5;
    p.rate = 0;
    p.lifetime = 10;
    const Rgb empty = at(draw(), kW / 2, kH / 2);
    EXPECT_TRUE(looksLike(empty, {0, 0, 0}, 2));
    p.play();
    fx_.frames(2);
    const Rgb glowing = at(draw(), kW / 2, kH / 2);
    EXPECT_EQ(renderer_->stats().particles, 5);
    EXPECT_GT(glowing.r, 120);
    EXPECT_GT(glowing.r, glowing.b + 60);
}

TEST_F(GlRenderTest, CanvasQuadsGoOverTheScene) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    auto glyphs = std::make_shared<Image>(2, 1, "coverage");
    // A glyph atlas holds coverage in alpha only; its colour comes from the quad.
    glyphs->pixel(0, 0)[3] = 255;
    glyphs->pixel(1, 0)[3] = 0;
    glyphs->pixel(0, 0)[0] = glyphs->pixel(1, 0)[0] = 0;
    UiDrawList ui;
    UiQuad panel;
    panel.x0 = 0, panel.y0 = 0, panel.x1 = 40, panel.y1 = 20;  // top-left corner
    panel.color = {1, 1, 1, 1};
    ui.quads.push_back(panel);
    UiQuad text;
    text.texture = glyphs;
    text.alphaTexture = true;
    text.x0 = 60, text.y0 = 0, text.x1 = 100, text.y1 = 20;
    text.u0 = 0.1f, text.u1 = 0.4f;  // the covered texel only
    text.color = {1, 0.5f, 0, 1};
    ui.quads.push_back(text);
    const Image img = draw(&ui);
    EXPECT_TRUE(looksLike(at(img, 10, 5), {255, 255, 255}, 2));
    EXPECT_TRUE(looksLike(at(img, 80, 10), {255, 128, 0}, 3));
    EXPECT_TRUE(looksLike(at(img, 10, kH - 5), {0, 0, 255}, 2)) << "the scene below the canvas";
    EXPECT_EQ(renderer_->stats().uiQuads, 2);

    // Glyphs added to the atlas (same size, new version) show at once: the
    // canvas's pictures are updated in place.
    glyphs->pixel(1, 0)[3] = 255;
    ++glyphs->version;
    ui.quads[1].u0 = 0.6f, ui.quads[1].u1 = 0.9f;  // the texel just covered
    const Image again = draw(&ui);
    EXPECT_TRUE(looksLike(at(again, 80, 10), {255, 128, 0}, 3));
    EXPECT_EQ(renderer_->stats().texturesUploaded, 1);
    // A bigger atlas is a new picture of another size.
    glyphs->width = 4;
    glyphs->rgba.assign(4 * 1 * 4, 0);
    glyphs->pixel(3, 0)[3] = 255;
    ++glyphs->version;
    ui.quads[1].u0 = 0.8f, ui.quads[1].u1 = 0.95f;
    EXPECT_TRUE(looksLike(at(draw(&ui), 80, 10), {255, 128, 0}, 3));
    ui.quads[1].u0 = 0.05f, ui.quads[1].u1 = 0.2f;  // cleared
    EXPECT_TRUE(looksLike(at(draw(&ui), 80, 10), {0, 0, 255}, 3));
}

TEST_F(GlRenderTest, AtARenderScaleTheSceneIsDrawnSmallerAndTheCanvasStaysSharp) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    box({0, 0, 0}, unlit(solid(255, 0, 0, "red")));
    UiDrawList ui;
    UiQuad bar;  // one pixel wide: blurred if it went through the scaled view
    bar.x0 = 7, bar.y0 = 0, bar.x1 = 8, bar.y1 = float(kH);
    bar.color = {1, 1, 1, 1};
    ui.quads.push_back(bar);
    const Image full = draw(&ui);
    renderer_->setRenderScale(0.5f);
    const Image half = draw(&ui);
    EXPECT_EQ(renderer_->stats().viewWidth, kW / 2);
    EXPECT_EQ(renderer_->stats().viewHeight, kH / 2);
    for (const Image* img : {&full, &half}) {
        EXPECT_TRUE(looksLike(at(*img, kW / 2, kH / 2), {255, 0, 0}, 4)) << "the box, scaled up";
        EXPECT_TRUE(looksLike(at(*img, 4, kH / 2), {0, 0, 255}, 4)) << "the background";
        EXPECT_TRUE(looksLike(at(*img, 7, kH / 2), {255, 255, 255}, 2)) << "the canvas at full size";
        EXPECT_TRUE(looksLike(at(*img, 8, kH / 2), {0, 0, 255}, 4));
    }
    renderer_->setRenderScale(1);
    draw(&ui);
    EXPECT_EQ(renderer_->stats().viewWidth, kW);
}

TEST_F(GlRenderTest, AtARenderScaleEveryFrameShowsItsOwnScene) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    MeshRenderer& red = box({0, 0, 0}, unlit(solid(255, 0, 0, "red")));
    // Sharp at a half and a third, smoothed at 0.6; each change of scale
    // makes the view's target anew.
    for (float scale : {0.5f, 0.6f, 1.0f / 3, 0.5f}) {
        SCOPED_TRACE(scale);
        renderer_->setRenderScale(scale);
        red.enabled = true;
        EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {255, 0, 0}, 4));
        // The next frames, the box gone: the background must show where it was.
        red.enabled = false;
        draw();
        EXPECT_TRUE(looksLike(at(draw(), kW / 2, kH / 2), {0, 0, 255}, 4)) << "a stale picture of an earlier frame";
    }
    renderer_->setRenderScale(1);
}

// At a whole fraction of the window the view's pixels become exact squares
// of window pixels, from the top-left corner, and cover the whole window
// even where its size is not a multiple of the factor (90 / 3 is, 160 / 3
// is not); at other scales, or told to, the stretch smooths them.
TEST_F(GlRenderTest, AtAWholeFractionTheViewsPixelsBecomeSharpSquaresOverTheWholeWindow) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    box({0, 0, 0}, unlit(solid(255, 0, 0, "red"))).transform().setEulerAngles({0, 0, 30});
    using Stretch = GlRenderer::ViewStretch;
    const struct {
        float scale;
        Stretch stretch;
        int factor;  // window pixels per view pixel each way; 0 smoothed, -1 sharp but uneven
        int viewW, viewH;
    } cases[] = {
        {0.5f, Stretch::kAuto, 2, 80, 45}, {1.0f / 3, Stretch::kAuto, 3, 54, 30}, {0.25f, Stretch::kAuto, 4, 40, 23},
        {0.6f, Stretch::kAuto, 0, 96, 54}, {0.5f, Stretch::kSmooth, 0, 80, 45},   {0.6f, Stretch::kSharp, -1, 96, 54},
    };
    // Through the canvas's program first, then through the view's own copy
    // program, which the window builds in a quiet frame.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            while (renderer_->warmUpProgram()) {
            }
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.scale << " stretch " << int(c.stretch) << " pass " << pass);
            renderer_->setRenderScale(c.scale);
            renderer_->setViewStretch(c.stretch);
            const Image img = draw();
            EXPECT_EQ(renderer_->stats().viewWidth, c.viewW);
            EXPECT_EQ(renderer_->stats().viewHeight, c.viewH);
            EXPECT_EQ(renderer_->stats().viewSharp, c.factor != 0);
            // Every pixel is the box's or the background's, or, smoothed, a mix
            // of the two along the box's slanted edges.
            int mixed = 0, squaresBroken = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const Rgb p = at(img, x, y);
                    mixed += !near(p, {255, 0, 0}, 2) && !near(p, {0, 0, 255}, 2);
                    if (c.factor > 0) {
                        const Rgb corner = at(img, x - x % c.factor, y - y % c.factor);
                        squaresBroken += !near(p, corner, 0);
                    }
                }
            if (c.factor != 0) EXPECT_EQ(mixed, 0);
            else EXPECT_GT(mixed, 20);
            EXPECT_EQ(squaresBroken, 0);
            EXPECT_TRUE(looksLike(at(img, kW / 2, kH / 2), {255, 0, 0}, 2));
            for (auto [x, y] : {std::pair{0, 0}, {kW - 1, 0}, {0, kH - 1}, {kW - 1, kH - 1}})
                EXPECT_TRUE(looksLike(at(img, x, y), {0, 0, 255}, 2)) << "the window's corner " << x << ", " << y;
        }
    }
    renderer_->setViewStretch(Stretch::kAuto);
    renderer_->setRenderScale(1);
}

// Canvas pictures drawn texel for texel are sampled nearest, pictures drawn
// at another size or off the pixel grid smoothed, as they always were.
TEST_F(GlRenderTest, CanvasPicturesAtTheirOwnSizeKeepTheirTexelsAndScaledOnesAreSmoothed) {
    camera({0, 0, -3}, {0, 0, 0});
    auto checks = std::make_shared<Image>(4, 2, "checks");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* p = checks->pixel(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    struct Case {
        float x0, y0, w, h;
        bool smoothed;  // some pixels between black and white
    };
    const Case cases[] = {
        {10, 10, 4, 2, false},     // its own size on whole pixels
        {40, 10, 16, 8, true},     // four times as big
        {80.5f, 10, 4, 2, true},   // its own size, half a pixel over
        {120, 10.5f, 4, 2, true},  // and half a pixel down
    };
    UiDrawList ui;
    for (const Case& c : cases) {
        UiQuad q;
        q.texture = checks;
        q.x0 = c.x0, q.y0 = c.y0, q.x1 = c.x0 + c.w, q.y1 = c.y0 + c.h;
        ui.quads.push_back(q);
    }
    for (float scale : {1.0f, 0.5f}) {
        renderer_->setRenderScale(scale);
        const Image img = draw(&ui);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "the checks at " << c.x0 << ", " << c.y0 << ", scale " << scale);
            int between = 0;  // of the pixels wholly inside the quad
            for (int y = int(std::ceil(c.y0)); y < int(c.y0 + c.h); ++y)
                for (int x = int(std::ceil(c.x0)); x < int(c.x0 + c.w); ++x) {
                    const int v = at(img, x, y).r;
                    between += v > 8 && v < 247;
                }
            if (c.smoothed) EXPECT_GT(between, 0);
            else EXPECT_EQ(between, 0);
        }
        // Texel for texel: black, white, black, white.
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(looksLike(at(img, 10 + i, 10), i % 2 ? Rgb{255, 255, 255} : Rgb{}, 0));
    }
    renderer_->setRenderScale(1);
}

// A framed picture in the way of a rounded box: a white middle, a border
// that darkens row by row. A quad whose smoothing reaches only alike texels
// (the middle, or the top border stretched sideways at its own height) is
// sampled nearest; one whose smoothing reaches the border is smoothed, and
// shows it.
TEST_F(GlRenderTest, CanvasQuadsAreSampledNearestOnlyWhereSmoothingWouldMixAlikeTexels) {
    camera({0, 0, -3}, {0, 0, 0});
    auto framed = std::make_shared<Image>(8, 8, "framed");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = framed->pixel(x, y);
            const bool middle = x >= 2 && x < 6 && y >= 2 && y < 6;
            p[0] = p[1] = p[2] = middle ? 255 : uint8_t(20 * y);
            p[3] = 255;
        }
    struct Case {
        const char* what;
        bool textured;
        float x0, y0, w, h, u0, v0, u1, v1;
        bool sharp;
    };
    const Case cases[] = {
        {"plain", false, 10.3f, 10.6f, 30, 20, 0, 0, 1, 1, true},
        {"the whole picture at its size", true, 10, 10, 8, 8, 0, 0, 1, 1, true},
        {"the whole picture scaled", true, 10, 10, 32, 32, 0, 0, 1, 1, false},
        {"the middle's inside, scaled", true, 10.3f, 10.6f, 40, 40, 3 / 8.f, 3 / 8.f, 5 / 8.f, 5 / 8.f, true},
        {"the whole middle, scaled: reaches the border", true, 10, 10, 40, 40, 2 / 8.f, 2 / 8.f, 6 / 8.f, 6 / 8.f,
         false},
        {"the top border stretched sideways", true, 10.4f, 10, 40, 2, 3 / 8.f, 0, 5 / 8.f, 2 / 8.f, true},
        {"the top border stretched both ways", true, 10, 10, 40, 8, 3 / 8.f, 0, 5 / 8.f, 2 / 8.f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiDrawList ui;
        UiQuad q;
        if (c.textured) q.texture = framed;
        q.x0 = c.x0, q.y0 = c.y0, q.x1 = c.x0 + c.w, q.y1 = c.y0 + c.h;
        q.u0 = c.u0, q.v0 = c.v0, q.u1 = c.u1, q.v1 = c.v1;
        ui.quads.push_back(q);
        const Image img = draw(&ui);
        EXPECT_EQ(renderer_->stats().uiQuadsSharp, c.sharp ? 1 : 0);
        if (c.u0 == 2 / 8.f) {
            // Smoothed, the middle's left edge fades from the border's grey.
            const int left = at(img, int(c.x0) + 1, int(c.y0 + c.h / 2)).r;
            EXPECT_GT(left, 80);
            EXPECT_LT(left, 250);
            EXPECT_EQ(at(img, int(c.x0 + c.w / 2), int(c.y0 + c.h / 2)).r, 255);
        }
    }
    // A picture changed in place is looked at again.
    UiDrawList ui;
    UiQuad q;
    q.texture = framed;
    q.x0 = 10, q.y0 = 10, q.x1 = 50, q.y1 = 50;
    q.u0 = q.v0 = 3 / 8.f, q.u1 = q.v1 = 5 / 8.f;
    ui.quads.push_back(q);
    draw(&ui);
    EXPECT_EQ(renderer_->stats().uiQuadsSharp, 1);
    framed->pixel(4, 4)[0] = 0;
    ++framed->version;
    draw(&ui);
    EXPECT_EQ(renderer_->stats().uiQuadsSharp, 0);
}

// Quads whose every reached texel is the same are drawn by a program that
// writes only their colour (the texel multiplied in) once it is built; the
// picture must be the one the texture look-up gives, whatever lies under
// and over them, and the others keep their pictures.
TEST_F(GlRenderTest, FlatCanvasQuadsLookTheSameWithoutTheirTexture) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0.2f, 0.4f, 0.6f, 1};
    box({0, 0, 0}, unlit(solid(200, 120, 40, "orange box")));
    auto framed = std::make_shared<Image>(8, 8, "framed");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = framed->pixel(x, y);
            const bool middle = x >= 2 && x < 6 && y >= 2 && y < 6;
            p[0] = middle ? 240 : uint8_t(20 * y);
            p[1] = middle ? 200 : 90;
            p[2] = middle ? 60 : uint8_t(30 * x);
            p[3] = middle ? 180 : 255;
        }
    auto coverage = std::make_shared<Image>(8, 8, "coverage");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) coverage->pixel(x, y)[3] = x < 4 ? 128 : uint8_t(30 * y);
    struct Case {
        Texture texture;
        bool alpha;
        float u0, v0, u1, v1;
        Color color;
        bool flat;
    };
    const Case cases[] = {
        {nullptr, false, 0, 0, 1, 1, {1, 0, 0, 0.5f}, true},                           // plain, see-through
        {solid(30, 200, 90, "green"), false, 0, 0, 1, 1, {0.5f, 1, 1, 1}, true},       // one colour, tinted
        {framed, false, 3 / 8.f, 3 / 8.f, 5 / 8.f, 5 / 8.f, {1, 1, 1, 1}, true},       // the middle's inside
        {framed, false, 2 / 8.f, 2 / 8.f, 6 / 8.f, 6 / 8.f, {1, 1, 1, 1}, false},      // reaches the border
        {framed, false, 3 / 8.f, 0, 5 / 8.f, 2 / 8.f, {1, 1, 1, 0.8f}, false},         // the border's rows differ
        {coverage, true, 0.5f / 8, 0.5f / 8, 2.5f / 8, 7.5f / 8, {1, 1, 0, 1}, true},  // coverage, one alpha
        {coverage, true, 5 / 8.f, 0, 7 / 8.f, 1, {1, 1, 1, 1}, false},                 // coverage, rows differ
    };
    UiDrawList ui;
    const float w = float(kW) / std::size(cases);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        UiQuad q;
        q.texture = c.texture;
        q.alphaTexture = c.alpha;
        q.x0 = i * w + 2, q.x1 = (i + 1) * w - 2, q.y0 = 10, q.y1 = float(kH) - 10;
        q.u0 = c.u0, q.v0 = c.v0, q.u1 = c.u1, q.v1 = c.v1;
        q.color = c.color;
        ui.quads.push_back(q);
        // Stacking across the two programs: a bar of the framed picture's
        // border over each quad, and a flat one over that.
        UiQuad bar = q;
        bar.texture = framed, bar.alphaTexture = false;
        bar.u0 = 0, bar.v0 = 0, bar.u1 = 1, bar.v1 = 1 / 8.f;
        bar.y0 = 30, bar.y1 = 40, bar.color = {1, 1, 1, 1};
        ui.quads.push_back(bar);
        UiQuad dot = bar;
        dot.texture = nullptr, dot.color = {0, 0, 1, 0.6f};
        dot.x0 += 3, dot.x1 = dot.x0 + 4, dot.y0 = 33, dot.y1 = 37;
        ui.quads.push_back(dot);
    }
    int flatCases = 0;
    for (const Case& c : cases) flatCases += c.flat;

    std::string why;
    std::unique_ptr<GlRenderer> before = GlRenderer::create(ctx_->gles(), &why);
    ASSERT_TRUE(before) << why;
    while (renderer_->warmUpProgram()) {
    }
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE("render scale " + std::to_string(scale));
        before->setRenderScale(scale);
        renderer_->setRenderScale(scale);
        before->drawFrame(fx_.engine->scenes(), kW, kH, &ui);
        const Image want = before->readPixels(kW, kH);
        EXPECT_EQ(before->stats().uiQuadsFlat, 0) << "not before its program is built";
        const Image got = draw(&ui);
        EXPECT_EQ(renderer_->stats().uiQuadsFlat, flatCases + int(std::size(cases)));
        int worst = 0, differing = 0;
        for (size_t k = 0; k < got.rgba.size(); ++k) {
            const int d = std::abs(int(got.rgba[k]) - int(want.rgba[k]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
        EXPECT_LE(worst, 1) << differing << " channels differ";
    }
    renderer_->setRenderScale(1);
}

// A window shows the frame before from the hook on: until then its
// framebuffer must hold that frame untouched. Below full scale the hook
// comes once the 3D view has been sent to its own target; at full scale
// before anything of the frame is drawn.
// The same holds however the frame is cut into parts for the rasteriser.
TEST_F(GlRenderTest, TheFrameBeforeIsUntouchedUntilTheHookRuns) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    box({0, 0, 0}, unlit(solid(255, 0, 0, "red")));
    UiDrawList ui;
    UiQuad corner;
    corner.x0 = 0, corner.y0 = 0, corner.x1 = 10, corner.y1 = 10;
    corner.color = {1, 1, 1, 1};
    ui.quads.push_back(corner);
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    struct Case {
        float scale;
        GlRenderer::Schedule schedule;
    };
    const Case cases[] = {
        {0.6f, {}},
        {0.5f, {}},  // stretched sharp
        {1.f, {}},
        {0.6f, {.trianglesPerFlush = 0}},
        {0.6f, {.trianglesPerFlush = 1}},  // a flush after every draw
        {0.6f, {.showBeforeView = true}},
        {0.6f, {.flushStretch = false}},
        {0.6f, {.flushStretch = true}},
        {1.f, {.showBeforeView = true, .flushStretch = true}},
    };
    for (const Case& c : cases) {
        const float scale = c.scale;
        SCOPED_TRACE(::testing::Message()
                     << "scale " << scale << " triangles per flush " << c.schedule.trianglesPerFlush
                     << " shown before the view " << c.schedule.showBeforeView << " stretch flushed "
                     << c.schedule.flushStretch);
        renderer_->setRenderScale(scale);
        renderer_->setSchedule(c.schedule);
        // The frame before: all green.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        int calls = 0, drawsBefore = -1;
        Rgb centre{}, topLeft{};
        renderer_->drawFrame(fx_.engine->scenes(), kW, kH, &ui, [&] {
            ++calls;
            drawsBefore = renderer_->stats().drawCalls;
            GLint reading = 0;
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(target));
            uint8_t px[2][4] = {};
            glReadPixels(kW / 2, kH / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[0]);
            glReadPixels(2, kH - 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px[1]);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(reading));
            centre = {px[0][0], px[0][1], px[0][2]};
            topLeft = {px[1][0], px[1][1], px[1][2]};
        });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(looksLike(centre, {0, 255, 0}, 2)) << "the scene drawn over the frame before";
        EXPECT_TRUE(looksLike(topLeft, {0, 255, 0}, 2)) << "the canvas drawn over the frame before";
        if (scale < 1 && !c.schedule.showBeforeView) {
            EXPECT_GT(drawsBefore, 0) << "the view is sent before the frame before is shown";
        } else {
            EXPECT_EQ(drawsBefore, 0);
        }
        const Image after = renderer_->readPixels(kW, kH);
        EXPECT_TRUE(looksLike(at(after, kW / 2, kH / 2), {255, 0, 0}, 4));
        EXPECT_TRUE(looksLike(at(after, 2, 2), {255, 255, 255}, 2));
    }
    renderer_->setRenderScale(1);
    renderer_->setSchedule({});
}

// The window is opened without a depth buffer, its pixels blue first.
// Drawn into a target like it, the frame is the one drawn into a target with
// depth, at every scale: the near box hides the far one (opaque things go
// near to far, so drawn straight into such a target the far box would paint
// over the near one), and the canvas goes over the view, its pictures too.
// The software rasteriser draws such a target's tiles on its fast path
// where it can (the view's copy, one-colour quads), which must draw them the
// same.
TEST_F(GlRenderTest, ATargetWithoutDepthShowsTheSameFrameAsOneWithDepth) {
    camera({0, 0, -5}, {0, 0, 0}).background = {0, 0, 1, 1};
    box({0, 0, 0}, unlit(solid(0, 255, 0, "near")));
    box({0, 0, 3}, unlit(solid(255, 0, 0, "far"))).transform().setLocalScale({4, 4, 1});
    UiDrawList ui;
    UiQuad bar;
    bar.x0 = 4, bar.y0 = 4, bar.x1 = 20, bar.y1 = 12;
    bar.color = {1, 1, 1, 1};
    ui.quads.push_back(bar);
    UiQuad picture = bar;  // a picture at its own size, tinted
    picture.texture = solid(255, 255, 0, "yellow");
    picture.x0 = 128, picture.y0 = 64, picture.x1 = 132, picture.y1 = 68;
    picture.color = {1, 0.5f, 1, 1};
    ui.quads.push_back(picture);
    UiQuad white = picture;  // and as it is, half see-through
    white.texture = solid(0, 255, 255, "cyan");
    white.x0 = 136, white.x1 = 144;
    white.color = {1, 1, 1, 1};
    auto glyph = std::make_shared<Image>(4, 4, "coverage");  // white where covered, whatever its colour
    for (size_t i = 0; i < glyph->rgba.size(); i += 4)
        glyph->rgba[i] = 40, glyph->rgba[i + 1] = 0, glyph->rgba[i + 2] = 90, glyph->rgba[i + 3] = 255;
    UiQuad text = white;
    text.texture = glyph;
    text.alphaTexture = true;
    text.x0 = 148, text.x1 = 152;
    text.color = {1, 1, 1, 0.5f};
    ui.quads.push_back(white);
    ui.quads.push_back(text);
    GLint withDepth = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &withDepth);
    GLuint fbo = 0, colour = 0;
    glGenFramebuffers(1, &fbo);
    glGenTextures(1, &colour);
    glBindTexture(GL_TEXTURE_2D, colour);
    if (ctx_->gles()) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Through the canvas's program first, then with the view's own copy
    // program built (the window builds it in a quiet frame).
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            while (renderer_->warmUpProgram()) {
            }
        for (float scale : {1.0f, 0.5f, 0.6f}) {
            SCOPED_TRACE(::testing::Message() << "scale " << scale << " pass " << pass);
            renderer_->setRenderScale(scale);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(withDepth));
            const Image want = draw(&ui);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            const Image got = draw(&ui);
            EXPECT_EQ(renderer_->stats().viewWidth, scale < 1 ? std::lround(kW * scale) : kW);
            EXPECT_TRUE(looksLike(at(got, kW / 2, kH / 2), {0, 255, 0}, 2)) << "the near box in front";
            EXPECT_TRUE(looksLike(at(got, kW / 2 - 14, kH / 2), {255, 0, 0}, 2)) << "the far box around it";
            EXPECT_TRUE(looksLike(at(got, 10, 8), {255, 255, 255}, 2)) << "the canvas over the view";
            EXPECT_TRUE(looksLike(at(got, 130, 66), {255, 128, 0}, 2)) << "a tinted canvas picture";
            EXPECT_TRUE(looksLike(at(got, 140, 66), {0, 255, 255}, 2)) << "a canvas picture as it is";
            EXPECT_TRUE(looksLike(at(got, 150, 66), {128, 128, 255}, 3)) << "white text, half see-through";
            // The fast path blends in 8 bits: a level apart at most.
            int differ = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) differ += !near(at(got, x, y), at(want, x, y), 2);
            EXPECT_EQ(differ, 0);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(withDepth));
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &colour);
    renderer_->setRenderScale(1);
}

// The scaled view is stretched over the frame it is drawn for, also when
// the window's size changes between frames.
TEST_F(GlRenderTest, TheStretchedViewFillsTheFrameAfterAResize) {
    renderer_->setRenderScale(0.5f);
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    box({0, 0, 0}, unlit(solid(255, 0, 0, "red")));
    struct Size {
        int w, h;
    };
    for (Size s : {Size{kW, kH}, Size{kW / 2, kH / 2}, Size{kW, kH}}) {
        SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer_->drawFrame(fx_.engine->scenes(), s.w, s.h);
        const Image img = renderer_->readPixels(s.w, s.h);
        EXPECT_TRUE(looksLike(at(img, s.w / 2, s.h / 2), {255, 0, 0}, 4)) << "the box in the middle of the frame";
        EXPECT_TRUE(looksLike(at(img, 1, 1), {0, 0, 255}, 4)) << "the background up to the frame's corner";
        EXPECT_TRUE(looksLike(at(img, s.w - 2, s.h - 2), {0, 0, 255}, 4));
    }
    renderer_->setRenderScale(1);
}

// Canvas quads side by side with the same picture (none) and different
// colours and opacities: each shows its own colour over the scene, a fully
// transparent one leaves the scene as it was.
TEST_F(GlRenderTest, EachCanvasQuadKeepsItsOwnColourAndOpacity) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    struct Case {
        Color color;
        Rgb want;
    };
    const Case cases[] = {
        {{1, 0, 0, 1}, {255, 0, 0}},         // opaque, written as it is
        {{0, 1, 0, 1}, {0, 255, 0}},         // the same, in another colour
        {{1, 1, 1, 0.5f}, {128, 128, 255}},  // half over the blue background
        {{1, 1, 0, 0}, {0, 0, 255}},         // not there at all
        {{1, 0, 0, 1}, {255, 0, 0}},         // a colour seen before, after the others
        {{0, 0, 0, 0.75f}, {0, 0, 64}},      // darkening
    };
    UiDrawList ui;
    const float w = float(kW) / std::size(cases);
    for (size_t i = 0; i < std::size(cases); ++i) {
        UiQuad q;
        q.x0 = i * w, q.x1 = (i + 1) * w, q.y0 = 0, q.y1 = float(kH);
        q.color = cases[i].color;
        ui.quads.push_back(q);
    }
    for (float scale : {1.0f, 0.5f}) {
        renderer_->setRenderScale(scale);
        const Image img = draw(&ui);
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_TRUE(looksLike(at(img, int((i + 0.5f) * w), kH / 2), cases[i].want, 3))
                << "quad " << i << " at scale " << scale;
    }
    renderer_->setRenderScale(1);
}

// Pixels of `img` that something was drawn into (the background is black).
int drawnPixels(const Image& img) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = img.pixel(x, y);
            n += p[0] || p[1] || p[2];
        }
    return n;
}

long long shadedFragments(const GlRenderer::Stats& st) {
    long long n = 0;
    for (long long k : st.fragments) n += k;
    return n;
}

// What the 3D view shades, counted by the renderer's probe: each pixel once
// where the ground meets what stands on it (drawn after it, the ground is
// turned away by the depth test where a house or a car covers it), and
// nothing of the main view where the minimap paints over it.
TEST_F(GlRenderTest, TheGroundAndTheViewUnderTheMinimapAreNotShadedTwice) {
    if (ctx_->gles()) GTEST_SKIP() << "the probe counts with desktop GL's occlusion queries";
    renderer_->setProbe({true, 0});
    camera({0, 3, -6}, {20, 0, 0});
    GameObject& ground = scene().createObject("ground");
    auto& gr = ground.addComponent<MeshRenderer>();
    MeshBuilder b;
    b.box({0, -0.1f, 0}, {60, 0.2f, 60});
    gr.mesh = b.build();
    gr.materials = {unlit(solid(90, 90, 90, "street"))};
    gr.isStatic = true;
    box({-1, 0.5f, 2}, unlit(solid(200, 60, 40, "house")), true);
    box({1.5f, 0.5f, 0}, unlit(solid(30, 60, 200, "car")));
    Image img = draw();
    EXPECT_TRUE(looksLike(at(img, kW / 2, kH - 3), {90, 90, 90})) << "the street under the camera";
    const int drawn = drawnPixels(img);
    ASSERT_GT(drawn, kW * kH / 2);
    EXPECT_EQ(shadedFragments(renderer_->stats()), drawn) << "every pixel drawn once";

    // A minimap over a corner: the main view is not shaded under it.
    Camera& map = camera({500, 50, 0}, {90, 0, 0}, 1);  // over empty land: its background
    map.orthographic = true;
    map.background = {0.1f, 0.9f, 0.1f, 1};
    map.viewportX = 0.75f;
    map.viewportY = 0.5f;
    map.viewportW = 0.25f;
    map.viewportH = 0.5f;
    img = draw();
    EXPECT_TRUE(looksLike(at(img, kW - 3, 3), {26, 230, 26}, 4)) << "the minimap's corner";
    EXPECT_TRUE(looksLike(at(img, 3, kH - 3), {90, 90, 90})) << "the street away from it";
    int underMap = 0;
    for (int y = 0; y < kH / 2; ++y)
        for (int x = kW * 3 / 4; x < kW; ++x) underMap += at(img, x, y).g > 200;
    EXPECT_EQ(underMap, kW / 4 * kH / 2);
    EXPECT_EQ(shadedFragments(renderer_->stats()), drawnPixels(img) - underMap);

    // Left out by the probe, the street and the house are not drawn.
    renderer_->setProbe({false, 1u << GlRenderer::kLayered | 1u << GlRenderer::kTextured});
    img = draw();
    EXPECT_TRUE(looksLike(at(img, kW / 2, kH - 3), {0, 0, 0}));
    renderer_->setProbe({});
}

// A minimap that draws a new picture every other frame keeps its last one
// in between, in the 3D view's own target, where the main camera under it
// leaves its part alone (under a sky it clears only its depth). Drawn
// straight into the window (full scale), once the target is made anew
// (another render scale), or where the camera under it clears its colour
// (no sky), it draws every frame.
TEST_F(GlRenderTest, AMinimapKeepsItsPictureBetweenItsFramesOnlyWhereThePictureLasts) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    GameObject& envObj = scene().createObject("env");
    auto& env = envObj.addComponent<Environment>();
    env.skyMaterial.mainTexture = solid(20, 20, 230, "sky");
    env.sky = &env.skyMaterial;
    // Right in front of the main camera, under the map's corner too.
    MeshRenderer& wall = box({0, 0, -1.5f}, unlit(solid(255, 255, 255, "wall")));
    wall.transform().setLocalScale({10, 10, 0.1f});
    Camera& map = camera({500, 50, 0}, {90, 0, 0}, 1);
    map.orthographic = true;
    map.background = {0.1f, 0.9f, 0.1f, 1};
    map.viewportX = 0.75f, map.viewportY = 0.5f, map.viewportW = 0.25f, map.viewportH = 0.5f;
    map.redrawEvery = 2;
    auto corner = [&](const Image& img) { return at(img, kW - 4, 4); };
    auto middle = [&](const Image& img) { return at(img, kW / 4, kH / 2); };
    struct Step {
        float scale;
        Color mapColour;  // its background from this frame on
        bool kept;        // the picture before shows
        bool sky = true;
    };
    const Step steps[] = {
        {0.5f, {0.1f, 0.9f, 0.1f, 1}, false},  // drawn first
        {0.5f, {0.9f, 0.1f, 0.1f, 1}, true},   // kept: still green
        {0.5f, {0.9f, 0.1f, 0.1f, 1}, false},  // drawn again: red
        {0.5f, {0.1f, 0.1f, 0.9f, 1}, true},   // kept: still red
        {1.0f, {0.1f, 0.9f, 0.1f, 1}, false},  // in the window: every frame
        {1.0f, {0.9f, 0.9f, 0.1f, 1}, false},
        {0.5f, {0.1f, 0.9f, 0.9f, 1}, false},  // the target made anew
        {0.5f, {0.9f, 0.1f, 0.1f, 1}, true},
        {0.5f, {0.1f, 0.9f, 0.1f, 1}, false, false},  // no sky: the main camera clears its colour
        {0.5f, {0.9f, 0.9f, 0.1f, 1}, false, false},
    };
    Rgb shown{};
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& st = steps[i];
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        env.sky = st.sky ? &env.skyMaterial : nullptr;
        renderer_->setRenderScale(st.scale);
        map.background = st.mapColour;
        const Image img = draw();
        const Rgb want =
            st.kept ? shown
                    : Rgb{uint8_t(std::lround(st.mapColour.r * 255)), uint8_t(std::lround(st.mapColour.g * 255)),
                          uint8_t(std::lround(st.mapColour.b * 255))};
        EXPECT_TRUE(looksLike(corner(img), want, 4));
        EXPECT_TRUE(looksLike(middle(img), {255, 255, 255}, 4)) << "the main view under it is drawn every frame";
        EXPECT_EQ(renderer_->stats().camerasKept, st.kept ? 1 : 0);
        shown = corner(img);
    }
    renderer_->setRenderScale(1);
}

// Quads of one picture are drawn together where that cannot change the
// picture: side by side, two pictures in turn take two draws; stacked, the
// later quad must still cover the earlier ones.
TEST_F(GlRenderTest, CanvasQuadsOfOnePictureAreDrawnTogetherButKeepTheirStacking) {
    camera({0, 0, -3}, {0, 0, 0}).background = {0, 0, 1, 1};
    const Texture red = solid(255, 0, 0, "red panel"), green = solid(0, 255, 0, "green panel");
    auto quad = [](Texture t, float x0, float y0, float x1, float y1) {
        UiQuad q;
        q.texture = std::move(t);
        q.x0 = x0, q.y0 = y0, q.x1 = x1, q.y1 = y1;
        return q;
    };
    UiDrawList apart;
    for (int i = 0; i < 4; ++i) apart.quads.push_back(quad(i % 2 ? green : red, i * 40.f, 0, i * 40.f + 30, 20));
    Image img = draw(&apart);
    EXPECT_EQ(renderer_->stats().drawCalls, 2) << "one draw per picture";
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(looksLike(at(img, i * 40 + 15, 10), i % 2 ? Rgb{0, 255, 0} : Rgb{255, 0, 0}, 3)) << "quad " << i;

    UiDrawList stacked;
    stacked.quads.push_back(quad(red, 0, 0, float(kW), float(kH)));
    stacked.quads.push_back(quad(green, 40, 20, 120, 70));
    stacked.quads.push_back(quad(red, 70, 40, 90, 50));     // over the green one
    stacked.quads.push_back(quad(green, 140, 0, 150, 10));  // apart from the red one above
    img = draw(&stacked);
    EXPECT_TRUE(looksLike(at(img, 80, 45), {255, 0, 0}, 3)) << "the last red quad over the green one";
    EXPECT_TRUE(looksLike(at(img, 50, 30), {0, 255, 0}, 3)) << "the green quad over the red backdrop";
    EXPECT_TRUE(looksLike(at(img, 145, 5), {0, 255, 0}, 3));
    EXPECT_TRUE(looksLike(at(img, 10, 80), {255, 0, 0}, 3));
    EXPECT_EQ(renderer_->stats().drawCalls, 3) << "the small green quad goes with the first green one";
}

TEST_F(GlRenderTest, NothingPastTheDrawDistanceIsDrawn) {
    camera({0, 0, -3}, {0, 0, 0});
    box({0, 0, 40}, unlit(solid(255, 0, 0, "far")));
    draw();
    EXPECT_EQ(renderer_->stats().renderersDrawn, 1);
    renderer_->setDrawDistance(20);
    draw();
    EXPECT_EQ(renderer_->stats().renderersDrawn, 0);
    EXPECT_EQ(renderer_->stats().renderersCulled, 1);
}

// A prop far off is drawn with the coarser mesh for its distance, and not at
// all past its cull distance; a camera looking straight down (orthographic)
// draws the coarsest. Each level is its own colour here, so the picture
// tells which one was drawn; static (batched) and moving props alike.
TEST_F(GlRenderTest, APropIsDrawnWithTheMeshOfItsDistance) {
    auto level = [](Color c, unsigned faces) {
        MeshBuilder b;
        b.setColor(c);
        b.box({0, 0, 0}, {20, 20, 20}, {}, faces);
        return b.build();
    };
    const MeshPtr nearMesh = level({1, 0, 0, 1}, MeshBuilder::kAll);
    const MeshPtr coarse = level({0, 1, 0, 1}, MeshBuilder::kAll & ~MeshBuilder::kPosZ);
    const MeshPtr coarsest = level({0, 0, 1, 1}, MeshBuilder::kNegZ);  // the face towards the camera
    struct Case {
        float distance;
        bool orthographic;
        int triangles;
        Rgb middle;
        bool outOfOrder = false;  // the levels given farthest first: each from the farthest before it
    };
    const Case cases[] = {
        {20, false, 12, {255, 0, 0}},       {39, false, 12, {255, 0, 0}},       {41, false, 10, {0, 255, 0}},
        {150, false, 2, {0, 0, 255}},       {250, false, 0, {0, 0, 0}},         {250, true, 2, {0, 0, 255}},
        {70, false, 12, {255, 0, 0}, true}, {150, false, 2, {0, 0, 255}, true},
    };
    for (bool isStatic : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(isStatic ? "static" : "moving") + " at " + std::to_string(c.distance) +
                         (c.orthographic ? " from above" : "") + (c.outOfOrder ? ", levels out of order" : ""));
            fx_.engine->scenes().unloadAll();
            Camera& cam = camera({0, 0, -c.distance}, {0, 0, 0});
            cam.orthographic = c.orthographic;
            cam.orthographicSize = 30;
            MeshRenderer& r = box({0, 0, 0}, unlit(nullptr), isStatic);
            r.mesh = nearMesh;
            r.lods = {{coarse, 40}, {coarsest, 100}};
            if (c.outOfOrder) r.lods = {{coarse, 100}, {coarsest, 40}};
            r.cullDistance = 200;
            const Image img = draw();
            EXPECT_EQ(renderer_->stats().triangles, c.triangles);
            EXPECT_TRUE(looksLike(at(img, kW / 2, kH / 2), c.middle));
        }
}

// A run of a batch goes on over a few hidden pieces between visible ones
// (behind the camera here) instead of being cut into a draw per visible
// piece; a longer stretch of hidden ones, or pieces of a level this camera
// does not draw there, cut it.
TEST_F(GlRenderTest, AFewHiddenPiecesDoNotCutARunInTwo) {
    MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1}, {}, MeshBuilder::kNegZ);
    const MeshPtr face = b.build();
    struct Case {
        const char* what;
        int between;     // boxes between two in front of the camera
        float betweenZ;  // where they stand: 30 behind the camera, 90 far enough for their coarse level
        int draws, triangles;
    };
    const Case cases[] = {
        {"one behind", 1, 30, 1, 6 * 12 + 5 * 12},
        {"five behind", 5, 30, 6, 6 * 12},
        {"one far off", 1, 90, 6 + 5, 6 * 12 + 5 * 2},  // their coarse pieces lie between the near ones' too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx_.engine->scenes().unloadAll();
        camera({40, 0, 50}, {0, 0, 0});
        const Material m = unlit(solid(200, 0, 0, "wall"));
        auto prop = [&](float x, float z) { box({x, 0, z}, m, true).lods = {{face, 30}}; };
        for (int i = 0; i < 6; ++i) {
            prop(35 + i * 2.f, 70);
            if (i == 5) break;
            for (int h = 0; h < c.between; ++h) prop(36 + i * 2.f, c.betweenZ);
        }
        draw();
        EXPECT_EQ(renderer_->stats().drawCalls, c.draws);
        EXPECT_EQ(renderer_->stats().triangles, c.triangles);
    }
}

// The batches follow a prop's levels: moved nearer or given other levels, it
// is drawn with the mesh of its new distance.
TEST_F(GlRenderTest, ChangedLevelsOfAStaticPropShowOnTheNextFrame) {
    camera({0, 0, -60}, {0, 0, 0});
    MeshBuilder b;
    b.box({0, 0, 0}, {20, 20, 20}, {}, MeshBuilder::kNegZ);
    const MeshPtr quad = b.build();
    b.box({0, 0, 0}, {20, 20, 20});
    MeshRenderer& r = box({0, 0, 0}, unlit(nullptr), true);
    r.mesh = b.build();
    r.lods = {{quad, 40}};
    draw();
    EXPECT_EQ(renderer_->stats().triangles, 2);
    r.lods[0].fromDistance = 80;
    draw();
    EXPECT_EQ(renderer_->stats().triangles, 12);
    r.cullDistance = 50;
    draw();
    EXPECT_EQ(renderer_->stats().triangles, 0);
    r.cullDistance = 0;
    r.lods.clear();
    r.transform().setPosition({0, 0, 100});
    draw();
    EXPECT_EQ(renderer_->stats().triangles, 12);
}

}  // namespace
}  // namespace mivrel

namespace mivrel {
namespace {

// The shaders are written for both desktop GL and GLES 3.0 (phones): on a
// GLES context the renderer builds and draws the same picture.
TEST(GlesRenderTest, TheRendererBuildsAndDrawsOnGles3) {
    std::string why;
    auto ctx = OffscreenContext::create(kW, kH, &why, OffscreenContext::Api::GlesOnly);
    if (!ctx) GTEST_SKIP() << "no GLES 3 context: " << why;
    ASSERT_TRUE(ctx->gles());
    auto renderer = GlRenderer::create(true, &why);
    ASSERT_TRUE(renderer) << why;
    testing::EngineFixture fx;
    Scene& s = fx.engine->scenes().activeScene();
    GameObject& cam = s.createObject("camera");
    cam.transform().setPosition({0, 0, -4});
    cam.addComponent<Camera>().background = {0, 0, 0, 1};
    GameObject& envObj = s.createObject("env");
    auto& env = envObj.addComponent<Environment>();
    env.sky = &env.skyMaterial;
    GameObject& box = s.createObject("box");
    auto& r = box.addComponent<MeshRenderer>();
    r.mesh = cube();
    Material m;
    m.mainTexture = solid(30, 200, 40, "green");
    m.unlit = true;
    Material gloss;
    gloss.specular = 1;
    r.materials = {m};
    GameObject& other = s.createObject("glossy");
    other.transform().setPosition({1.5f, 0, 0});
    auto& r2 = other.addComponent<MeshRenderer>();
    r2.mesh = cube();
    r2.materials = {gloss};
    renderer->drawFrame(fx.engine->scenes(), kW, kH);
    const Image img = renderer->readPixels(kW, kH);
    const uint8_t* p = img.pixel(kW / 2, kH / 2);
    EXPECT_NEAR(p[0], 30, 10);
    EXPECT_NEAR(p[1], 200, 10);
    EXPECT_NEAR(p[2], 40, 10);
    const uint8_t* sky = img.pixel(kW / 2, 3);
    EXPECT_GT(sky[2], sky[0]) << "the sky's blue above";

    // A minimap over the top right corner (it clears the depth under it
    // through the call GLES has), showing a box from above.
    GameObject& mapObj = s.createObject("map");
    mapObj.transform().setPosition({40, 50, 0});
    mapObj.transform().setEulerAngles({90, 0, 0});
    Camera& map = mapObj.addComponent<Camera>();
    map.orthographic = true;
    map.depth = 1;
    map.orthographicSize = 10;
    map.background = {0, 0, 0, 1};
    map.viewportX = map.viewportY = 0.5f;
    map.viewportW = map.viewportH = 0.5f;
    GameObject& block = s.createObject("block");
    block.transform().setPosition({40, 0, 0});
    block.transform().setLocalScale({8, 1, 8});
    auto& br = block.addComponent<MeshRenderer>();
    br.mesh = cube();
    br.materials = {m};
    br.isStatic = true;
    renderer->drawFrame(fx.engine->scenes(), kW, kH);
    const Image withMap = renderer->readPixels(kW, kH);
    const uint8_t* onMap = withMap.pixel(kW * 3 / 4, kH / 4);
    EXPECT_NEAR(onMap[0], 30, 10);
    EXPECT_NEAR(onMap[1], 200, 10);
    EXPECT_NEAR(onMap[2], 40, 10);

    // Every other program builds here too: a flat canvas quad is drawn by
    // its own once the quiet frames have built them all.
    while (renderer->warmUpProgram()) {
    }
    UiDrawList ui;
    UiQuad q;
    q.x0 = 0, q.y0 = 0, q.x1 = 20, q.y1 = 20;
    q.color = {1, 0, 0, 1};
    ui.quads.push_back(q);
    renderer->drawFrame(fx.engine->scenes(), kW, kH, &ui);
    EXPECT_EQ(renderer->stats().uiQuadsFlat, 1);
    const Image withCanvas = renderer->readPixels(kW, kH);
    const uint8_t* c = withCanvas.pixel(10, 10);
    EXPECT_NEAR(c[0], 255, 3);
    EXPECT_NEAR(c[1], 0, 3);
    fx.engine->scenes().unloadAll();
}

}  // namespace
}  // namespace mivrel
