#include <gtest/gtest.h>
#include <string>

#include "test_support.h"

namespace mivrel {
namespace {

testing::CommandRun runGame(const std::string& args) {
    return testing::runCommand(testing::gameCommand(args) + " 2>&1");
}

TEST(CommandLineTest, WrongArgumentsPrintUsageAndExit2) {
    const char* wrong[] = {
        "--bogus",
        "--lang fr",
        "--lang",
        "--seconds",
        "--seconds -1",
        "--seconds abc",
        "--frames 2.5",
        "--seconds 1 --frames 10",
        "--frame-time 0",
        "--data-dir",
        "--dump-save",
        "--dump-save a --headless",
        "--headless --scene nosuchscene --frames 1",
        // Scenes every start passes through: starting in them would load them for ever.
        "--scene startup --frames 1",
        "--scene loading --frames 1",
        // Run lengths past what a frame counter holds, and frame times a float cannot hold.
        "--seconds 1e30",
        "--frames 1e30",
        "--frame-time 1e-30 --seconds 1",
        "--seconds 1 --frame-time 1e-30",
        "--frame-time 1e-50 --frames 3",
        "--log",
        "--log /nonexistent-mivrel/log.txt --frames 1",
    };
    for (const char* args : wrong) {
        auto r = runGame(std::string("--headless --data-dir /nonexistent-mivrel ") + args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST(CommandLineTest, HeadlessRunIsSilentWithoutTraceAndTracesScenesWithIt) {
    testing::TempDir tmp;
    std::string dir = "'" + (tmp.path() / "mivrel" / "files").string() + "'";
    auto quiet = runGame("--headless --frames 30 --data-dir " + dir);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    auto traced = runGame("--headless --frames 30 --trace --data-dir " + dir);
    EXPECT_EQ(traced.exitCode, 0);
    EXPECT_NE(traced.out.find("scene loading\n"), std::string::npos) << traced.out;
    EXPECT_NE(traced.out.find("scene mainmenu\n"), std::string::npos) << traced.out;
    EXPECT_LT(traced.out.find("scene loading"), traced.out.find("scene mainmenu"));
}

TEST(CommandLineTest, ARunOfOneSecondReachesTheFirstSaveAtOneSecond) {
    testing::TempDir tmp;
    std::string dir = "'" + (tmp.path() / "mivrel" / "files").string() + "'";
    auto r = runGame("--headless --seconds 1 --trace --data-dir " + dir);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("save "), std::string::npos) << r.out;
}

TEST(CommandLineTest, QuitAtMenuEndsTheRunOnTheMenusFirstFrame) {
    testing::TempDir tmp;
    std::string dir = "'" + (tmp.path() / "mivrel" / "files").string() + "'";
    // A run without a length would play ten seconds and save after one:
    // this one stops at the menu, before either.
    auto r = runGame("--headless --quit-at-menu --trace --data-dir " + dir);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("scene mainmenu\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("save "), std::string::npos) << r.out;
    // Without --trace it prints nothing at all, like any run.
    EXPECT_EQ(runGame("--headless --quit-at-menu --data-dir " + dir).out, "");
}

}  // namespace
}  // namespace mivrel
