#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/file_util.h"
#include "platform/storage/settings_store.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::TempDir;

TEST(SettingsStoreTest, ValuesSurviveReopeningWithTheirTypes) {
    TempDir tmp;
    auto file = tmp.path() / "sub" / "settings.txt";
    const std::string oddKey = "coin\t7\nwith \\ odd chars";
    {
        SettingsStore s(file);
        EXPECT_FALSE(std::filesystem::exists(file));  // nothing written before a value
        s.setInt("racetype", -3);
        s.setFloat("posx", 0.1f);
        s.setFloat("posz", -1234.5678f);
        s.setString("loadingscene", "garage");
        s.setInt(oddKey, 1);
        s.setString("empty", "");
        EXPECT_TRUE(s.flush());
    }
    SettingsStore s(file);
    EXPECT_EQ(s.getInt("racetype", 9), -3);
    EXPECT_EQ(s.getFloat("posx"), 0.1f);  // exact, not approximately
    EXPECT_EQ(s.getFloat("posz"), -1234.5678f);
    EXPECT_EQ(s.getString("loadingscene"), "garage");
    EXPECT_EQ(s.getInt(oddKey), 1);
    EXPECT_EQ(s.getString("empty", "x"), "");
    EXPECT_TRUE(s.setAside().empty());
}

TEST(SettingsStoreTest, DefaultsForKeysNeverWrittenOrOfAnotherType) {
    TempDir tmp;
    SettingsStore s(tmp.path() / "settings.txt");
    EXPECT_EQ(s.getInt("racetype", 1), 1);
    EXPECT_EQ(s.getString("loadingscene", ""), "");
    s.setInt("lastracestatus", 1);
    EXPECT_EQ(s.getFloat("lastracestatus", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("lastracestatus", "d"), "d");
}

// `<name>.unreadable-` and a UTC time such as 20261223T171950Z, perhaps
// followed by -N.
bool isUnreadableName(const std::string& got, const std::string& name) {
    static const std::regex pattern(R"(\.unreadable-20[0-9]{6}T[0-9]{6}Z(-[0-9]+)?)");
    return got.rfind(name, 0) == 0 && std::regex_match(got.substr(name.size()), pattern);
}

TEST(SettingsStoreTest, DamagedFilesAreSetAsideAndGiveDefaults) {
    const char* damaged[] = {
        "",                                          // empty
        "not a settings file\n",                     // wrong first line
        "mivrel-settings 1\ni\tracetype\t12",        // cut mid-line (no newline)
        "mivrel-settings 1\nx\tkey\t1\n",            // unknown type
        "mivrel-settings 1\ni\tkey\tnotanumber\n",   // bad integer
        "mivrel-settings 1\ni\tkey\t99999999999\n",  // integer out of range
        "mivrel-settings 1\ns\tkey\tbad\\escape\n",  // bad escape
        "\x89PNG\r\n\x1a\n garbage",
    };
    for (const char* content : damaged) {
        TempDir tmp;
        auto file = tmp.path() / "settings.txt";
        { std::ofstream(file, std::ios::binary) << content; }
        std::vector<std::string> traced;
        Trace::enable(true);
        Trace::setSink([&](const std::string& line) { traced.push_back(line); });
        SettingsStore s(file);
        Trace::setSink(nullptr);
        Trace::enable(false);
        EXPECT_EQ(s.getInt("racetype", 7), 7) << content;
        EXPECT_EQ(s.getInt("key", 7), 7) << content;
        ASSERT_FALSE(s.setAside().empty()) << content;
        // Named as an unreadable save is: the file's name, then the UTC time.
        EXPECT_TRUE(isUnreadableName(s.setAside().filename().string(), "settings.txt")) << s.setAside();
        EXPECT_EQ(s.setAside().parent_path(), tmp.path());
        EXPECT_EQ(traced, std::vector<std::string>{"settings kept " + s.setAside().string()});
        // Kept for inspection, byte for byte.
        auto kept = readWholeFile(s.setAside());
        ASSERT_TRUE(kept) << content;
        EXPECT_EQ(std::string(kept->begin(), kept->end()), content);
        // The game goes on: new values are written to a fresh file.
        s.setInt("racetype", 0);
        EXPECT_TRUE(s.flush());
        SettingsStore again(file);
        EXPECT_EQ(again.getInt("racetype", 7), 0);
    }
}

// Files set aside within one second keep apart: the later ones get a number
// after the time, and none is written over.
TEST(SettingsStoreTest, FilesSetAsideWithinASecondGetNumbers) {
    TempDir tmp;
    auto file = tmp.path() / "settings.txt";
    std::vector<std::filesystem::path> kept;
    for (int i = 0; i < 3; ++i) {
        { std::ofstream(file, std::ios::binary) << "damaged " << i << "\n"; }
        SettingsStore s(file);
        ASSERT_FALSE(s.setAside().empty()) << i;
        kept.push_back(s.setAside());
    }
    // The same second gives the same time: the first name plain, then -2, -3.
    const std::string first = kept[0].string();
    if (kept[2].string().rfind(first, 0) == 0) {
        EXPECT_EQ(kept[1].string(), first + "-2");
        EXPECT_EQ(kept[2].string(), first + "-3");
    }
    // Names already taken are never written over.
    { std::ofstream(file) << "x"; }
    std::filesystem::path aside = moveAside(file, "unreadable");
    ASSERT_FALSE(aside.empty());
    for (const auto& k : kept) EXPECT_NE(aside, k);
    EXPECT_FALSE(std::filesystem::exists(file));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isUnreadableName(kept[i].filename().string(), "settings.txt")) << kept[i];
        auto bytes = readWholeFile(kept[i]);
        ASSERT_TRUE(bytes) << kept[i];
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "damaged " + std::to_string(i) + "\n");
    }
    // Nothing to move: an empty path.
    EXPECT_TRUE(moveAside(file, "unreadable").empty());
}

