// The record's own layout: a record of the game's shape is written as a
// stored stream with its values patched in, and a stream of exactly that
// layout is read at the values' places. Both must give what the general
// writer and parser give, byte for byte and field for field; anything else
// must reach the general parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/nrbf.h"
#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "progress/saved_fields.h"
#include "progress/score.h"
#include "stream_builder.h"
#include "test_support.h"

namespace mivrel {
namespace {

using testing::readFixture;
using testing::testData;

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Everything a read gives, as one text: the status and the record's fields,
// the other class or the reason.
std::string outcome(const SaveFileRead& r) {
    switch (r.status) {
        case SaveFileRead::Status::Read: return "read\n" + r.record->describe();
        case SaveFileRead::Status::OtherClass: return "other class " + r.className;
        case SaveFileRead::Status::Unreadable: return "unreadable: " + r.reason;
    }
    return "?";
}

// Both readers on the same bytes.
void expectReadersAgree(const std::vector<uint8_t>& bytes, const std::string& what) {
    EXPECT_EQ(outcome(alldataformatter::deserialize(bytes)),
              outcome(alldataformatter::deserializeByGeneralParser(bytes)))
        << what;
}

alldataformatter::Array four(int32_t a, int32_t b, int32_t c, int32_t d) {
    return std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{a, b, c, d});
}

// A record whose every number (the two fields, then the arrays' elements in
// order) is number(n) for the n-th number, and whose k-th flag is flag(k).
alldataformatter everyField(const std::function<int32_t(int)>& number, const std::function<bool(int)>& flag) {
    alldataformatter f;
    int n = 0, k = 0;
#define MIVREL_INT(name, start) f.name = number(n++);
#define MIVREL_BOOL(name, start) f.name = flag(k++);
#define MIVREL_ARRAY(name, start)                                                              \
    {                                                                                          \
        int first = n;                                                                         \
        n += 4;                                                                                \
        f.name = four(number(first), number(first + 1), number(first + 2), number(first + 3)); \
    }
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    return f;
}

// A snapshot of `r` that owns copies of its arrays, so that it outlives it.
alldataformatter ownedSnapshot(const alldata& r) {
    alldataformatter f(r);
#define MIVREL_ARRAY(name, start) f.name = std::make_shared<const std::vector<int32_t>>(*f.name);
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_ARRAY
    return f;
}

struct RecordCase {
    const char* what;
    alldataformatter record;
    bool ownShape;  // written and read by the fast path
};

std::vector<RecordCase> recordCases() {
    std::vector<RecordCase> cases;
    // Every field zero, the arrays four zeros.
    cases.push_back({"zero", everyField([](int) { return 0; }, [](int) { return false; }), true});
    alldata fresh;
    cases.push_back({"a new record", ownedSnapshot(fresh), true});

    alldata played;
    played.allscore = 48250;
    played.activecar = 4;
    played.backsound = false;
    played.whitecolor = played.redcolor = played.tire5 = played.style10 = true;
    played.car2 = {1, 2, 4, 3};
    played.car4 = {1, 8, 18, 10};
    played.raceprogress = {6, 3, 0, 1};
    cases.push_back({"mid-game", ownedSnapshot(played), true});

    alldata broke, rich;
    addScore(broke.allscore, std::numeric_limits<int64_t>::min());  // fined past the lowest score
    addScore(rich.allscore, std::numeric_limits<int64_t>::max());
    broke.activecar = -1;
    cases.push_back({"score saturated low", ownedSnapshot(broke), true});
    cases.push_back({"score saturated high", ownedSnapshot(rich), true});

    cases.push_back({"every field set, extremes",
                     everyField([](int i) { return i % 2 ? kMin + i : kMax - i; }, [](int) { return true; }), true});
    cases.push_back({"every field a value of its own",
                     everyField([](int i) { return -1000 * i - 7; }, [](int i) { return i % 3 != 1; }), true});

    // Records of another shape: the general writer's bytes, read back by
    // the general parser.
    alldataformatter shared = ownedSnapshot(played);
    shared.car7 = shared.car4;
    cases.push_back({"two fields share an array", shared, false});
    alldataformatter absent = ownedSnapshot(played);
    absent.car3 = nullptr;
    cases.push_back({"an array absent", absent, false});
    alldataformatter shortOne = ownedSnapshot(played);
    shortOne.raceprogress = std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{6, 3});
    cases.push_back({"a short array", shortOne, false});
    alldataformatter longOne = ownedSnapshot(played);
    longOne.car0 = std::make_shared<const std::vector<int32_t>>(std::vector<int32_t>{1, 1, 0, 0, 9});
    cases.push_back({"a long array", longOne, false});
    return cases;
}

TEST(RecordLayoutTest, TheFastWriterGivesTheGeneralWritersBytes) {
    for (const RecordCase& c : recordCases()) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> general = c.record.serializeByGeneralWriter();
        const std::vector<uint8_t> bytes = c.record.serialize();
        EXPECT_EQ(bytes, general);
        // Read back: the fast reader takes exactly the game's own shape, and
        // both readers give the record that was written.
        std::optional<alldataformatter> own = alldataformatter::readOwnLayout(bytes.data(), bytes.size());
        EXPECT_EQ(own.has_value(), c.ownShape);
        if (own) {
            EXPECT_EQ(own->describe(), c.record.describe());
        }
        SaveFileRead back = alldataformatter::deserialize(bytes);
        ASSERT_EQ(back.status, SaveFileRead::Status::Read) << back.reason;
        EXPECT_EQ(back.record->describe(), c.record.describe());
        expectReadersAgree(bytes, c.what);
    }
}

