// Glyphs, lines and the font: what the canvas hands the renderer for texts.
// The fonts are a running engine's, so each test that lays out text runs one.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/font.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_draw.h"
#include "ui_test_support.h"

namespace mivrel {
namespace {

using testing::addRect;
using testing::UiFixture;

// The fixed size of 28 is what GlyphsScaleWithTheCanvas counts on. Fields not set here, wordWrap
// among them, keep the defaults of Text.
Text makeText(std::string s, TextAlign a = TextAlign::MiddleCenter, float spacing = 1) {
    Text t;
    t.text = std::move(s);
    t.alignment = a;
    t.lineSpacing = spacing;
    t.fontSize = 28;
    return t;
}

// 600 wide and 300 high, centred on (400, 250), with y growing downwards. It starts at 100 rather
// than 0, so a layout that ignores the rect's origin shows up.
const ScreenRect kBox{100, 100, 700, 400};

TEST(Font, MainFontIsFoundAndDrawsArabicPresentationForms) {
    testing::EngineFixture running;
    FontSystem& fs = running.engine->fonts();
    ASSERT_TRUE(fs.available()) << "no font installed (tools/install-deps.sh installs fonts-dejavu-core)";
    // Every assigned letter form of U+FE70..FEFC, and the Persian/Urdu forms
    // of U+FB50.. that shaped texts use, must come out as real glyphs.
    std::vector<uint32_t> cps;
    // U+FE75 is left out because Unicode assigns no character to it; the other 140 code points of
    // the range are checked.
    for (uint32_t cp = 0xFE70; cp <= 0xFEFC; ++cp)
        if (cp != 0xFE75) cps.push_back(cp);
    for (uint32_t cp :
         {0xFB56u, 0xFB57u, 0xFB58u, 0xFB59u, 0xFB7Au, 0xFB7Bu, 0xFB7Cu, 0xFB7Du, 0xFB8Au, 0xFB8Bu, 0xFB8Eu,
          0xFB8Fu, 0xFB90u, 0xFB91u, 0xFB92u, 0xFB93u, 0xFB94u, 0xFB95u, 0xFBFCu, 0xFBFDu, 0xFBFEu, 0xFBFFu})
        cps.push_back(cp);
    // Failures are collected instead of asserted one by one, so a font with gaps gives a single
    // message with the count and the first code point.
    std::vector<uint32_t> missing;
    for (uint32_t cp : cps) {
        const GlyphInfo& g = fs.glyph(cp, 24);
        // A form counts as missing on either sign: the glyph is flagged, or no font file is named
        // for it.
        if (g.missing || fs.fontFileFor(cp).empty()) missing.push_back(cp);
    }
    // The count is streamed before std::hex, so it prints in decimal and only the code point comes
    // out in hexadecimal.
    EXPECT_TRUE(missing.empty()) << missing.size() << " forms without a glyph, first U+" << std::hex
                                 << (missing.empty() ? 0 : missing[0]);
    // The main font is the one that covers the presentation forms itself.
    EXPECT_EQ(fs.fontFileFor(0xFEDF), fs.mainFontFile());
    EXPECT_EQ(fs.fontFileFor('A'), fs.mainFontFile());
}

TEST(Font, ShapedArabicWordLandsInTheAtlas) {
    testing::EngineFixture running;
    FontSystem& fs = running.engine->fonts();
    ASSERT_TRUE(fs.available());
    // "won" as the shaper hands it over: presentation forms in visual order.
    Text t = makeText("\uFE95\uFEB0\uFED3");
    // Layout has to come before the atlas is read, since the placed glyphs carry the atlas
    // positions sampled below.
    TextLayout lay = layoutText(t, kBox, 1.0f);
    EXPECT_FALSE(lay.missingGlyphs);
    ASSERT_EQ(lay.glyphs.size(), 3u);
    const Image& atlas = *fs.atlas();
    for (const PlacedGlyph& g : lay.glyphs) {
        // Counts the pixels of the glyph's atlas cell whose fourth channel is over 128. A cell
        // that was reserved but left blank would count 0 and fail.
        int covered = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) covered += atlas.pixel(g.atlasX + x, g.atlasY + y)[3] > 128;
        EXPECT_GT(covered, 5);
    }
    // Drawn left to right as stored.
    EXPECT_LT(lay.glyphs[0].rect.x0, lay.glyphs[1].rect.x0);
    EXPECT_LT(lay.glyphs[1].rect.x0, lay.glyphs[2].rect.x0);
}

TEST(Font, CharacterTheMainFontLacksComesFromAnotherFont) {
    testing::EngineFixture running;
    FontSystem& fs = running.engine->fonts();
    ASSERT_TRUE(fs.available());
    const uint32_t ka = 0x0915;  // Devanagari: not in the main font, in fonts-noto-core
    // Without a font for this letter the fallback can't be exercised, so the test is skipped
    // rather than failed.
    if (fs.fontFileFor(ka).empty()) GTEST_SKIP() << "no installed font draws U+0915";
    EXPECT_NE(fs.fontFileFor(ka), fs.mainFontFile());
    Text t = makeText("car \u0915 car");
    TextLayout lay = layoutText(t, kBox, 1);
    EXPECT_FALSE(lay.missingGlyphs);
    // Three letters, the Devanagari letter and three letters make 7; the two spaces place no
    // glyph.
    EXPECT_EQ(lay.glyphs.size(), 7u);
}

TEST(Font, CharacterNoFontHasIsMarkedAndZeroWidthMarksTakeNoRoom) {
    testing::EngineFixture running;
    FontSystem& fs = running.engine->fonts();
    ASSERT_TRUE(fs.available());
    EXPECT_TRUE(fs.glyph(0x10FFFD, 20).missing);  // a private-use plane character
    // U+200F is the right-to-left mark, an invisible control character. It must neither draw nor
    // move the pen, or it would open a gap in the text.
    const GlyphInfo& rlm = fs.glyph(0x200F, 20);
    EXPECT_FALSE(rlm.drawable);
    EXPECT_EQ(rlm.advance, 0);
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    // One, two and three byte sequences in a row: D8 A7 gives 0x18 << 6 | 0x27 = 0x627, and EF BB
    // BB gives 0xFEFB.
    EXPECT_EQ(decodeUtf8("A\xD8\xA7\xEF\xBB\xBB"), (std::vector<uint32_t>{'A', 0x627, 0xFEFB}));
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x9A\x97"), (std::vector<uint32_t>{0x1F697}));
    // Each malformed byte becomes its own U+FFFD, and decoding picks up again at the next good
    // byte. The literal is split because "\xAFb" would read the b as another hex digit.
    EXPECT_EQ(decodeUtf8("a\xC0\xAF"
                         "b"),
              (std::vector<uint32_t>{'a', 0xFFFD, 0xFFFD, 'b'}));                            // overlong '/'
    EXPECT_EQ(decodeUtf8("\xE2\x82"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));              // cut short
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), (std::vector<uint32_t>{0xFFFD, 0xFFFD, 0xFFFD}));  // a surrogate
}

