// The game's own adverts in a real run: a card counts down to a reward only
// where the game pays one (the main menu's free score), not where nothing
// is paid (the garage), and it speaks the player's language.
#include <gtest/gtest.h>

#include "content/ads_cards.h"
#include "content/game_content.h"
#include "flow/mainmenu.h"
#include "language/multiLang.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/services/ads_house.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct HouseAdvertTest : ::testing::Test, testing::EngineFixture {
    HouseAdService* ads = nullptr;

    void SetUp() override {
        installHouseAdvertising();
        ads = dynamic_cast<HouseAdService*>(&engine->ads());
        ASSERT_NE(ads, nullptr);
        registerGameScenes(engine->scenes());
        engine->scenes().openNow(kStartupScene);
        run(4);  // to the main menu, and its rewarded video loads
        ASSERT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    }
    void TearDown() override { engine.reset(); }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 20); ++i) {
            engine->input().beginFrame(engine->scenes(), 1280, 720);
            engine->frame(0.05f);
        }
    }
    // Every text on the shown card.
    std::string cardTexts() {
        std::string all;
        GameObject* card = ads->shownCard();
        if (!card) return all;
        std::vector<Transform*> stack{&card->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            if (Text* x = t->gameObject().getComponent<Text>()) all += x->text + "|";
            for (Transform* c : t->children()) stack.push_back(c);
        }
        return all;
    }
};

TEST_F(HouseAdvertTest, TheFreeScoreAdvertPromisesItsRewardAndPaysIt) {
    const int before = alldata::Instance->allscore;
    engine->scene().findObjectOfType<mainmenu>()->domorescore();
    run(0.2f);
    ASSERT_NE(ads->shownCard(), nullptr);
    EXPECT_TRUE(ads->shownCardPromisesReward());
    EXPECT_NE(cardTexts().find("Reward in"), std::string::npos);
    run(ads->timing().rewardSeconds + 0.2f);
    EXPECT_NE(cardTexts().find("Reward earned"), std::string::npos);
    ads->closeShownCard();
    run(1);
    EXPECT_GT(alldata::Instance->allscore, before);
}

TEST_F(HouseAdvertTest, TheGaragesAdvertPromisesNothingItDoesNotPay) {
    const int before = alldata::Instance->allscore;
    engine->scenes().loadScene("garage");
    run(0.3f);
    ASSERT_EQ(engine->scenes().activeSceneName(), "garage");
    ASSERT_NE(ads->shownCard(), nullptr);  // the garage shows an advert as it opens
    EXPECT_FALSE(ads->shownCardPromisesReward());
    run(ads->timing().rewardSeconds + 1);
    EXPECT_EQ(cardTexts().find("Reward"), std::string::npos) << cardTexts();
    ads->closeShownCard();
    run(1);
    EXPECT_EQ(alldata::Instance->allscore, before);
}

TEST_F(HouseAdvertTest, ACardSpeaksArabicOnArabicSystems) {
    multiLang::instace->langint = 1;
    engine->scene().findObjectOfType<mainmenu>()->domorescore();
    run(0.2f);
    const std::string texts = cardTexts();
    EXPECT_EQ(texts.find("Advert"), std::string::npos) << texts;
    EXPECT_EQ(texts.find("Reward"), std::string::npos) << texts;
    // Arabic letters (shaped, in the presentation forms) on every line.
    EXPECT_NE(texts.find("\xEF\xBA"), std::string::npos);
}

}  // namespace
}  // namespace mivrel