TEST(RecordLayoutTest, ARecordReadByTheFastReaderOwnsItsArrays) {
    const std::vector<uint8_t> bytes = readFixture("played.zorv");
    std::optional<alldataformatter> r = alldataformatter::readOwnLayout(bytes.data(), bytes.size());
    ASSERT_TRUE(r);
    const std::vector<int32_t>* arrays[] = {r->car0.get(), r->car1.get(), r->car2.get(),        r->car3.get(),
                                            r->car4.get(), r->car5.get(), r->car6.get(),        r->car7.get(),
                                            r->car8.get(), r->car9.get(), r->raceprogress.get()};
    for (size_t i = 0; i < std::size(arrays); ++i) {
        ASSERT_NE(arrays[i], nullptr) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_NE(arrays[i], arrays[j]) << i << " and " << j;
    }
    // The record taken over from it keeps its numbers after the bytes are gone.
    alldata rec;
    {
        std::vector<uint8_t> copy = bytes;
        SaveFileRead read = alldataformatter::deserialize(copy);
        ASSERT_EQ(read.status, SaveFileRead::Status::Read);
        rec.takeOver(*read.record);
    }
    EXPECT_EQ(rec.car4, (std::vector<int32_t>{1, 8, 18, 10}));
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{6, 3, 0, 1}));
}

TEST(RecordLayoutTest, BothReadersAgreeOnEverySaveFileFixture) {
    // The fixtures of the game's own shape take the fast path; the others
    // (other lengths, members missing or of another width, another class,
    // damaged) are the general parser's.
    const std::vector<std::string> ownShape = {"fresh.zorv", "played.zorv", "negative.zorv"};
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(testData("savefiles"))) {
        if (entry.path().extension() != ".zorv") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++seen;
        const std::vector<uint8_t> bytes = readFixture(name);
        const bool own = alldataformatter::readOwnLayout(bytes.data(), bytes.size()).has_value();
        EXPECT_EQ(own, std::find(ownShape.begin(), ownShape.end(), name) != ownShape.end());
        expectReadersAgree(bytes, name);
    }
    EXPECT_GE(seen, 10);  // the folder was found and read
}

TEST(RecordLayoutTest, AStreamDifferingInOneFixedByteGoesToTheGeneralParser) {
    const std::vector<uint8_t> played = readFixture("played.zorv");
    // The value bytes, found without the layout: those in which two records
    // that differ in every field differ.
    const std::vector<uint8_t> low =
        everyField([](int) { return 0; }, [](int) { return false; }).serializeByGeneralWriter();
    const std::vector<uint8_t> high =
        everyField([](int) { return -1; }, [](int) { return true; }).serializeByGeneralWriter();
    ASSERT_EQ(low.size(), played.size());
    ASSERT_EQ(high.size(), played.size());
    size_t values = 0;
    for (size_t at = 0; at < played.size(); ++at) {
        const bool isValue = low[at] != high[at];
        values += isValue;
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xff)}) {
            std::vector<uint8_t> changed = played;
            changed[at] ^= flip;
            const std::string what = "byte " + std::to_string(at) + " ^ " + std::to_string(flip);
            EXPECT_EQ(alldataformatter::readOwnLayout(changed.data(), changed.size()).has_value(), isValue) << what;
            // Still read, or refused, as the general parser alone does.
            expectReadersAgree(changed, what);
        }
    }
    // 2 numbers, 41 flags, 11 arrays of four numbers.
    EXPECT_EQ(values, 2u * 4 + 41 + 11u * 4 * 4);

    // One byte more or less.
    std::vector<uint8_t> longer = played;
    longer.push_back(0);
    std::vector<uint8_t> shorter(played.begin(), played.end() - 1);
    for (const auto* bytes : {&longer, &shorter}) {
        EXPECT_FALSE(alldataformatter::readOwnLayout(bytes->data(), bytes->size()));
        expectReadersAgree(*bytes, "size " + std::to_string(bytes->size()));
    }
    // A flag byte of neither 0 nor 1 is true for both.
    std::vector<uint8_t> odd = played;
    const size_t firstFlag = [&] {
        for (size_t at = 0; at < low.size(); ++at)
            if (low[at] == 0 && high[at] == 1) return at;
        return size_t(0);
    }();
    odd[firstFlag] = 0x7e;
    ASSERT_TRUE(alldataformatter::readOwnLayout(odd.data(), odd.size()));
    expectReadersAgree(odd, "flag byte 0x7e");
}

TEST(RecordLayoutTest, AShapeWithAnAbsentArrayHasNoFixedLayout) {
    std::vector<int32_t> four(4, 0);
    nrbf::FixedLayout absent("c", "lib",
                             {nrbf::WriteMember::ofInt32("n", 0), nrbf::WriteMember::ofInt32Array("a", nullptr)});
    EXPECT_FALSE(absent.usable());
    nrbf::FixedLayout fine("c", "lib",
                           {nrbf::WriteMember::ofInt32("n", 5), nrbf::WriteMember::ofBoolean("b", true),
                            nrbf::WriteMember::ofInt32Array("a", &four)});
    ASSERT_TRUE(fine.usable());
    // The stored stream is the general writer's with every value zero.
    std::vector<int32_t> zeros(4, 0);
    EXPECT_EQ(fine.stream(),
              nrbf::writeClass("c", "lib",
                               {nrbf::WriteMember::ofInt32("n", 0), nrbf::WriteMember::ofBoolean("b", false),
                                nrbf::WriteMember::ofInt32Array("a", &zeros)}));
    EXPECT_TRUE(fine.matches(fine.stream().data(), fine.stream().size()));
    EXPECT_EQ(fine.valueAt(1), fine.valueAt(0) + 4);
    EXPECT_EQ(fine.arrayLength(2), 4u);
}

}  // namespace
}  // namespace mivrel
