#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace mivrel {
namespace {

// Runs a short traced headless game on a system whose locale is `lang`,
// with extra arguments; returns what it printed.
std::string runTraced(const std::string& lang, const std::string& args) {
    testing::TempDir tmp;
    std::string cmd = "env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG='" + lang + "' '" + MIVREL_BINARY +
                      "' --headless --frames 2 --trace --data-dir '" + (tmp.path() / "files").string() + "' " + args +
                      " 2>&1";
    auto run = testing::runCommand(cmd);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    return run.out;
}

TEST(CommandLineLanguage, SystemLanguageUnlessTheCommandLineSaysOtherwise) {
    EXPECT_NE(runTraced("ar_EG.UTF-8", "").find("language ar (Arabic)\n"), std::string::npos);
    EXPECT_NE(runTraced("fr_FR.UTF-8", "").find("language fr (English)\n"), std::string::npos);
    EXPECT_NE(runTraced("ar_EG.UTF-8", "--lang en").find("language en (English)\n"), std::string::npos);
    EXPECT_NE(runTraced("en_US.UTF-8", "--lang ar").find("language ar (Arabic)\n"), std::string::npos);
}

}  // namespace
}  // namespace mivrel
