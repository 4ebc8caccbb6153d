// The rate and share buttons (usersocialactivity) on the desktop services.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/ads_config.h"
#include "flow/usersocialactivity.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/android.h"
#include "platform/services/screen_capture.h"
#include "test_support.h"

namespace mivrel {
namespace {

namespace fs = std::filesystem;

// The desktop services with the outside world replaced by recorders.
struct RecordingDesktop : DesktopPlatform {
    // What isEditor() answers. A test sets it before the press so the share runs as it would in
    // the development environment.
    bool editor = false;
    std::vector<std::string> urls, pictures;
    RecordingDesktop() {
        // Both openers capture this, so they write into this very object. The fixture holds it by
        // shared_ptr, which keeps its address fixed for as long as the engine uses it.
        urlOpener = [this](const std::string& u) { urls.push_back(u); };
        pictureOpener = [this](const std::string& p) { pictures.push_back(p); };
    }
    bool isEditor() const override { return editor; }
};

// The constructor installs the platform and the log sink before it opens the scene, so the
// component meets the recorders from its first moment. The one frame run afterwards means each
// test starts with a menu already running.
struct ShareTest : testing::EngineTest {
    std::shared_ptr<RecordingDesktop> desktop = std::make_shared<RecordingDesktop>();
    std::vector<std::string> log;
    usersocialactivity* social = nullptr;

    ShareTest() {
        engine->installPlatform(desktop);
        Log::setSink([this](const std::string& l) { log.push_back(l); });
        engine->scenes().registerScene(
            "menu", [this](Scene& s) { social = &s.createObject("social").addComponent<usersocialactivity>(); });
        engine->scenes().openNow("menu");
        frames(1);
    }
    // The sink captures this fixture. It has to go before the log vector does, or a later message
    // would be written into a destroyed object.
    ~ShareTest() override { Log::setSink(nullptr); }
    std::string destination() const { return engine->persistentDataPath() + "/screen.png"; }
    // One frame, drawn as the window does: the renderer fulfils the captures.
    void drawnFrame(float dt) {
        // The order matters: the logic may ask for a capture, fulfil() then hands the picture to
        // whatever is pending, and finishFrame() closes the frame. Fulfilling first would leave a
        // capture asked for in this frame waiting until the next one.
        engine->runFrameLogic(dt);
        engine->capture().fulfil(Image(32, 18, "screen"));
        engine->finishFrame();
    }
};

TEST_F(ShareTest, RateOpensTheStorePage) {
    social->ratenow();
    EXPECT_EQ(desktop->urls, (std::vector<std::string>{std::string("market://details?id=") + kStorePackageId}));
}

TEST_F(ShareTest, ShareWritesThePictureLogsItsPathAfterASecondAndSendsIt) {
    social->sharenow();
    drawnFrame(0.1f);
    ASSERT_TRUE(fs::exists(destination())) << "captured once the frame was drawn";
    std::ifstream png(destination(), std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    // A PNG file begins with one non-text byte followed by the letters PNG, so the comparison
    // skips the first byte.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    for (int i = 0; i < 8; ++i) drawnFrame(0.1f);  // 0.9 s after the press
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(desktop->sentIntents().empty());
    // Two frames bring the total to 1.1 s, so the check does not depend on whether ten steps of
    // 0.1f add up to slightly less or more than one second.
    drawnFrame(0.1f);
    drawnFrame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{destination()})) << "the path, once, after 1 s";
    ASSERT_EQ(desktop->sentIntents().size(), 1u);

    const Intent& sent = desktop->sentIntents()[0];
    EXPECT_EQ(sent.action(), Intent::ACTION_SEND);
    EXPECT_EQ(sent.type(), "image/png");
    ASSERT_NE(sent.uriExtra(Intent::EXTRA_STREAM), nullptr);
    const std::string link = sent.uriExtra(Intent::EXTRA_STREAM)->toString();
    EXPECT_EQ(link, "file://" + destination());
    // rfind() with position 0 can match only at the start, so this is a prefix test. The third
    // slash is the first character of the absolute path.
    EXPECT_EQ(link.rfind("file:///", 0), 0u) << "file, colon, three slashes, then the absolute path";
    ASSERT_NE(sent.stringExtra(Intent::EXTRA_TEXT), nullptr);
    EXPECT_EQ(*sent.stringExtra(Intent::EXTRA_TEXT), std::string("Mivrel gametry yourself\n") + kStoreShortLink);
    ASSERT_NE(sent.stringExtra(Intent::EXTRA_SUBJECT), nullptr);
    EXPECT_EQ(*sent.stringExtra(Intent::EXTRA_SUBJECT), "screen Share");
    EXPECT_EQ(desktop->pictures, (std::vector<std::string>{destination()})) << "the desktop shows the shared picture";

    for (int i = 0; i < 30; ++i) drawnFrame(0.1f);
    EXPECT_EQ(desktop->sentIntents().size(), 1u);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(ShareTest, TwoQuickPressesSendTwice) {
    // The second press comes 0.2 s after the first, while that one is still waiting. The 14 frames
    // add 1.4 s, which takes both presses past their own one-second wait, at 1.6 s and 1.4 s.
    social->sharenow();
    drawnFrame(0.2f);
    social->sharenow();
    for (int i = 0; i < 14; ++i) drawnFrame(0.1f);
    ASSERT_EQ(desktop->sentIntents().size(), 2u);
    EXPECT_EQ(log, (std::vector<std::string>{destination(), destination()}));
    // Both shares name the same file, because the destination path does not vary from press to
    // press.
    EXPECT_EQ(*desktop->sentIntents()[0].uriExtra(Intent::EXTRA_STREAM),
              *desktop->sentIntents()[1].uriExtra(Intent::EXTRA_STREAM));
}

TEST_F(ShareTest, InTheDevelopmentEnvironmentOnlyThePathIsLogged) {
    desktop->editor = true;
    social->sharenow();
    for (int i = 0; i < 15; ++i) drawnFrame(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{destination()}));
    EXPECT_TRUE(desktop->sentIntents().empty());
}

TEST_F(ShareTest, WithoutADrawnFrameNoFileButTheIntentStillGoes) {
    // Headless runs draw nothing: the capture is dropped and the share
    // goes on without a picture on disk, as a late capture would.
    social->sharenow();
    // Fifteen frames make 1.5 s, enough for the one-second wait to end. Dropping the captures
    // after each frame means none can be fulfilled later.
    for (int i = 0; i < 15; ++i) {
        engine->frame(0.1f);
        engine->capture().dropPending();
    }
    EXPECT_FALSE(fs::exists(destination()));
    EXPECT_EQ(desktop->sentIntents().size(), 1u);
}

}  // namespace
}  // namespace mivrel
