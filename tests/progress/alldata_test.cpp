// The progress record's life in a running game: created by the start-up
// scene, reading the save file, saving a second after a first start or when
// asked, surviving scene loads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "progress/saveandload.h"
#include "progress/score.h"
#include "stream_builder.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::readFixture;

// Runs the start-up scene in a test engine, moves time on with frames(), and compares the bytes of
// the save file with fixtures. The trace sink collects the lines that begin with "save", so a test
// can count writes as well as look at their result. A fixture has to be in place before start(),
// because opening the start-up scene creates the record and reads the file. From then on the tests
// reach the record through alldata::Instance. The score test at the end needs no engine.
struct AlldataTest : testing::EngineTest {
    std::vector<std::string> saves;  // "save PATH" trace lines
    // The file name is the data directory's own name with "gamefile.zorv" joined on, without a
    // separator: ".../files" gives ".../filesgamefile.zorv", one level above the directory's
    // contents.
    std::filesystem::path saveFile = dataDir.parent_path() / "filesgamefile.zorv";

    void SetUp() override {
        registerGameScenes(engine->scenes());
        Trace::enable(true);
        Trace::setSink([this](const std::string& line) {
            // rfind with position 0 matches at the start of the line alone. Lines such as "save
            // failed" and "save kept" therefore count too, while scene lines stay out.
            if (line.rfind("save", 0) == 0) saves.push_back(line);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be taken away before the fixture is
    // destroyed; a later trace line would otherwise write into a dead vector.
    void afterEngine() override {
        Trace::setSink(nullptr);
        Trace::enable(false);
    }
    void start() { engine->scenes().openNow(kStartupScene); }
    std::vector<uint8_t> saved() const { return bytesOf(saveFile); }
    // A file that cannot be opened gives an empty vector, just as an empty file does, so a test
    // that cares about the difference has to ask for existence as well.
    static std::vector<uint8_t> bytesOf(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void putSave(const char* fixture) { testing::writeBytes(saveFile, readFixture(fixture)); }
    // Files set aside beside the save file, oldest name first.
    std::vector<std::filesystem::path> asides() const {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        // The prefix ends in a dot, which leaves out the save file itself, and the extension test
        // leaves out the temporary file of a write. With ec passed, a directory that cannot be
        // opened gives an empty list instead of an exception.
        for (auto& e : std::filesystem::directory_iterator(saveFile.parent_path(), ec))
            if (e.path().filename().string().rfind(saveFile.filename().string() + ".", 0) == 0 &&
                e.path().extension() != ".tmp")
                out.push_back(e.path());
        // Directory iteration has no fixed order.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AlldataTest, AFirstStartWritesTheFreshRecordOneSecondLater) {
    start();
    ASSERT_NE(alldata::Instance, nullptr);
    EXPECT_EQ(alldata::Instance->allscore, 1000);
    // Frames of 1/256 s add up exactly: the last one before the second and
    // the one that completes it.
    frames(255, 1.0f / 256);
    // 255 frames make 0.99609375 s, just short of the delay.
    EXPECT_FALSE(std::filesystem::exists(saveFile));
    EXPECT_TRUE(saves.empty());
    frames(1, 1.0f / 256);  // 1 s
    EXPECT_EQ(saved(), readFixture("fresh.zorv"));
    EXPECT_EQ(saves, (std::vector<std::string>{"save " + saveFile.string()}));
    // Five more seconds: long enough to show that the save does not repeat and that the scenes
    // have moved on to the main menu.
    frames(20, 0.25f);
    EXPECT_EQ(saves.size(), 1u);  // once only

    // The record went through the loading screen to the main menu with its object.
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    ASSERT_NE(alldata::Instance, nullptr);
    // The record's object belongs to the persistent scene, which is why opening another scene does
    // not destroy it.
    EXPECT_EQ(&alldata::Instance->gameObject().scene(), &engine->scenes().persistentScene());
}

TEST_F(AlldataTest, TheFileLiesBesideTheDataDirectoryNamedAfterIt) {
    ASSERT_EQ(dataDir.filename(), "files");
    EXPECT_EQ(saveandload::path(), dataDir.string() + "gamefile.zorv");
    start();
    // 1.25 s, past the one-second delay of a first save.
    frames(5, 0.25f);
    EXPECT_TRUE(std::filesystem::exists(dataDir.parent_path() / "filesgamefile.zorv"));
    EXPECT_FALSE(std::filesystem::exists(dataDir / "gamefile.zorv"));
}

TEST_F(AlldataTest, ASavedRecordIsTakenOverAndNotSavedAgain) {
    putSave("played.zorv");
    start();
    alldata& rec = *alldata::Instance;
    EXPECT_EQ(rec.allscore, 48250);
    EXPECT_EQ(rec.activecar, 4);
    EXPECT_FALSE(rec.backsound);
    EXPECT_TRUE(rec.tire19);
    EXPECT_EQ(rec.car4, (std::vector<int32_t>{1, 8, 18, 10}));
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{6, 3, 0, 1}));
    // No save is pending after a successful read; this is what sets it apart from a first start.
    EXPECT_FALSE(rec.isInvoking("save"));
    frames(8, 0.25f);
    EXPECT_TRUE(saves.empty());
}

TEST_F(AlldataTest, SavenowWritesOnceOnTheNextFrame) {
    putSave("played.zorv");
    start();
    frames(1);
    alldata& rec = *alldata::Instance;
    // 48250 + 750 gives the 49000 expected in the file below.
    addScore(rec.allscore, 750);
    // Setting the flag writes nothing by itself. The next frame sees it, saves and clears it, so
    // one request makes one write.
    rec.savenow = true;
    EXPECT_EQ(saved(), readFixture("played.zorv"));  // nothing until the frame
    frames(1);
    EXPECT_FALSE(rec.savenow);
    ASSERT_EQ(saves.size(), 1u);
    SaveFileRead back = alldataformatter::deserialize(saved());
    ASSERT_EQ(back.status, SaveFileRead::Status::Read);
    EXPECT_EQ(back.record->allscore, 49000);
    frames(10);
    EXPECT_EQ(saves.size(), 1u);
}

TEST_F(AlldataTest, AFileOfAnotherClassIsKeptAsideAndAFreshRecordSaved) {
    putSave("otherclass.zorv");
    start();
    EXPECT_EQ(alldata::Instance->allscore, 1000);
    // 0.75 s: the save is pending, but the foreign file must still be in its place. The fourth
    // quarter second sets off the write.
    frames(3, 0.25f);
    EXPECT_EQ(saved(), readFixture("otherclass.zorv"));
    EXPECT_TRUE(asides().empty());
    frames(1, 0.25f);
    EXPECT_EQ(saved(), readFixture("fresh.zorv"));
    auto kept = asides();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("filesgamefile.zorv.otherclass-", 0), 0u) << kept[0];
    EXPECT_EQ(bytesOf(kept[0]), readFixture("otherclass.zorv"));
    // The order matters here: the trace reports the save first and then the name under which the
    // old file was kept.
    EXPECT_EQ(saves, (std::vector<std::string>{"save " + saveFile.string(), "save kept " + kept[0].string()}));
}

TEST_F(AlldataTest, AnUnreadableFileIsLeftAloneAndKeptAsideAtTheFirstSave) {
    for (const char* fixture : {"truncated.zorv", "empty.zorv"}) {
        SCOPED_TRACE(fixture);
        // The old engine goes before the new one is made, so two engines and their records do not
        // exist side by side while alldata::Instance is shared.
        engine.reset();
        engine = std::make_unique<Engine>(dataDir);
        registerGameScenes(engine->scenes());
        saves.clear();
        // Files kept in the previous round would spoil the count of one below.
        for (auto& p : asides()) std::filesystem::remove(p);
        putSave(fixture);
        start();
        alldata& rec = *alldata::Instance;
        EXPECT_EQ(rec.allscore, 1000);
        EXPECT_EQ(rec.car0, (std::vector<int32_t>{1, 1, 0, 0}));
        EXPECT_FALSE(rec.isInvoking("save"));
        // Three seconds without a save. Unlike a file of another class, an unreadable one does not
        // start the delayed save, so the file stays until something asks for a save.
        frames(12, 0.25f);
        EXPECT_TRUE(saves.empty());
        EXPECT_EQ(saved(), readFixture(fixture));
        // The next save point writes the record as it is, and the old file
        // is still there under a name that says what it was.
        alldata::Instance->save();
        EXPECT_EQ(saved(), readFixture("fresh.zorv"));
        auto kept = asides();
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].filename().string().rfind("filesgamefile.zorv.unreadable-", 0), 0u) << kept[0];
        EXPECT_EQ(bytesOf(kept[0]), readFixture(fixture));
        // Later saves write over the game's own file.
        alldata::Instance->allscore = 7;
        alldata::Instance->save();
        // The first save put a readable file in place, so the second has nothing to set aside and
        // the count stays at one.
        EXPECT_EQ(asides().size(), 1u);
        EXPECT_EQ(alldataformatter::deserialize(saved()).record->allscore, 7);
    }
}

