// Progress records as a serialiser might write them, beyond the fixtures:
// members in another order or among unknown ones, arrays shared, absent or
// of other lengths, fields missing or of the wrong type.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "progress/alldata.h"
#include "progress/alldataformatter.h"
#include "stream_builder.h"

namespace mivrel {
namespace {

using testing::readFixture;
using testing::Stream;
using BT = nrbf::BinaryType;
using PT = nrbf::PrimitiveType;
using RT = nrbf::RecordType;

// A progress record's stream: the fresh values, members in the order given,
// arrays by reference in the order of the references, then the arrays.
struct RecordStream {
    // The order here is the order in the stream, for the class's member list and the values alike.
    // Tests may insert, erase or reverse entries freely, but an entry named in sameArrayAs must
    // stay after the member it refers to.
    std::vector<Stream::Member> members = testing::recordMembers();
    std::map<std::string, std::optional<std::vector<int32_t>>> arrays;  // nullopt: written as a null
    // Looked up before `arrays`, so contents given there for the same member are ignored. The
    // member referred to must come earlier and not be null, otherwise ids.at() throws in write().
    std::map<std::string, std::string> sameArrayAs;                     // refer to another member's array
    // This changes only the array's own record, not the type declared for the member in the class;
    // a consistent stream needs the entry in `members` changed as well.
    std::set<std::string> asInt64;                                      // written as an Int64 array
    // Primitive members written as another primitive type: the type and the
    // value's little-endian bytes.
    std::map<std::string, std::pair<PT, std::vector<uint8_t>>> retyped;

    std::vector<uint8_t> build() const {
        // The declared types are patched in a copy, so this object stays as the test set it up and
        // can be built again for comparison. write() then finds the bytes for those types in
        // `retyped`.
        RecordStream copy = *this;
        for (auto& m : copy.members)
            if (auto r = retyped.find(m.name); r != retyped.end()) m.prim = r->second.first;
        return copy.write();
    }

private:
    std::vector<uint8_t> write() const {
        Stream s;
        s.header().library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
        s.typedClass(1, "alldataformatter", members, 2);
        // Arrays wait here until the class's values are complete, because the members only hold
        // references to records that come later in the stream.
        std::vector<std::pair<int32_t, std::vector<int32_t>>> pending;
        std::map<std::string, int32_t> ids;
        // Ids 1 and 2 belong to the class and the library. Inline strings draw from the same
        // counter, so an extra string placed before the arrays moves their ids up by one.
        int32_t next = 3;
        for (const auto& m : members) {
            if (auto r = retyped.find(m.name); r != retyped.end()) {
                // The bytes go out as given, with no check against the declared type. A wrong
                // count would shift everything after it.
                for (uint8_t byte : r->second.second) s.u8(byte);
                continue;
            }
            // The fresh values: a score of 1000, both sound switches on, every other number or
            // flag zero. A primitive that is not an Int32 is written as one byte, so wider types
            // have to come through `retyped`.
            if (m.type == BT::Primitive && m.prim == PT::Int32) s.i32(m.name == "allscore" ? 1000 : 0);
            else if (m.type == BT::Primitive) s.u8(m.name == "backsound" || m.name == "gamesound");
            else if (m.type == BT::String) s.string(next++, "extra");
            else if (m.type == BT::Object) s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Int32)).i32(7);
            else if (auto same = sameArrayAs.find(m.name); same != sameArrayAs.end()) s.ref(ids.at(same->second));
            else {
                std::vector<int32_t> v =
                    m.name == "car0" ? std::vector<int32_t>{1, 1, 0, 0} : std::vector<int32_t>(4, 0);
                if (auto it = arrays.find(m.name); it != arrays.end()) {
                    if (!it->second) {
                        // A null takes no id and leaves nothing pending, so the next array gets
                        // the number this one would have had.
                        s.null();
                        continue;
                    }
                    v = *it->second;
                }
                ids[m.name] = next;
                pending.emplace_back(next, v);
                s.ref(next++);
            }
        }
        for (auto& [id, v] : pending) {
            bool wide = false;
            // `ids` holds only members that own an array. A member that shares another's is not
            // found here, so asInt64 must name the owner.
            for (auto& [name, known] : ids)
                if (known == id && asInt64.count(name)) wide = true;
            if (!wide) {
                s.int32s(id, v);
                continue;
            }
            s.rec(RT::ArraySinglePrimitive).i32(id).i32(static_cast<int32_t>(v.size())).u8(uint8_t(PT::Int64));
            for (int32_t x : v) s.i64(x);
        }
        s.end();
        return s.bytes;
    }
};

