// The save file against the platform serialiser's own files: every fixture
// reads as its expected text says (through the dump function and through the
// real binary), and the writer gives the same bytes back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <limits>
#include <string>

#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "progress/save_dump.h"
#include "stream_builder.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::readFixture;
using testing::readText;
using testing::testData;

struct Expected {
    int exitCode = 0;
    std::string text;
};

// `CASE.expected.txt`: the 54 lines, or `exit=N` and the line printed.
Expected expectedFor(const std::string& fixture) {
    Expected e;
    e.text = readText(testData("savefiles/" + fixture + ".expected.txt"));
    if (e.text.rfind("exit=", 0) == 0) {
        size_t nl = e.text.find('\n');
        e.exitCode = std::stoi(e.text.substr(5, nl - 5));
        e.text = e.text.substr(nl + 1);
    }
    return e;
}

// The last three were written by other builds of the record's class: one
// member short, the score as an Int64, and an array of 70,000 numbers.
const char* const kFixtures[] = {"fresh",     "played", "negative",      "shortarray", "otherclass",
                                 "truncated", "empty",  "missingmember", "int64score", "bigarray"};

TEST(SaveFileTest, EveryFixtureDumpsAsExpected) {
    for (const char* name : kFixtures) {
        Expected want = expectedFor(name);
        SaveDump got = dumpSave(readFixture(std::string(name) + ".zorv"));
        EXPECT_EQ(got.exitCode, want.exitCode) << name;
        EXPECT_EQ(got.text, want.text) << name;
    }
}

testing::CommandRun runBinary(const std::string& args) { return testing::runCommand(testing::gameCommand(args)); }

TEST(SaveFileTest, TheBinaryDumpsEveryFixtureAsExpected) {
    for (const char* name : kFixtures) {
        Expected want = expectedFor(name);
        auto got = runBinary("--dump-save '" + testData(std::string("savefiles/") + name + ".zorv").string() + "'");
        EXPECT_EQ(got.exitCode, want.exitCode) << name;
        EXPECT_EQ(got.out, want.text) << name;
    }
}

TEST(SaveFileTest, TheBinaryReportsAMissingFileAsUnreadable) {
    testing::TempDir tmp;
    auto got = runBinary("--dump-save '" + (tmp.path() / "nothing.zorv").string() + "'");
    EXPECT_EQ(got.exitCode, 4);
    EXPECT_EQ(got.out.rfind("unreadable: ", 0), 0u) << got.out;
}

TEST(SaveFileTest, AFreshRecordWritesTheFreshFixture) {
    alldata fresh;
    EXPECT_EQ(alldataformatter(fresh).serialize(), readFixture("fresh.zorv"));
}

TEST(SaveFileTest, RecordsReadFromFixturesWriteTheSameBytes) {
    for (const char* name : {"fresh", "played", "negative", "shortarray"}) {
        std::vector<uint8_t> bytes = readFixture(std::string(name) + ".zorv");
        SaveFileRead r = alldataformatter::deserialize(bytes);
        ASSERT_EQ(r.status, SaveFileRead::Status::Read) << name << ": " << r.reason;
        EXPECT_EQ(r.record->serialize(), bytes) << name;
    }
}

TEST(SaveFileTest, ThePlayedRecordBuiltByHandWritesThePlayedFixture) {
    alldata rec;
    rec.allscore = 48250;
    rec.activecar = 4;
    rec.backsound = false;
    rec.whitecolor = rec.redcolor = rec.graycolor = true;
    rec.tire1 = rec.tire5 = rec.tire19 = true;
    rec.style0 = rec.style3 = rec.style10 = true;
    rec.car2 = {1, 2, 4, 3};
    rec.car4 = {1, 8, 18, 10};
    rec.car9 = {1, 0, 0, 0};
    rec.raceprogress = {6, 3, 0, 1};
    EXPECT_EQ(alldataformatter(rec).serialize(), readFixture("played.zorv"));
}

// The 41 switches and unlock flags and the 11 arrays of a record, in field order.
std::array<bool*, 41> flagsOf(alldata& r) {
    return {&r.backsound, &r.gamesound,   &r.whitecolor,  &r.blackcolor, &r.redcolor, &r.yellowcolor, &r.greencolor,
            &r.bluecolor, &r.purblecolor, &r.orangecolor, &r.graycolor,  &r.tire1,    &r.tire2,       &r.tire3,
            &r.tire4,     &r.tire5,       &r.tire6,       &r.tire7,      &r.tire8,    &r.tire9,       &r.tire10,
            &r.tire11,    &r.tire12,      &r.tire13,      &r.tire14,     &r.tire15,   &r.tire16,      &r.tire17,
            &r.tire18,    &r.tire19,      &r.style0,      &r.style1,     &r.style2,   &r.style3,      &r.style4,
            &r.style5,    &r.style6,      &r.style7,      &r.style8,     &r.style9,   &r.style10};
}
std::array<std::vector<int32_t>*, 11> arraysOf(alldata& r) {
    return {&r.car0, &r.car1, &r.car2, &r.car3, &r.car4, &r.car5, &r.car6, &r.car7, &r.car8, &r.car9, &r.raceprogress};
}

// Every field set to a value of its own, written and read back.
TEST(SaveFileTest, AllFieldsSurviveARoundTrip) {
    alldata rec;
    rec.allscore = std::numeric_limits<int32_t>::min();
    rec.activecar = std::numeric_limits<int32_t>::max();
    auto flags = flagsOf(rec);
    for (size_t i = 0; i < flags.size(); ++i) *flags[i] = (i % 3) != 1;  // a mixed pattern, both ends true
    auto arrays = arraysOf(rec);
    for (int i = 0; i < 11; ++i) *arrays[i] = {i, -i * 1000, 65536 + i, std::numeric_limits<int32_t>::max() - i};

    std::vector<uint8_t> bytes = alldataformatter(rec).serialize();
    SaveFileRead r = alldataformatter::deserialize(bytes);
    ASSERT_EQ(r.status, SaveFileRead::Status::Read) << r.reason;
    EXPECT_EQ(r.record->describe(), alldataformatter(rec).describe());

    alldata back;
    back.takeOver(*r.record);
    EXPECT_EQ(back.allscore, rec.allscore);
    EXPECT_EQ(back.activecar, rec.activecar);
    auto backFlags = flagsOf(back);
    for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(*backFlags[i], *flags[i]) << "flag " << i;
    auto backArrays = arraysOf(back);
    for (size_t i = 0; i < arrays.size(); ++i) EXPECT_EQ(*backArrays[i], *arrays[i]) << "array " << i;
}

}  // namespace
}  // namespace mivrel
