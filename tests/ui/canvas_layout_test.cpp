// Where anchored rects land on screens of different sizes.
#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_test_support.h"

namespace mivrel {
namespace {

using testing::addRect;
using testing::UiFixture;

// Pins down how anchored rects in a 1280x720 reference layout become window pixels. The scale
// comes first: 2560x1080 gives ratios 2 and 1.5, and the smaller is used. A parameterised test
// then lays out one rect per case, and later tests build small trees to check nesting, hidden
// objects and drawing order. Those tests build a scene through the fixture, run `layoutCanvas`
// over the engine's scenes and compare the returned entries, whose order matters as much as their
// rects.
TEST(CanvasScale, SmallerOfTheTwoRatios) {
    EXPECT_FLOAT_EQ(canvasScale(1280, 720), 1.0f);
    EXPECT_FLOAT_EQ(canvasScale(1920, 1080), 1.5f);
    EXPECT_FLOAT_EQ(canvasScale(2560, 1080), 1.5f);  // wide: height decides
    EXPECT_FLOAT_EQ(canvasScale(1024, 768), 0.8f);   // tall: width decides
    EXPECT_FLOAT_EQ(canvasScale(0, 720), 0.0f);
}

struct RectCase {
    const char* what;
    // The size is added to the span between the anchors. With equal anchors it is the whole size;
    // with anchors 0 and 1 a width of -40 leaves 1240 of 1280, a margin of 20 on either side when
    // the pivot is in the middle.
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    int screenW, screenH;
    // In window pixels with y down, so y0 is the top edge. For the pivot case at 1280x720, the top
    // lies at 360 - 20 = 340 counted upwards, which is 380 from the top of the window, and 60 more
    // gives 440.
    ScreenRect expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's label
// instead of the raw bytes of the struct.
void PrintTo(const RectCase& c, std::ostream* os) { *os << c.what; }

class AnchoredRect : public ::testing::TestWithParam<RectCase> {};

// Builds a scene with a single rect and compares its four edges after layout. Taking the wide
// top-right case: the scale is 1.5, so the margin of 10 becomes 15 and the 100x40 size becomes
// 150x60. The right edge is 2560 - 15 = 2545, the left 2395, the top 15 and the bottom 75.
TEST_P(AnchoredRect, LandsWhereItsAnchorsSay) {
    const RectCase& c = GetParam();
    UiFixture f;
    UiRect* rect = nullptr;
    f.open([&](Scene& s) { rect = &addRect(s.createObject("r"), c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size); });
    auto layout = layoutCanvas(f.engine->scenes(), c.screenW, c.screenH);
    // Stops the test here on a wrong count, because the next line indexes the first entry.
    ASSERT_EQ(layout.size(), 1u);
    const ScreenRect& r = layout[0].screen;
    EXPECT_NEAR(r.x0, c.expected.x0, 0.01) << c.what;
    EXPECT_NEAR(r.y0, c.expected.y0, 0.01) << c.what;
    EXPECT_NEAR(r.x1, c.expected.x1, 0.01) << c.what;
    EXPECT_NEAR(r.y1, c.expected.y1, 0.01) << c.what;
}

// Screen rects are window pixels with y down; the reference layout has y up.
INSTANTIATE_TEST_SUITE_P(
    TwoScreens, AnchoredRect,
    ::testing::Values(
        RectCase{"centred 1280",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0, 0},
                 {200, 100},
                 1280,
                 720,
                 {540, 310, 740, 410}},
        RectCase{"centred 1920",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0, 0},
                 {200, 100},
                 1920,
                 1080,
                 {810, 465, 1110, 615}},
        RectCase{
            "bottom-left corner 1280", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, 1280, 720, {20, 640, 120, 690}},
        RectCase{
            "bottom-left corner wide", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {100, 50}, 2560, 1080, {30, 960, 180, 1035}},
        RectCase{
            "top-right corner 1280", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, 1280, 720, {1170, 10, 1270, 50}},
        // On a wide screen the corner control follows the corner, not the 1280 design.
        RectCase{
            "top-right corner wide", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, 2560, 1080, {2395, 15, 2545, 75}},
        RectCase{"stretched with margins 1280",
                 {0, 0},
                 {1, 1},
                 {0.5f, 0.5f},
                 {0, 0},
                 {-40, -40},
                 1280,
                 720,
                 {20, 20, 1260, 700}},
        RectCase{"stretched with margins tall",
                 {0, 0},
                 {1, 1},
                 {0.5f, 0.5f},
                 {0, 0},
                 {-40, -40},
                 1024,
                 768,
                 {16, 16, 1008, 752}},
        RectCase{"bottom bar stretched across",
                 {0, 0},
                 {1, 0},
                 {0.5f, 0},
                 {0, 10},
                 {0, 80},
                 1920,
                 1080,
                 {0, 945, 1920, 1065}},
        RectCase{"pivot top-left from centre",
                 {0.5f, 0.5f},
                 {0.5f, 0.5f},
                 {0, 1},
                 {10, -20},
                 {100, 60},
                 1280,
                 720,
                 {650, 380, 750, 440}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a generated name, and the
        // names must differ within the suite. "centred 1280" becomes "centred_1280", so two labels
        // that differ only in punctuation would clash.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        // The cast above matters because `isalnum` is undefined for negative values, which a plain
        // `char` may hold.
        return n;
    });

// Places three nested rects, each measured from its parent's finished rect rather than from the
// screen. The strip is 400 - 20 = 380 wide and centred in the panel, so it runs from 870 to 1250.
// Its top is 320 - 10 = 310 and its bottom 260, counted upwards.
TEST(CanvasLayout, ChildIsPlacedInsideItsParent) {
    UiFixture f;
    f.open([&](Scene& s) {
        GameObject& panel = s.createObject("panel");
        addRect(panel, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {400, 300});  // bottom-right panel
        GameObject& child = s.createObject("child", &panel.transform());
        addRect(child, {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 50});  // a strip along its top
        GameObject& grandchild = s.createObject("grandchild", &child.transform());
        addRect(grandchild, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {20, 20});
    });
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        // Both screens are 16:9, so the width ratio equals the height ratio and one factor, 1 or
        // 1.5, serves both axes.
        float k = w / 1280.0f;
        auto layout = layoutCanvas(f.engine->scenes(), w, h);
        ASSERT_EQ(layout.size(), 3u);
        EXPECT_EQ(layout[0].object->name(), "panel");
        EXPECT_EQ(layout[1].object->name(), "child");
        EXPECT_EQ(layout[2].object->name(), "grandchild");
        // Panel: x 860..1260, y (up) 20..320 in reference pixels.
        const ScreenRect& p = layout[0].screen;
        EXPECT_NEAR(p.x0, 860 * k, 0.01);
        EXPECT_NEAR(p.x1, 1260 * k, 0.01);
        // The top edge counted upwards becomes y0 once flipped: 720 - 320 = 400 on the small
        // screen, and 1080 - 480 = 600 on the large one.
        EXPECT_NEAR(p.y0, h - 320 * k, 0.01);
        EXPECT_NEAR(p.y1, h - 20 * k, 0.01);
        // Strip: 10 in from each side of the panel, 10 below its top, 50 high.
        const ScreenRect& c = layout[1].screen;
        EXPECT_NEAR(c.x0, 870 * k, 0.01);
        EXPECT_NEAR(c.x1, 1250 * k, 0.01);
        EXPECT_NEAR(c.y0, h - 310 * k, 0.01);
        EXPECT_NEAR(c.y1, h - 260 * k, 0.01);
        const ScreenRect& g = layout[2].screen;
        // The grandchild sits at the middle of the strip: (870 + 1250) / 2 = 1060 across and (260
        // + 310) / 2 = 285 up.
        EXPECT_NEAR((g.x0 + g.x1) / 2, 1060 * k, 0.01);
        EXPECT_NEAR((g.y0 + g.y1) / 2, h - 285 * k, 0.01);
        EXPECT_NEAR(g.width(), 20 * k, 0.01);
    }
}

TEST(CanvasLayout, InactiveObjectsAndTheirChildrenAreLeftOut) {
    UiFixture f;
    GameObject *panel = nullptr, *hiddenChild = nullptr;
    f.open([&](Scene& s) {
        panel = &s.createObject("panel");
        addRect(*panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        GameObject& kid = s.createObject("kid", &panel->transform());
        addRect(kid, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
        hiddenChild = &s.createObject("hidden", &panel->transform());
        addRect(*hiddenChild, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
        hiddenChild->setActive(false);
    });
    // Lays the canvas out afresh on each call, so the changes to the active flags between the
    // calls show up without running a frame.
    auto names = [&] {
        std::vector<std::string> n;
        for (auto& e : layoutCanvas(f.engine->scenes(), 1280, 720)) n.push_back(e.object->name());
        return n;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"panel", "kid"}));
    hiddenChild->setActive(true);
    EXPECT_EQ(names(), (std::vector<std::string>{"panel", "kid", "hidden"}));
    // The children's own flags stay on; their parent alone takes them out of the layout.
    panel->setActive(false);
    EXPECT_TRUE(names().empty());
}

// The order value sorts rects among those with the same parent, and ties keep the order of
// creation. "top" is created first but comes after "base" because of its 5, and "b" stays before
// "c".
TEST(CanvasLayout, OrderSortsSiblingsAndCanvasesStablyAndSurvivorsTakePart) {
    UiFixture f;
    f.open([&](Scene& s) {
        GameObject& top = s.createObject("top");
        addRect(top, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).order = 5;
        GameObject& base = s.createObject("base");
        addRect(base, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        for (const char* n : {"a", "b", "c"}) {
            GameObject& k = s.createObject(n, &base.transform());
            addRect(k, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
        }
        // Child 0 is "a", the first one created. Its 1 moves it behind "c" but not out of "base",
        // whose whole subtree still comes before "top".
        base.transform().child(0).gameObject().getComponent<UiRect>()->order = 1;  // "a" over its siblings
        GameObject& survivor = s.createObject("survivor");
        addRect(survivor, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}).order = 10;
        // The object now outlives scene loads, yet its 10 is still compared with the orders of the
        // scene's own canvases, which puts it last.
        survivor.dontDestroyOnLoad();
    });
    std::vector<std::string> names;
    for (auto& e : layoutCanvas(f.engine->scenes(), 1280, 720)) names.push_back(e.object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"base", "b", "c", "a", "top", "survivor"}));
}

}  // namespace
}  // namespace mivrel