std::string freshText() { return testing::readText(testing::testData("savefiles/fresh.expected.txt")); }

TEST(RecordStreamTest, MembersAreFoundByNameInAnyOrderAmongUnknownOnes) {
    RecordStream reversed;
    std::reverse(reversed.members.begin(), reversed.members.end());
    RecordStream extras;
    extras.members.insert(extras.members.begin() + 3, Stream::int32("version"));
    // Position 20 counts the "version" member inserted just before. The string takes id 3, so the
    // arrays start at 4 and the reader cannot rely on fixed ids.
    extras.members.insert(extras.members.begin() + 20, Stream::string("note"));
    extras.members.push_back(Stream::object("boxed"));
    for (const RecordStream* rs : {&reversed, &extras}) {
        SaveFileRead r = alldataformatter::deserialize(rs->build());
        ASSERT_EQ(r.status, SaveFileRead::Status::Read) << r.reason;
        EXPECT_EQ(r.record->describe(), freshText());
    }
}

TEST(RecordStreamTest, AnArrayNamedTwiceIsOneArrayReadButTwoInTheRecord) {
    RecordStream rs;
    rs.arrays["car1"] = std::vector<int32_t>{1, 5, 6, 7};
    // With the members in their usual order car0 gets id 3 and car1 id 4; car2 then refers to 4
    // again, and car3 continues with 5.
    rs.sameArrayAs["car2"] = "car1";
    SaveFileRead r = alldataformatter::deserialize(rs.build());
    ASSERT_EQ(r.status, SaveFileRead::Status::Read) << r.reason;
    EXPECT_EQ(r.record->car1.get(), r.record->car2.get());
    // Written again, it is one array referenced twice, as the serialiser does.
    EXPECT_EQ(r.record->serialize(), rs.build());

    alldata rec;
    rec.takeOver(*r.record);
    EXPECT_EQ(rec.car2, (std::vector<int32_t>{1, 5, 6, 7}));
    rec.car1[1] = 9;  // buying a colour for car 1 must not repaint car 2
    EXPECT_EQ(rec.car2[1], 5);
}

