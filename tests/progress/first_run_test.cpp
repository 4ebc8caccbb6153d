// The real game's first run on a new device: it reaches the main menu and
// writes the fresh record a second after start-up.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "stream_builder.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Runs the game as a separate process for two seconds, long enough for the one-second save, and
// judges it by its exit code, its trace and the file it leaves. The data directory is not made
// beforehand.
TEST(FirstRunTest, AHeadlessFirstRunWritesTheFreshRecord) {
    testing::TempDir tmp;
    const std::filesystem::path dataDir = tmp.path() / "mivrel" / "files";
    auto run = testing::runCommand(
        testing::gameCommand("--headless --seconds 2 --trace --data-dir '" + dataDir.string() + "'"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string& out = run.out;

    const std::string saveFile = dataDir.string() + "gamefile.zorv";
    size_t loading = out.find("scene loading\n"), menu = out.find("scene mainmenu\n");
    size_t save = out.find("save " + saveFile + "\n");
    EXPECT_NE(loading, std::string::npos) << out;
    EXPECT_NE(menu, std::string::npos) << out;
    EXPECT_NE(save, std::string::npos) << out;
    EXPECT_LT(loading, menu) << out;
    // The search starts behind the first hit, so any further line with "save " in it, a kept or
    // failed one too, fails the test.
    EXPECT_EQ(out.find("save ", save + 1), std::string::npos) << "saved more than once:\n" << out;

    std::ifstream in(saveFile, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, testing::readFixture("fresh.zorv"));
}

}  // namespace
}  // namespace mivrel