TEST_F(AlldataTest, FilesOfOtherBuildsOfTheRecordAreTakenOverAsTheyRead) {
    struct Case {
        const char* fixture;
        int32_t score;
        bool gamesound;
        std::vector<int32_t> car6;
    };
    std::vector<int32_t> long6(70000, 0);
    // A mark in the last of the 70000 numbers shows that reading went right to the end.
    long6.back() = 7;
    const Case cases[] = {
        {"missingmember.zorv", 1000, false, {0, 0, 0, 0}},
        {"int64score.zorv", 1000, false, {0, 0, 0, 0}},
        {"bigarray.zorv", 1000, true, {0, 0, 0, 0}},  // the record keeps four numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        engine.reset();
        engine = std::make_unique<Engine>(dataDir);
        registerGameScenes(engine->scenes());
        saves.clear();
        putSave(c.fixture);
        start();
        alldata& rec = *alldata::Instance;
        EXPECT_EQ(rec.allscore, c.score);
        EXPECT_EQ(rec.gamesound, c.gamesound);
        EXPECT_FALSE(rec.tire7);
        EXPECT_EQ(rec.car0, (std::vector<int32_t>{1, 1, 0, 0}));
        EXPECT_EQ(rec.car6, c.car6);
        frames(8, 0.25f);
        EXPECT_TRUE(saves.empty()) << "a record that was read is not saved again";
        EXPECT_TRUE(asides().empty());
    }
    // The long array is read whole.
    std::optional<alldataformatter> big = saveandload::load();
    // The last case left bigarray.zorv in place, since no save took place, so load() reads that
    // file here. It gives the numbers as stored; cutting them to four happens when the record
    // takes them over.
    ASSERT_TRUE(big && big->car6);
    EXPECT_EQ(*big->car6, long6);
}