TEST(TextLayout, NegativeLineSpacingDrawsLineTwoAboveLineOne) {
    testing::EngineFixture running;
    ASSERT_TRUE(running.engine->fonts().available());
    // One alignment each for top, middle and bottom, since the block has to stay inside the rect
    // wherever it is anchored, even with its lines reversed.
    for (TextAlign a : {TextAlign::UpperLeft, TextAlign::MiddleCenter, TextAlign::LowerRight}) {
        TextLayout down = layoutText(makeText("first\nsecond", a, 1), kBox, 1);
        TextLayout up = layoutText(makeText("first\nsecond", a, -1), kBox, 1);
        ASSERT_EQ(down.lines.size(), 2u);
        ASSERT_EQ(up.lines.size(), 2u);
        EXPECT_GT(down.lines[1].baseline, down.lines[0].baseline);
        EXPECT_LT(up.lines[1].baseline, up.lines[0].baseline);
        // One line height apart either way, and the block still inside the rect.
        EXPECT_NEAR(down.lines[1].baseline - down.lines[0].baseline, up.lines[0].baseline - up.lines[1].baseline, 1.0);
        // Covers the glyphs of both lines, with one pixel of slack at the top and bottom edges.
        for (const PlacedGlyph& g : up.glyphs) {
            EXPECT_GE(g.rect.y0, kBox.y0 - 1);
            EXPECT_LE(g.rect.y1, kBox.y1 + 1);
        }
        // The glyphs of line 2 lie above those of line 1.
        float lowestOfLine2 = -1e9, highestOfLine1 = 1e9;
        for (const PlacedGlyph& g : up.glyphs) {
            if (g.line == 1) lowestOfLine2 = std::max(lowestOfLine2, g.rect.y1);
            if (g.line == 0) highestOfLine1 = std::min(highestOfLine1, g.rect.y0);
        }
        EXPECT_LE(lowestOfLine2, highestOfLine1 + 4);  // descenders may touch the next line's ascent
    }
}