TEST(RecordStreamTest, AbsentArraysAndOtherLengthsComeOutAsFourNumbers) {
    RecordStream rs;
    rs.arrays["car0"] = std::nullopt;
    rs.arrays["car3"] = std::vector<int32_t>{};
    rs.arrays["car5"] = std::vector<int32_t>{1, 2, 3, 4, 5, 6};
    rs.arrays["raceprogress"] = std::vector<int32_t>{6, 2};
    SaveFileRead r = alldataformatter::deserialize(rs.build());
    ASSERT_EQ(r.status, SaveFileRead::Status::Read) << r.reason;
    // As read...
    std::string text = r.record->describe();
    // The newlines on both sides make the whole line match, so that "car3=" cannot be satisfied by
    // a line that goes on with numbers.
    EXPECT_NE(text.find("\ncar0=null\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncar3=\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\ncar5=1,2,3,4,5,6\n"), std::string::npos) << text;
    // ...and as the record keeps them.
    alldata rec;
    rec.takeOver(*r.record);
    EXPECT_EQ(rec.car0, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(rec.car3, (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_EQ(rec.car5, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{6, 2, 0, 0}));

    SaveFileRead shortArray = alldataformatter::deserialize(readFixture("shortarray.zorv"));
    ASSERT_EQ(shortArray.status, SaveFileRead::Status::Read);
    // The same record is taken over a second time: car3 changes from four zeros to the fixture's
    // two numbers padded with zeros, and raceprogress loses its earlier 6 and 2.
    rec.takeOver(*shortArray.record);
    EXPECT_EQ(rec.car3, (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{1, 2, 3, 4}));
}

// `n` little-endian bytes of `v`.
std::vector<uint8_t> le(uint64_t v, int n) {
    std::vector<uint8_t> out;
    // For -700 as 16 bits, 0xFD44, this gives 0x44 and then 0xFD. `n` may be at most 8, since a
    // shift by 64 or more is undefined.
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return out;
}

TEST(RecordStreamTest, FieldsAreReadAsTheSerialiserFillsThemIn) {
    // What the record's text says for the field, or "" when the stream is
    // refused.
    struct Case {
        const char* what;
        RecordStream stream;
        std::string wantLine;
    };
    auto missing = [](const char* name) {
        RecordStream rs;
        // Erasing the entry removes both the declaration and the value, as write() takes both from
        // this list.
        std::erase_if(rs.members, [&](const Stream::Member& m) { return m.name == name; });
        return rs;
    };
    auto retyped = [](const char* name, PT type, std::vector<uint8_t> value) {
        RecordStream rs;
        rs.retyped[name] = {type, std::move(value)};
        return rs;
    };
    RecordStream boolScore;
    // The score is the first member. It is declared as a Boolean and so written as a single zero
    // byte.
    boolScore.members[0] = Stream::boolean("allscore");
    RecordStream longArray;
    // Two numbers and 41 flags come before the arrays, so car0 is at 43 and car2 at 45. The
    // declaration and the array record both become Int64, leaving the element type as the only
    // reason to refuse.
    longArray.members[45] = {"car2", BT::PrimitiveArray, PT::Int64};
    longArray.asInt64.insert("car2");
    double thousand = 1000.0;
    uint64_t thousandBits;
    // Copies the bit pattern; passing the double to le() directly would convert it to the integer
    // 1000 and write the wrong bytes.
    std::memcpy(&thousandBits, &thousand, 8);

    // The limits are tried from both sides: 2147483647 and -2147483648 are taken, 2147483648 and
    // -2147483649 refused. The double is a whole number well within range, so it is its type that
    // gets it refused.
    const Case cases[] = {
        // A member the stream lacks keeps its zero, not the record's starting value.
        {"no allscore", missing("allscore"), "allscore=0"},
        {"no gamesound", missing("gamesound"), "gamesound=false"},
        {"no car0", missing("car0"), "car0=null"},
        // Integers of another width are taken when the value fits an Int32.
        {"Int64 score", retyped("allscore", PT::Int64, le(1000, 8)), "allscore=1000"},
        {"Int64 lowest", retyped("allscore", PT::Int64, le(uint64_t(int64_t(INT32_MIN)), 8)), "allscore=-2147483648"},
        {"Int16 negative", retyped("allscore", PT::Int16, le(uint16_t(-700), 2)), "allscore=-700"},
        {"SByte", retyped("activecar", PT::SByte, le(uint8_t(-3), 1)), "activecar=-3"},
        {"Byte", retyped("allscore", PT::Byte, le(200, 1)), "allscore=200"},
        {"UInt32", retyped("allscore", PT::UInt32, le(2147483647u, 4)), "allscore=2147483647"},
        {"UInt64", retyped("activecar", PT::UInt64, le(9, 8)), "activecar=9"},
        // ...and refused when it does not, or when it is not an integer.
        {"Int64 too large", retyped("allscore", PT::Int64, le(uint64_t(1) << 31, 8)), ""},
        {"Int64 too small", retyped("allscore", PT::Int64, le(uint64_t(int64_t(INT32_MIN) - 1), 8)), ""},
        {"UInt32 too large", retyped("allscore", PT::UInt32, le(2147483648u, 4)), ""},
        {"Double score", retyped("allscore", PT::Double, le(thousandBits, 8)), ""},
        {"Boolean score", boolScore, ""},
        {"Int32 for a Boolean", retyped("backsound", PT::Int32, le(1, 4)), ""},
        {"Int64 array", longArray, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFileRead r = alldataformatter::deserialize(c.stream.build());
        if (c.wantLine.empty()) {
            EXPECT_EQ(r.status, SaveFileRead::Status::Unreadable);
            EXPECT_FALSE(r.reason.empty());
            // A refused stream has no field line to compare, so the checks on the record are
            // skipped.
            continue;
        }
        ASSERT_EQ(r.status, SaveFileRead::Status::Read) << r.reason;
        std::string text = r.record->describe();
        // The newline put in front lets the text's first line match too. The one after the value
        // keeps "activecar=9" from matching a longer number such as 90.
        EXPECT_NE(("\n" + text).find("\n" + c.wantLine + "\n"), std::string::npos) << text;
    }
}

TEST(RecordStreamTest, TheRootsClassDecidesNotTheLibrary) {
    Stream s;
    // The class declares no members at all, so nothing can be filled in and the result must equal
    // a default-constructed record.
    s.header().library(2, "Another, Version=9.9").typedClass(1, "alldataformatter", {}, 2).end();
    // Right class from another library: read, every field at its zero.
    SaveFileRead none = alldataformatter::deserialize(s.bytes);
    ASSERT_EQ(none.status, SaveFileRead::Status::Read);
    EXPECT_EQ(none.record->describe(), alldataformatter().describe());
    Stream str;
    // The root is a string whose text happens to be the class name; it must be judged by its type,
    // not by its contents.
    str.header().string(1, "alldataformatter").end();
    SaveFileRead r = alldataformatter::deserialize(str.bytes);
    EXPECT_EQ(r.status, SaveFileRead::Status::OtherClass);
    EXPECT_EQ(r.className, "System.String");
}

}  // namespace
}  // namespace mivrel
