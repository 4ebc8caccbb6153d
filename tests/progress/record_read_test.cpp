// Progress records as a serialiser might write them, beyond the fixtures:
// members in another order or among unknown ones, arrays shared, absent or
// of other lengths, fields missing or of the wrong type.
#include <gtest/gtest.h>

#include <algorithm>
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
    std::vector<Stream::Member> members = testing::recordMembers();
    std::map<std::string, std::optional<std::vector<int32_t>>> arrays;  // nullopt: written as a null
    std::map<std::string, std::string> sameArrayAs;                     // refer to another member's array
    std::set<std::string> asInt64;                                      // written as an Int64 array

    std::vector<uint8_t> build() const {
        Stream s;
        s.header().library(2, "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
        s.typedClass(1, "alldataformatter", members, 2);
        std::vector<std::pair<int32_t, std::vector<int32_t>>> pending;
        std::map<std::string, int32_t> ids;
        int32_t next = 3;
        for (const auto& m : members) {
            if (m.type == BT::Primitive && m.prim == PT::Int32) s.i32(m.name == "allscore" ? 1000 : 0);
            else if (m.type == BT::Primitive) s.u8(m.name == "backsound" || m.name == "gamesound");
            else if (m.type == BT::String) s.string(next++, "extra");
            else if (m.type == BT::Object) s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Int32)).i32(7);
            else if (auto same = sameArrayAs.find(m.name); same != sameArrayAs.end()) s.ref(ids.at(same->second));
            else {
                std::vector<int32_t> v = m.name == "car0" ? std::vector<int32_t>{1, 1, 0, 0} : std::vector<int32_t>(4, 0);
                if (auto it = arrays.find(m.name); it != arrays.end()) {
                    if (!it->second) {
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
    rec.takeOver(*shortArray.record);
    EXPECT_EQ(rec.car3, (std::vector<int32_t>{1, 2, 0, 0}));
    EXPECT_EQ(rec.raceprogress, (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(RecordStreamTest, MissingOrMistypedFieldsMakeTheFileUnreadable) {
    RecordStream missing;
    missing.members.erase(missing.members.begin() + 10);
    RecordStream boolScore;
    boolScore.members[0] = Stream::boolean("allscore");
    RecordStream longArray;
    longArray.members[45] = {"car2", BT::PrimitiveArray, PT::Int64};
    longArray.asInt64.insert("car2");
    for (const RecordStream* rs : {&missing, &boolScore, &longArray}) {
        SaveFileRead r = alldataformatter::deserialize(rs->build());
        EXPECT_EQ(r.status, SaveFileRead::Status::Unreadable);
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST(RecordStreamTest, TheRootsClassDecidesNotTheLibrary) {
    Stream s;
    s.header().library(2, "Another, Version=9.9").typedClass(1, "alldataformatter", {}, 2).end();
    // Right class from another library, but no fields: unreadable, not another class.
    EXPECT_EQ(alldataformatter::deserialize(s.bytes).status, SaveFileRead::Status::Unreadable);
    Stream str;
    str.header().string(1, "alldataformatter").end();
    SaveFileRead r = alldataformatter::deserialize(str.bytes);
    EXPECT_EQ(r.status, SaveFileRead::Status::OtherClass);
    EXPECT_EQ(r.className, "System.String");
}

}  // namespace
}  // namespace mivrel