TEST(TextLayout, AlignmentPlacesTheBlockInTheRect) {
    testing::EngineFixture running;
    ASSERT_TRUE(running.engine->fonts().available());
    struct Case {
        TextAlign a;
        int h, v;  // -1 start, 0 middle, 1 end
    };
    // Five of the alignments are enough to use each of the three horizontal and three vertical
    // positions at least once.
    for (Case c :
         {Case{TextAlign::UpperLeft, -1, -1}, Case{TextAlign::UpperCenter, 0, -1}, Case{TextAlign::MiddleRight, 1, 0},
          Case{TextAlign::LowerCenter, 0, 1}, Case{TextAlign::LowerLeft, -1, 1}}) {
        TextLayout lay = layoutText(makeText("Garage", c.a), kBox, 1);
        ASSERT_EQ(lay.lines.size(), 1u);
        const PlacedLine& l = lay.lines[0];
        // The horizontal position is checked on the line itself, its x and width, to within one
        // pixel.
        if (c.h < 0) {
            EXPECT_NEAR(l.x, kBox.x0, 1);
        }
        if (c.h == 0) {
            EXPECT_NEAR(l.x + l.width / 2, (kBox.x0 + kBox.x1) / 2, 1);
        }
        if (c.h > 0) {
            EXPECT_NEAR(l.x + l.width, kBox.x1, 1);
        }
        // The vertical position is taken from the glyph rects instead, from the top of the G to
        // the tail of the g. These need not fill the line's height, hence the wider tolerances of
        // 12 and 8 pixels.
        float top = 1e9, bottom = -1e9;
        for (auto& g : lay.glyphs) top = std::min(top, g.rect.y0), bottom = std::max(bottom, g.rect.y1);
        if (c.v < 0) {
            EXPECT_LT(top - kBox.y0, 12);
        }
        if (c.v == 0) {
            EXPECT_NEAR((top + bottom) / 2, (kBox.y0 + kBox.y1) / 2, 8);
        }
        if (c.v > 0) {
            EXPECT_LT(kBox.y1 - bottom, 12);
        }
    }
}

TEST(TextLayout, LongLinesWrapAtSpacesAndNewlinesAlwaysBreak) {
    testing::EngineFixture running;
    ASSERT_TRUE(running.engine->fonts().available());
    Text t = makeText("you can not change this car color", TextAlign::UpperLeft);
    ScreenRect narrow{0, 0, 200, 400};
    TextLayout wrapped = layoutText(t, narrow, 1);
    EXPECT_GT(wrapped.lines.size(), 1u);
    for (const PlacedLine& l : wrapped.lines) EXPECT_LE(l.width, 200);
    // With wrapping off the same text stays on one line, although it is too wide for the rect.
    t.wordWrap = false;
    EXPECT_EQ(layoutText(t, narrow, 1).lines.size(), 1u);
    // The empty line between the two newlines counts as a line, and newlines break even while
    // wordWrap is off.
    t.text = "a\n\nb";
    EXPECT_EQ(layoutText(t, narrow, 1).lines.size(), 3u);
}

