#include "language/multiLang.h"

#include <gtest/gtest.h>

#include <set>

#include "content/game_content.h"
#include "expected_text.h"
#include "language_env.h"
#include "platform/services/text_shaper.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::codePoints;
using testing::utf8;

// The game's start-up scene, opened with the system language chosen by the
// test; its language object is the one under test.
struct MultiLangTest : testing::EngineTest {
    testing::LocaleEnvironment env;

    void SetUp() override {
        ASSERT_EQ(multiLang::instace, nullptr) << "a language object outlived its engine";
        registerGameScenes(engine->scenes());
    }
    // A fresh run of the game on a system with this locale.
    multiLang& start(const char* systemLocale) {
        if (multiLang::instace) {
            engine.reset();
            engine = std::make_unique<Engine>(dataDir);
            registerGameScenes(engine->scenes());
        }
        env.set("LANG", systemLocale);
        engine->scenes().openNow(kStartupScene);
        EXPECT_NE(multiLang::instace, nullptr);
        return *multiLang::instace;
    }
};

TEST_F(MultiLangTest, ArabicOnlyForArabicSystems) {
    const std::pair<const char*, int> cases[] = {
        {"ar", 1},    {"ar_EG.UTF-8", 1}, {"ar_SA", 1}, {"fr_FR.UTF-8", 0}, {"fa_IR.UTF-8", 0},
        {"ur_PK", 0}, {"en_US.UTF-8", 0}, {"", 0},      {"C", 0},
    };
    for (auto [locale, langint] : cases) EXPECT_EQ(start(locale).langint, langint) << '"' << locale << '"';
}

TEST_F(MultiLangTest, CommandLineOverrideBeatsTheSystem) {
    setSystemLanguageOverride("ar");
    EXPECT_EQ(start("en_US.UTF-8").langint, 1);
    setSystemLanguageOverride("en");
    EXPECT_EQ(start("ar_EG.UTF-8").langint, 0);
}

TEST_F(MultiLangTest, StaysReachableAcrossSceneLoads) {
    multiLang& lang = start("ar_EG.UTF-8");
    engine->scenes().registerScene("other", [](Scene& s) { s.createObject("prop"); });
    engine->scenes().openNow("other");
    EXPECT_EQ(multiLang::instace, &lang);
    EXPECT_EQ(&lang.gameObject().scene(), &engine->scenes().persistentScene());
    engine->scenes().openNow("other");
    EXPECT_EQ(multiLang::instace, &lang);
    EXPECT_EQ(engine->scenes().persistentScene().findObjectsOfType<multiLang>().size(), 1u);
}

TEST_F(MultiLangTest, DestroyingAnotherLanguageObjectKeepsTheCurrentOne) {
    multiLang& first = start("en_US.UTF-8");
    Scene& persistent = engine->scenes().persistentScene();
    GameObject& second = persistent.createObject("second");
    multiLang& newer = second.addComponent<multiLang>();
    EXPECT_EQ(multiLang::instace, &newer);  // the latest one made is the one
    persistent.destroy(first.gameObject());
    frames(1);
    EXPECT_EQ(multiLang::instace, &newer);
    persistent.destroy(second);
    frames(1);
    EXPECT_EQ(multiLang::instace, nullptr);
}

TEST_F(MultiLangTest, EnglishTextsAsTheyStand) {
    multiLang& lang = start("en_US.UTF-8");
    // The texts that are easiest to get wrong: blanks, spelling kept as shown.
    const std::pair<const char*, const char*> cases[] = {
        {"garage", "Garage"},
        {"youhave", "you have "},
        {"addedscore", "added score : "},
        {"lastchallenge", "Last Challange"},
        {"relode", "Reload"},
        {"stear", "stear : "},
        {"break", "break : "},
        {"accele", "accele : "},
        {"speed", "speed : "},
        {"error1", "you sould buy the car first"},
        {"error2", "not enouph score"},
        {"won", "WON"},
        {"notif1", "you gained $1000"},
        {"notif2", "don't hit any car for 3 min"},
        {"notif6", "scape the police prize + $500"},
        {"exitconfirm", "want to exit the game?"},
        {"backsound", "bacground music"},
        {"rate", "rate"},
    };
    for (auto [key, text] : cases) EXPECT_EQ(lang.Lang(key), text) << key;
}

