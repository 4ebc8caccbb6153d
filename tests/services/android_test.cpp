// The device services on the desktop: intents, the picture viewer, links,
// screen capture requests, quitting, and starting a program safely.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/services/android.h"
#include "platform/services/screen_capture.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

TEST(IntentTest, ExtrasKeepTheirKindAndPlace) {
    Intent i;
    i.setAction(Intent::ACTION_SEND);
    i.putExtra(Intent::EXTRA_STREAM, Uri::parse("file:///a/b.png"));
    i.putExtra(Intent::EXTRA_TEXT, "first");
    i.putExtra(Intent::EXTRA_SUBJECT, "s");
    i.putExtra(Intent::EXTRA_TEXT, std::string("second"));  // replaces, keeps its place
    i.setType("image/png");
    // Four puts with one repeated key leave three entries; the text stays at index 1, between the
    // stream and the subject.
    ASSERT_EQ(i.extras().size(), 3u);
    EXPECT_EQ(i.extras()[1].key, Intent::EXTRA_TEXT);
    ASSERT_NE(i.stringExtra(Intent::EXTRA_TEXT), nullptr);
    EXPECT_EQ(*i.stringExtra(Intent::EXTRA_TEXT), "second");
    EXPECT_EQ(i.stringExtra(Intent::EXTRA_STREAM), nullptr) << "the stream is a link, not a string";
    ASSERT_NE(i.uriExtra(Intent::EXTRA_STREAM), nullptr);
    EXPECT_EQ(i.uriExtra(Intent::EXTRA_STREAM)->toString(), "file:///a/b.png");
    EXPECT_EQ(i.uriExtra(Intent::EXTRA_STREAM)->scheme(), "file");
    EXPECT_EQ(i.uriExtra("missing"), nullptr);
}

struct DesktopTest : testing::EngineTest {
    std::shared_ptr<DesktopPlatform> desktop = std::make_shared<DesktopPlatform>();
    std::vector<std::string> urls, pictures, captures;
    DesktopTest() {
        // The recorders capture `this`, so the platform must not call them once the fixture is
        // gone.
        desktop->urlOpener = [this](const std::string& u) { urls.push_back(u); };
        desktop->pictureOpener = [this](const std::string& p) { pictures.push_back(p); };
    }
};

TEST_F(DesktopTest, ASentPictureIsRecordedAndOpenedWithTheViewer) {
    struct Case {
        const char* action;
        const char* type;
        const char* stream;  // nullptr: none
        bool opens;
    };
    // Rows two to five each differ from the first in one thing: the type, the action, the link's
    // scheme, or having no stream.
    const Case cases[] = {
        {Intent::ACTION_SEND, "image/png", "file:///home/p/screen.png", true},
        {Intent::ACTION_SEND, "text/plain", "file:///home/p/screen.png", false},
        {"android.intent.action.VIEW", "image/png", "file:///home/p/screen.png", false},
        {Intent::ACTION_SEND, "image/png", "https://example.org/x.png", false},
        {Intent::ACTION_SEND, "image/png", nullptr, false},
    };
    for (const Case& c : cases) {
        pictures.clear();
        Intent i;
        i.setAction(c.action);
        if (c.stream) i.putExtra(Intent::EXTRA_STREAM, Uri::parse(c.stream));
        i.setType(c.type);
        // The list of sent intents grows across the cases while `pictures` is cleared, so the
        // check is on the difference.
        size_t before = desktop->sentIntents().size();
        desktop->currentActivity().startActivity(i);
        EXPECT_EQ(desktop->sentIntents().size(), before + 1) << "every intent is recorded";
        if (c.opens) {
            EXPECT_EQ(pictures, (std::vector<std::string>{"/home/p/screen.png"})) << c.type << " " << c.action;
        } else {
            EXPECT_TRUE(pictures.empty()) << c.type << " " << c.action;
        }
    }
}

TEST_F(DesktopTest, LinksCapturesAndQuit) {
    desktop->openURL("market://details?id=x");
    EXPECT_EQ(urls, (std::vector<std::string>{"market://details?id=x"}));

    // The capture goes to the renderer's queue, for the data directory,
    // which is made if it is not there yet.
    ASSERT_FALSE(fs::exists(dataDir));
    desktop->captureScreenshot("screen.png");
    EXPECT_TRUE(fs::is_directory(dataDir));
    // No frame has run since the request, so it is still waiting in the queue.
    ASSERT_EQ(engine->capture().pending().size(), 1u);
    EXPECT_EQ(engine->capture().pending()[0], dataDir / "screen.png");

    EXPECT_FALSE(engine->quitRequested());
    desktop->quit();
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_FALSE(desktop->isEditor()) << "the desktop plays the part of a device";
}

// Polls up to 500 times at 10 ms, about five seconds, then looks once more. True means the file
// exists, not that its content is complete.
bool waitFor(const fs::path& p) {
    for (int i = 0; i < 500 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(p);
}

// A path with blanks, quotes and shell syntax reaches the program as one
// argument, untouched, and nothing in it is run.
TEST(LaunchTest, ArgumentsReachTheProgramAsTheyStand) {
    TempDir tmp;
    // Each `touch` sits behind a different piece of shell syntax: a semicolon, `$(...)` and
    // backticks. The file that appears would tell which one was run.
    const std::string tricky = "my shots; touch PWNED $(touch PWNED2) 'q\" `touch PWNED3`.png";
    fs::path src = tmp.path() / tricky;
    { std::ofstream(src) << "picture"; }
    fs::path dst = tmp.path() / "copy.png";
    // The stream that wrote the source closed at the end of its block, so the content is there
    // before cp starts reading.
    ASSERT_TRUE(launchDetached("cp", {src.string(), dst.string()}));
    ASSERT_TRUE(waitFor(dst));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let cp finish writing
    std::ifstream in(dst);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "picture");
    // The names are relative, so a stray `touch` would write into the working directory of
    // whatever ran it; both likely places are searched.
    for (const char* name : {"PWNED", "PWNED2", "PWNED3"}) {
        EXPECT_FALSE(fs::exists(tmp.path() / name)) << name;
        EXPECT_FALSE(fs::exists(fs::current_path() / name)) << name;
    }
}

// An exception would fail the test as well, so returning false is the one accepted answer.
TEST(LaunchTest, AMissingProgramIsReportedNotThrown) {
    EXPECT_FALSE(launchDetached("mivrel-no-such-program-here", {"x"}));
}

}  // namespace
}  // namespace mivrel