TEST(TextLayout, GlyphsScaleWithTheCanvas) {
    testing::EngineFixture running;
    ASSERT_TRUE(running.engine->fonts().available());
    Text t = makeText("Play");
    TextLayout small = layoutText(t, kBox, 1.0f), big = layoutText(t, kBox, 1.5f);
    // The pixel size is the font size times the scale: 28 * 1 = 28 and 28 * 1.5 = 42.
    EXPECT_EQ(small.pixelSize, 28);
    EXPECT_EQ(big.pixelSize, 42);
    // The width need not grow by exactly the scale; a ratio from 1.4 to 1.6 passes.
    EXPECT_NEAR(big.lines[0].width / small.lines[0].width, 1.5, 0.1);
}

TEST(TextLayout, KeptLayoutFollowsChangesOfTheTextAndMovesWithItsRect) {
    testing::EngineFixture running;
    ASSERT_TRUE(running.engine->fonts().available());
    Text t = makeText("Reload", TextAlign::MiddleLeft);
    // Compares the top left corners exactly. The counts are compared first, so the index stays
    // valid in both layouts.
    auto same = [](const TextLayout& a, const TextLayout& b) {
        if (a.glyphs.size() != b.glyphs.size()) return false;
        for (size_t i = 0; i < a.glyphs.size(); ++i)
            if (a.glyphs[i].rect.x0 != b.glyphs[i].rect.x0 || a.glyphs[i].rect.y0 != b.glyphs[i].rect.y0) return false;
        return true;
    };
    EXPECT_TRUE(same(layoutTextCached(t, kBox, 1), layoutText(t, kBox, 1)));
    // The text is edited in place and the cache is not told, so layoutTextCached has to notice the
    // change by itself.
    t.text = "OK";
    EXPECT_EQ(layoutTextCached(t, kBox, 1).glyphs.size(), 2u);
    t.alignment = TextAlign::MiddleRight;
    EXPECT_TRUE(same(layoutTextCached(t, kBox, 1), layoutText(t, kBox, 1)));
    // The same size as kBox, only shifted 30.4 right and 12 up, so this is a pure move.
    const ScreenRect moved{kBox.x0 + 30.4f, kBox.y0 - 12, kBox.x1 + 30.4f, kBox.y1 - 12};
    const TextLayout& m = layoutTextCached(t, moved, 1);
    EXPECT_TRUE(same(m, layoutText(t, moved, 1)));
    // The shift of 30.4 must arrive as exactly 30; a fractional offset would put the glyphs
    // between pixels.
    EXPECT_EQ(m.glyphs[0].rect.x0, layoutText(t, kBox, 1).glyphs[0].rect.x0 + 30);  // whole pixels
    // Here the width changes from 600 to 700 while the origin stays. The text is right-aligned, so
    // a layout kept by origin alone would be 100 pixels off.
    const ScreenRect wider{kBox.x0, kBox.y0, kBox.x1 + 100, kBox.y1};
    EXPECT_TRUE(same(layoutTextCached(t, wider, 1), layoutText(t, wider, 1)));
    EXPECT_TRUE(same(layoutTextCached(t, wider, 1.5f), layoutText(t, wider, 1.5f)));
}

