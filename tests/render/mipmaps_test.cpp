// The smaller levels of textures, made on the CPU: what a texture looks like
// from afar must be the average of what it is close up, with nothing lost at
// odd edges.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/mipmaps.h"

namespace mivrel {
namespace {

std::vector<uint8_t> greyRows(const std::vector<std::vector<int>>& rows) {
    std::vector<uint8_t> px;
    for (const auto& r : rows)
        for (int v : r) px.insert(px.end(), {uint8_t(v), uint8_t(v), uint8_t(v), 255});
    return px;
}

struct HalveCase {
    const char* what;
    std::vector<std::vector<int>> rows;
    int outW, outH;
    std::vector<int> expected;  // grey of each pixel of the level below
};

TEST(MipmapTest, EachLevelAveragesTheOneAbove) {
    const HalveCase cases[] = {
        {"a checker turns mid-grey", {{0, 255}, {255, 0}}, 1, 1, {128}},
        {"an even picture halves by 2x2 boxes", {{0, 0, 200, 200}, {0, 0, 200, 200}}, 2, 1, {0, 200}},
        {"an odd last column folds into its neighbour", {{0, 0, 255}}, 1, 1, {85}},
        {"a bright last column of an odd width is not dropped", {{0, 0, 0, 0, 240}, {0, 0, 0, 0, 240}}, 2, 1, {0, 80}},
        {"an odd last row folds in as well", {{30, 30}, {30, 30}, {120, 120}}, 1, 1, {60}},
        {"one pixel wide stays one pixel wide", {{10}, {20}, {30}, {40}}, 1, 2, {15, 35}},
    };
    for (const HalveCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int w = int(c.rows[0].size()), h = int(c.rows.size());
        const std::vector<uint8_t> src = greyRows(c.rows);
        const MipLevel m = halveRgba(src.data(), w, h);
        ASSERT_EQ(m.width, c.outW);
        ASSERT_EQ(m.height, c.outH);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(m.rgba[i * 4], c.expected[i]) << "pixel " << i;
            EXPECT_EQ(m.rgba[i * 4 + 3], 255) << "pixel " << i;  // opaque stays opaque
        }
    }
}

TEST(MipmapTest, ChainRunsDownToOnePixelKeepingTheAverageColour) {
    struct Size {
        int w, h;
        std::vector<std::pair<int, int>> levels;
    };
    const Size sizes[] = {
        {1, 1, {}},
        {8, 8, {{4, 4}, {2, 2}, {1, 1}}},
        {5, 3, {{2, 1}, {1, 1}}},
        {1, 8, {{1, 4}, {1, 2}, {1, 1}}},
        {256, 64, {{128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
    };
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // A colour with distinct channels and half alpha: no channel may be
        // mixed up with another on the way down.
        std::vector<uint8_t> src;
        for (int i = 0; i < s.w * s.h; ++i) src.insert(src.end(), {200, 100, 50, 128});
        const std::vector<MipLevel> chain = mipChain(src.data(), s.w, s.h);
        ASSERT_EQ(chain.size(), s.levels.size());
        for (size_t i = 0; i < chain.size(); ++i) {
            EXPECT_EQ(chain[i].width, s.levels[i].first);
            EXPECT_EQ(chain[i].height, s.levels[i].second);
            ASSERT_EQ(chain[i].rgba.size(), size_t(chain[i].width) * chain[i].height * 4);
            const uint8_t* p = &chain[i].rgba[0];
            EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{200, 100, 50, 128}));
        }
    }
}

}  // namespace
}  // namespace mivrel
