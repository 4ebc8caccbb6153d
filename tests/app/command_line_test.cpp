#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "test_support.h"

namespace mivrel {
namespace {

struct Result {
    int exitCode = -1;
    std::string out;
};

// Runs the game binary with `args` (already quoted), capturing stdout and stderr.
Result runGame(const std::string& args) {
    std::string cmd = std::string("'") + MIVREL_BINARY + "' " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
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
    };
    for (const char* args : wrong) {
        Result r = runGame(std::string("--headless --data-dir /nonexistent-mivrel ") + args);
        EXPECT_EQ(r.exitCode, 2) << args << "\n" << r.out;
        EXPECT_NE(r.out.find("usage"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST(CommandLineTest, HeadlessRunIsSilentWithoutTraceAndTracesScenesWithIt) {
    testing::TempDir tmp;
    std::string dir = "'" + (tmp.path() / "mivrel" / "files").string() + "'";
    Result quiet = runGame("--headless --frames 30 --data-dir " + dir);
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.out, "");
    Result traced = runGame("--headless --frames 30 --trace --data-dir " + dir);
    EXPECT_EQ(traced.exitCode, 0);
    EXPECT_NE(traced.out.find("scene loading\n"), std::string::npos) << traced.out;
    EXPECT_NE(traced.out.find("scene mainmenu\n"), std::string::npos) << traced.out;
    EXPECT_LT(traced.out.find("scene loading"), traced.out.find("scene mainmenu"));
}

}  // namespace
}  // namespace mivrel