TEST(UiDrawList, PanelsAndTextsInDrawingOrderOnlyWhileActive) {
    UiFixture f;
    GameObject* panel = nullptr;
    f.open([&](Scene& s) {
        panel = &s.createObject("panel");
        addRect(*panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
        panel->addComponent<UiImage>().color = {0.1f, 0.2f, 0.3f, 0.9f};
        GameObject& label = s.createObject("label", &panel->transform());
        // Anchors from 0 to 1 with zero size stretch the label over its whole parent, which is why
        // the glyph quads are later held to the panel's left and right edges.
        addRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        Text& t = label.addComponent<Text>();
        t.text = "OK";
        t.color = {1, 0.5f, 0, 1};
        t.shadow = true;
    });
    UiDrawList list = buildUiDrawList(f.engine->scenes(), 1280, 720);
    ASSERT_EQ(list.quads.size(), 1u + 2 + 2);  // panel, two shadow glyphs, two glyphs
    const UiQuad& bg = list.quads[0];
    EXPECT_FALSE(bg.texture);
    EXPECT_FALSE(bg.alphaTexture);
    // A 400 by 200 panel centred in 1280 by 720 starts at 640 - 200 = 440 and 360 - 100 = 260.
    EXPECT_EQ(bg.x0, 440);
    EXPECT_EQ(bg.y0, 260);
    EXPECT_EQ(bg.color, (Color{0.1f, 0.2f, 0.3f, 0.9f}));
    for (size_t i = 1; i < list.quads.size(); ++i) {
        const UiQuad& q = list.quads[i];
        EXPECT_TRUE(q.alphaTexture);
        EXPECT_EQ(q.texture, f.engine->fonts().atlas());
        EXPECT_GT(q.u1, q.u0);
        EXPECT_GT(q.v1, q.v0);
        EXPECT_LE(q.u1, 1.0f);
        EXPECT_GE(q.x0, bg.x0);
        EXPECT_LE(q.x1, bg.x1);
    }
    EXPECT_EQ(list.quads[1].color.r, 0);  // the shadow first, under the glyphs
    // Quads 3 and 4 are the glyphs themselves, after the shadows in 1 and 2, so the last one has
    // the text's own colour.
    EXPECT_EQ(list.quads[4].color, (Color{1, 0.5f, 0, 1}));
    // Only the panel is switched off; the label below it must vanish as well for the list to be
    // empty.
    panel->setActive(false);
    EXPECT_TRUE(buildUiDrawList(f.engine->scenes(), 1280, 720).quads.empty());
}

TEST(UiDrawList, NineSliceKeepsCornersAtTheirSize) {
    UiFixture f;
    auto tex = std::make_shared<Image>(32, 32, "rounded");
    f.open([&](Scene& s) {
        GameObject& b = s.createObject("button");
        addRect(b, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 80});
        UiImage& img = b.addComponent<UiImage>();
        img.texture = tex;
        // The border counts both in texels of the texture and in reference pixels on the canvas:
        // the first sets the texture coordinates, the second the drawn size.
        img.sliceBorder = 12;
    });
    UiDrawList list = buildUiDrawList(f.engine->scenes(), 1920, 1080);
    ASSERT_EQ(list.quads.size(), 9u);
    const UiQuad& corner = list.quads[0];
    EXPECT_NEAR(corner.x1 - corner.x0, 18, 0.01);  // 12 reference pixels at scale 1.5
    EXPECT_NEAR(corner.u1, 12.0f / 32, 1e-6);
    // The nine quads form a 3 by 3 grid, so index 4 is the centre piece.
    const UiQuad& middle = list.quads[4];
    // The button is 300 * 1.5 = 450 pixels wide, and two corners of 18 leave 414 for the middle.
    EXPECT_NEAR(middle.x1 - middle.x0, 450 - 36, 0.01);
    EXPECT_NEAR(middle.u0, 12.0f / 32, 1e-6);
    // The right border begins at texel 32 - 12 = 20, so the middle samples texels 12 to 20 and
    // stretches them.
    EXPECT_NEAR(middle.u1, 20.0f / 32, 1e-6);
}

}  // namespace
}  // namespace mivrel
