// Packing glyphs: growth keeps what was placed, a full atlas says so.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/glyph_atlas.h"

namespace mivrel {
namespace {

TEST(GlyphAtlas, GrowsKeepingPlacedGlyphsAndRefusesWhenFull) {
    GlyphAtlas atlas(32, 64);
    const std::vector<unsigned char> ink(10 * 10, 200);
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(atlas.place(10, 10, x0, y0));
    atlas.write(x0, y0, 10, 10, ink.data(), 10);
    const uint64_t v = atlas.image()->version;
    // Fill past the first size: the atlas doubles once, then is full.
    std::vector<std::pair<int, int>> places{{x0, y0}};
    int x = 0, y = 0, placed = 1;
    while (atlas.place(10, 10, x, y)) {
        for (auto [px, py] : places)
            EXPECT_FALSE(x < px + 10 && px < x + 10 && y < py + 10 && py < y + 10) << "overlap";
        places.emplace_back(x, y);
        ++placed;
        ASSERT_LT(placed, 100);
    }
    EXPECT_EQ(atlas.image()->width, 64);
    EXPECT_GE(placed, 16);  // a 64 atlas holds at least 5x5 less the shelf lost to growth
    EXPECT_GT(atlas.image()->version, v);
    EXPECT_EQ(atlas.image()->pixel(x0 + 5, y0 + 5)[3], 200);  // the first glyph is still there
    EXPECT_FALSE(atlas.place(70, 5, x, y));                   // wider than the largest atlas
    atlas.clear();
    EXPECT_EQ(atlas.image()->width, 32);
    EXPECT_EQ(atlas.image()->pixel(x0 + 5, y0 + 5)[3], 0);
    EXPECT_TRUE(atlas.place(10, 10, x, y));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(x0, y0));
}

}  // namespace
}  // namespace mivrel