TEST_F(MultiLangTest, KeysInTableOrderEachWithItsOwnText) {
    multiLang& lang = start("en_US.UTF-8");
    ASSERT_EQ(multiLang::kWordCount, 51);
    const std::pair<int, const char*> anchors[] = {
        {0, "garage"}, {4, "mainmenu"}, {12, "lastchallenge"}, {13, "youhave"}, {16, "relode"},    {23, "stear"},
        {24, "break"}, {35, "won"},     {37, "notif1"},        {43, "notif7"},  {48, "backsound"}, {50, "rate"},
    };
    for (auto [index, key] : anchors) EXPECT_EQ(multiLang::key(index), key) << index;
    EXPECT_EQ(multiLang::key(51), "");
    EXPECT_EQ(multiLang::key(-1), "");

    std::set<std::string_view> keys;
    std::set<std::string> texts;
    for (int i = 0; i < multiLang::kWordCount; ++i) {
        keys.insert(multiLang::key(i));
        texts.insert(lang.Lang(std::string(multiLang::key(i))));
    }
    EXPECT_EQ(keys.size(), 51u);
    EXPECT_EQ(texts.size(), 51u);  // no two keys lead to the same row
}

TEST_F(MultiLangTest, UnknownOrWrongCaseKeyRepeatsThePreviousMatch) {
    multiLang& lang = start("en_US.UTF-8");
    EXPECT_EQ(lang.Lang("nothing"), "Garage");  // no match yet: the first row
    EXPECT_EQ(lang.Lang("won"), "WON");
    for (const char* miss : {"WON", "won ", " won", "", "Won", "notif8"}) EXPECT_EQ(lang.Lang(miss), "WON") << miss;
    EXPECT_EQ(lang.Lang("lost"), "LOST");
    EXPECT_EQ(lang.Lang("LOST"), "LOST");
    EXPECT_EQ(lang.Lang("play"), "Play");
}

TEST_F(MultiLangTest, ArabicWonIsShapedAndInVisualOrder) {
    multiLang& lang = start("ar_EG.UTF-8");
    // teh isolated, zain final, feh initial, drawn left to right
    const std::string won = utf8(U"\uFE95\uFEB0\uFED3");
    EXPECT_EQ(lang.Lang("won"), won) << codePoints(lang.Lang("won"));
    EXPECT_EQ(lang.Lang("WON"), won);
    EXPECT_EQ(lang.Lang("unknown"), won);
    // khah initial, seen medial, reh final, teh isolated
    EXPECT_EQ(lang.Lang("lost"), utf8(U"\uFE95\uFEAE\uFEB4\uFEA7")) << codePoints(lang.Lang("lost"));
}

TEST_F(MultiLangTest, ArabicDigitsStayWesternInTheirPlace) {
    multiLang& lang = start("ar_EG.UTF-8");
    // "you gained $1000": the number at the sentence's end, its sign on
    // its right as Arabic writes it.
    EXPECT_EQ(lang.Lang("notif1"), utf8(U"1000$ \uFE96\uFE92\uFEB4\uFEDB \uFE96\uFEE7\uFE8D"))
        << codePoints(lang.Lang("notif1"));
    // "don't hit any car for 3 min": the 3 sits between "for" and "minutes"
    // as the sentence reads from the right.
    EXPECT_EQ(lang.Lang("notif2"),
              utf8(U"\uFED6\uFE8B\uFE8E\uFED7\uFEA9 3 \uFEDD\uFEFC\uFEA7 \uFE93\uFEAD\uFE8E\uFEF4\uFEB3 "
                   U"\uFEF1\uFE8D \uFEE1\uFEAA\uFEBC\uFE97 \uFEFB"))
        << codePoints(lang.Lang("notif2"));
}

TEST_F(MultiLangTest, ArabicTrailingBlankComesOutOnTheLeft) {
    multiLang& lang = start("ar_EG.UTF-8");
    // lam initial, qaf medial, dal final; the blank ends the sentence
    EXPECT_EQ(lang.Lang("youhave"), utf8(U" \uFEAA\uFED8\uFEDF")) << codePoints(lang.Lang("youhave"));
}

TEST_F(MultiLangTest, ArabicTextsAreTheTableTexts) {
    multiLang& lang = start("ar_EG.UTF-8");
    // The raw texts that are easy to get wrong, put through the same shaper.
    const std::pair<const char*, const char*> cases[] = {
        {"garage", "الجراج"},
        {"addedscore", "حصلت علي رصيد : "},
        {"stear", "التوجيه : "},
        {"speed", "سرعة : "},
        {"notif4", "مطاردة البوليس بدأت"},
        {"notif5", "مطاردة البوليس الغيت - خسرت $200"},
        {"notif7", "فبض عليك البوليس - خسرت $500"},
        {"exitconfirm", "هل تريد الخروج حقا؟"},
        {"backsound", "موسيقي الخلفية"},
        {"rate", "قيم"},
    };
    for (auto [key, raw] : cases) EXPECT_EQ(lang.Lang(key), shapeArabic(raw)) << key;
}

}  // namespace
}  // namespace mivrel
