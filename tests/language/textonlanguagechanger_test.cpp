#include "language/textonlanguagechanger.h"

#include <gtest/gtest.h>

#include "content/game_content.h"
#include "expected_text.h"
#include "language/multiLang.h"
#include "language_env.h"
#include "platform/services/text_shaper.h"
#include "platform/ui/font.h"
#include "platform/ui/text.h"
#include "platform/ui/text_layout.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::utf8;

// The start-up scene makes the language object; a later scene carries the
// labelled texts, as every screen of the game does.
struct LabelTest : testing::EngineTest {
    testing::LocaleEnvironment env;
    Text* label = nullptr;      // whatami "won"
    Text* paragraph = nullptr;  // empty whatami, several lines
    Text* plain = nullptr;      // "play", one line
    Text* bare = nullptr;       // a changer with no text beside it

    void open(const char* language) {
        setSystemLanguageOverride(language);
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        engine->scenes().registerScene("screen", [this](Scene& s) {
            label = &addLabel(s, "label", "won", false, "as made");
            paragraph = &addLabel(s, "paragraph", "", true, "first line\nsecond line");
            plain = &addLabel(s, "plain", "play", false, "as made");
            s.createObject("bare").addComponent<textonlanguagechanger>().whatami = "won";
        });
        engine->scenes().openNow("screen");
    }
    static Text& addLabel(Scene& s, const char* name, const char* key, bool multiline, const char* made) {
        GameObject& g = s.createObject(name);
        Text& t = g.addComponent<Text>();
        t.text = made;
        auto& changer = g.addComponent<textonlanguagechanger>();
        changer.whatami = key;
        changer.multiline = multiline;
        return t;
    }
};

TEST_F(LabelTest, EnglishLabelsSetWhenTheSceneStarts) {
    open("en");
    EXPECT_EQ(label->text, "as made");  // nothing before the first frame
    frames(1);
    EXPECT_EQ(label->text, "WON");
    EXPECT_EQ(plain->text, "Play");
    EXPECT_EQ(paragraph->text, "first line\nsecond line");
    EXPECT_EQ(paragraph->lineSpacing, 1.0f);  // multi-line, but not Arabic
    EXPECT_EQ(label->lineSpacing, 1.0f);
}

TEST_F(LabelTest, ArabicLabelsAreShapedAndMultiLineTextsTurnUpwards) {
    open("ar");
    frames(1);
    EXPECT_EQ(label->text, utf8(U"\uFE95\uFEB0\uFED3"));
    EXPECT_EQ(label->lineSpacing, 1.0f);  // one-line text keeps its spacing
    // Empty key: only the spacing changes, the content stays as made.
    EXPECT_EQ(paragraph->text, "first line\nsecond line");
    EXPECT_EQ(paragraph->lineSpacing, -1.0f);
}

// As the player sees it: the shaped text of a multi-line label, laid out as
// the canvas draws it with the spacing the label was given, reads from the
// top line down.
TEST_F(LabelTest, AMultiLineArabicLabelReadsFromTheTopDown) {
    open("ar");
    frames(1);
    ASSERT_TRUE(engine->fonts().available());
    // A long first line over a short second one, told apart by their widths.
    paragraph->text = shapeArabic("انت كسبت السباق اليوم\nفزت");
    const TextLayout lay = layoutText(*paragraph, {0, 0, 1280, 400}, 1);
    ASSERT_EQ(lay.lines.size(), 2u);
    const bool firstIsWide = lay.lines[0].width > lay.lines[1].width;
    const PlacedLine& wide = lay.lines[firstIsWide ? 0 : 1];
    const PlacedLine& narrow = lay.lines[firstIsWide ? 1 : 0];
    EXPECT_LT(wide.baseline, narrow.baseline) << "the sentence's first line is drawn on top";
}

TEST_F(LabelTest, LabelIsSetOnceAtStart) {
    open("en");
    frames(1);
    label->text = "changed by a script";
    frames(3);
    EXPECT_EQ(label->text, "changed by a script");
}

TEST_F(LabelTest, WithoutTheLanguageObjectTextsStayAsMade) {
    engine->scenes().registerScene("screen",
                                   [this](Scene& s) { label = &addLabel(s, "label", "won", true, "as made"); });
    engine->scenes().openNow("screen");
    frames(1);
    EXPECT_EQ(label->text, "as made");
    EXPECT_EQ(label->lineSpacing, 1.0f);
}

}  // namespace
}  // namespace mivrel