TEST(SettingsStoreTest, AtomicWriteLeavesNoTemporaryAndReplacesWhole) {
    TempDir tmp;
    auto file = tmp.path() / "f.bin";
    ASSERT_TRUE(writeFileAtomically(file, std::vector<uint8_t>(5000, 'a')));
    ASSERT_TRUE(writeFileAtomically(file, {'b', 'c'}));
    auto bytes = readWholeFile(file);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, (std::vector<uint8_t>{'b', 'c'}));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "f.bin.tmp"));
    // A directory that does not exist: a failure, reported as one.
    EXPECT_FALSE(writeFileAtomically(tmp.path() / "missing" / "f.bin", {'x'}));
}

TEST(DataDirTest, FollowsXdgDataHomeElseHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(defaultDataDir(), std::filesystem::path("/tmp/xdg/mivrel/files"));
    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(defaultDataDir(), std::filesystem::path("/home/player/.local/share/mivrel/files"));
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultDataDir(), std::filesystem::path("/home/player/.local/share/mivrel/files"));
    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace mivrel

namespace mivrel {
namespace {

// A store that cannot be written (here its directory cannot be made: a file
// stands where it would go) is not written again every frame; the next
// change tries again.
TEST(SettingsStoreTest, AFailedWriteWaitsForTheNextChange) {
    TempDir tmp;
    const auto blocker = tmp.path() / "blocker";
    std::ofstream(blocker) << "a file where the data directory would be";
    Engine engine(blocker / "files");
    const auto file = blocker / "files" / "settings.txt";
    engine.settings().setInt("racetype", 2);
    engine.frame(1.0f / 60);
    EXPECT_TRUE(engine.settings().dirty()) << "the write failed and the change is kept";

    std::filesystem::remove(blocker);  // the disk could take it now
    for (int i = 0; i < 5; ++i) engine.frame(1.0f / 60);
    EXPECT_FALSE(std::filesystem::exists(file)) << "no write without a new change";

    engine.settings().setInt("lastracestatus", 1);
    engine.frame(1.0f / 60);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(engine.settings().dirty());
    SettingsStore reread(file);
    EXPECT_EQ(reread.getInt("racetype"), 2);
    EXPECT_EQ(reread.getInt("lastracestatus"), 1);
}

}  // namespace
}  // namespace mivrel
