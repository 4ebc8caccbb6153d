// Something other than a regular file where the game keeps its save or its
// settings: a FIFO, a directory. Nothing of that kind may hold the game up
// or be taken for a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace mivrel {
namespace {

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

TEST(NonRegularFilesTest, FifosInPlaceOfTheSaveAndTheSettingsDoNotHoldUpStartUp) {
    testing::TempDir tmp;
    const std::filesystem::path dataDir = tmp.path() / "mivrel" / "files";
    std::filesystem::create_directories(dataDir);
    const std::filesystem::path save = dataDir.string() + "gamefile.zorv";
    const std::filesystem::path settings = dataDir / "settings.txt";
    ASSERT_EQ(::mkfifo(save.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    // `timeout` ends a run that would wait for a writer for ever (exit 124).
    auto run = testing::runCommand(
        "timeout 60 " + testing::gameCommand("--headless --seconds 2 --trace --data-dir " + quoted(dataDir)));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("scene mainmenu\n"), std::string::npos) << run.out;
    // The save is read as unreadable (it waits for the next save point);
    // the settings written during the run replace the FIFO with a file.
    EXPECT_TRUE(std::filesystem::is_regular_file(settings));
}

TEST(NonRegularFilesTest, TheSaveDumpSaysWhatIsThereInsteadOfAFile) {
    testing::TempDir tmp;
    const auto fifo = tmp.path() / "fifo.zorv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directories(tmp.path() / "folder.zorv");
    const struct {
        std::filesystem::path file;
        const char* says;
    } cases[] = {
        {tmp.path() / "nothing.zorv", "unreadable: no such file\n"},
        {tmp.path() / "folder.zorv", "unreadable: a directory, not a file\n"},
        {fifo, "unreadable: not a regular file\n"},
    };
    for (const auto& c : cases) {
        auto got = testing::runCommand("timeout 30 " + testing::gameCommand("--dump-save " + quoted(c.file)));
        EXPECT_EQ(got.exitCode, 4) << c.file;
        EXPECT_EQ(got.out, c.says) << c.file;
    }
}

}  // namespace
}  // namespace mivrel