TEST_F(AlldataTest, ArraysOfAnotherLengthAreEvenedOutWhenLoaded) {
    putSave("shortarray.zorv");
    start();
    alldata& rec = *alldata::Instance;
    EXPECT_EQ(rec.car3, (std::vector<int32_t>{1, 2, 0, 0}));
    // save() writes at once, without waiting for a frame, so the file can be read back directly.
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{1, 2, 3, 4}));
    // Saved again, the file holds four numbers for every array.
    rec.save();
    SaveFileRead back = alldataformatter::deserialize(saved());
    ASSERT_EQ(back.status, SaveFileRead::Status::Read);
    EXPECT_EQ(*back.record->car3, (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(*back.record->raceprogress, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST_F(AlldataTest, AFailedSaveKeepsThePreviousFileWhole) {
    putSave("played.zorv");
    start();
    // The temporary file cannot be made: a directory stands in its place.
    std::filesystem::create_directories(saveFile.string() + ".tmp");
    // The changed score makes the record differ from the file on disk, so any write that got
    // through would show in the byte comparison.
    alldata::Instance->allscore = 5;
    EXPECT_FALSE(saveandload::write(alldataformatter(*alldata::Instance)));
    EXPECT_EQ(saved(), readFixture("played.zorv"));
    EXPECT_EQ(saves.back(), "save failed " + saveFile.string());
}

TEST_F(AlldataTest, TheRecordGoesWithItsEngine) {
    start();
    ASSERT_NE(alldata::Instance, nullptr);
    engine.reset();
    // Destroying the engine takes the record with it, and the shared pointer must be cleared
    // rather than left dangling.
    EXPECT_EQ(alldata::Instance, nullptr);
    saveandload::save();  // no record, nothing to write (and no engine needed to know it)
    EXPECT_TRUE(saves.empty());
}

TEST(ScoreTest, AddingHoldsTheScoreWithinItsRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kBig = std::numeric_limits<int64_t>::max();
    struct Case {
        int32_t score;
        // The delta is wider than the score, so the sum has to be formed in 64 bits and then held
        // to the 32-bit range: kMax - 10 plus 1000 stops at kMax, while -1 plus 2147483648 lands
        // on kMax exactly.
        int64_t delta;
        int32_t want;
    };
    const Case cases[] = {
        {1000, 500, 1500},       {1000, -1700, -700},    {-700, -200, -900}, {kMax - 10, 1000, kMax},
        {kMax, 1, kMax},         {kMin + 5, -500, kMin}, {kMin, -1, kMin},   {kMin, kBig, kMax},
        {kMax, -kBig - 1, kMin}, {0, kMax, kMax},        {kMax, -kMax, 0},   {-1, int64_t(kMax) + 1, kMax},
    };
    for (const Case& c : cases) {
        // addScore changes its argument and also returns the result, so both are checked, on a
        // copy because the case is const.
        int32_t s = c.score;
        EXPECT_EQ(addScore(s, c.delta), c.want) << c.score << " + " << c.delta;
        EXPECT_EQ(s, c.want);
    }
}

}  // namespace
}  // namespace mivrel
