// The MS-NRBF reader on streams the game's own writer never makes but a
// serialiser (or a damaged file) might hold: every record kind, shared and
// cyclic references, and a long list of corruptions, truncations and flips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "platform/storage/nrbf.h"
#include "progress/alldataformatter.h"
#include "stream_builder.h"

namespace mivrel {
namespace {

using testing::readFixture;
using testing::Stream;
using BT = nrbf::BinaryType;
using PT = nrbf::PrimitiveType;
using RT = nrbf::RecordType;

// Builds binary streams record by record with the Stream helper, hands them to nrbf::read and
// checks either the object graph or the error text. Good streams are followed through references
// down to single values; bad ones must fail with a reason that contains a given phrase. The rich
// stream serves three times: read whole, cut at every length and damaged byte by byte. The last
// test also goes through alldataformatter, which turns a stream into a save record. This constant
// is the message expected wherever the bytes run out, including where a count promises more than
// the file holds.
const std::string kTruncated = "End of Stream encountered before parsing was completed.";

// A stream using every record kind the reader knows: a typed root with an
// inline string, a boxed double, two objects of one class (the second
// reusing the first's metadata), a primitive array, an object array with
// null runs, a string array, a rectangular array and a system class.
std::vector<uint8_t> richStream() {
    // Ids tie the parts together: 1 is the root, 2 the library, 3 and 4 the points, 5 to 8 the
    // arrays, 9 the version and 10 to 12 the strings. A new object needs an unused id, as the
    // reader refuses one given twice.
    Stream s;
    s.header().library(2);
    s.typedClass(1, "garage",
                 {Stream::int32("i"),
                  Stream::string("s"),
                  Stream::object("o"),
                  Stream::ofClass("p", "point", 2),
                  Stream::ofClass("q", "point", 2),
                  Stream::int32Array("arr"),
                  {"objs", BT::ObjectArray},
                  {"strs", BT::StringArray},
                  Stream::object("grid"),
                  {"ver", BT::SystemClass, PT::Int32, "System.Version"},
                  Stream::object("nothing")},
                 2);
    // The values follow in the order of the members declared above. A member typed as a primitive
    // is stored as bare bytes, without a record in front, so a value left out or out of order
    // would shift everything after it.
    s.i32(5);
    s.string(10, "hello");
    s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Double)).i64(0x3ff8000000000000);  // 1.5
    // Members p, q, arr, objs, strs and grid all point forward to objects that come later in the
    // stream, so the reader can resolve them only once those have been read.
    s.ref(3).ref(4).ref(5).ref(6).ref(7).ref(8);
    // The system class, written inline, untyped, its members boxed.
    s.untypedClass(9, "System.Version", {"_Major", "_Minor"}, 0);
    s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Int32)).i32(4);
    s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Int32)).i32(2);
    s.null();
    // The objects referenced.
    s.typedClass(3, "point", {Stream::int32("x"), Stream::int32("y")}, 2).i32(1).i32(2);
    // Object 4 stores just its id, the id of object 3 and its values; its name, library and member
    // types come from object 3, which must therefore stand before it.
    s.classWithId(4, 3).i32(3).i32(4);
    s.int32s(5, {7, 8, 9});
    s.rec(RT::ArraySingleObject).i32(6).i32(8);
    // The eight slots are filled by one reference, three nulls, one string, one boxed number and
    // two nulls.
    s.ref(3).rec(RT::ObjectNullMultiple256).u8(3).string(11, "car");
    s.rec(RT::MemberPrimitiveTyped).u8(uint8_t(PT::Int32)).i32(-1);
    s.rec(RT::ObjectNullMultiple).i32(2);
    s.rec(RT::ArraySingleString).i32(7).i32(3);
    // The reference to 10 shares the root's own string instead of storing it again.
    s.string(12, "a").ref(10).null();
    // Kind 2 is a rectangular array, followed by its rank of 2 and the lengths 2 and 3, so six
    // numbers must follow.
    s.rec(RT::BinaryArray).i32(8).u8(2).i32(2).i32(2).i32(3).u8(uint8_t(BT::Primitive)).u8(uint8_t(PT::Int32));
    for (int v = 0; v < 6; ++v) s.i32(v * 10);
    s.end();
    return s.bytes;
}

const nrbf::Node* memberNode(const nrbf::ClassNode& c, const char* name) {
    // A missing member, a primitive and a null all give nullptr, so a caller may follow the result
    // only where the stream is known to hold an object.
    const nrbf::Value* v = c.member(name);
    return v && v->kind == nrbf::Value::Kind::Node ? v->node : nullptr;
}

TEST(NrbfReaderTest, ReadsEveryRecordKind) {
    nrbf::ReadResult r = nrbf::read(richStream());
    ASSERT_TRUE(r.ok()) << r.error;
    const nrbf::ClassNode* root = r.document->rootClass();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "garage");
    EXPECT_EQ(root->libraryName, "Game, Version=1.0.0.0");
    EXPECT_EQ(root->member("i")->primitive.asInt32(), 5);
    EXPECT_EQ(memberNode(*root, "s")->asString()->text, "hello");
    EXPECT_EQ(root->member("o")->primitive.type, PT::Double);
    EXPECT_EQ(std::get<double>(root->member("o")->primitive.value), 1.5);

    const nrbf::ClassNode* p = memberNode(*root, "p")->asClass();
    const nrbf::ClassNode* q = memberNode(*root, "q")->asClass();
    ASSERT_TRUE(p && q);
    // The name and library are checked on q because its record holds neither: they have to come
    // from p's metadata.
    EXPECT_EQ(q->name, "point");
    EXPECT_EQ(q->libraryName, p->libraryName);
    EXPECT_EQ(q->member("x")->primitive.asInt32(), 3);
    EXPECT_EQ(q->member("y")->primitive.asInt32(), 4);

    EXPECT_EQ(memberNode(*root, "arr")->asArray()->int32Elements(), (std::vector<int32_t>{7, 8, 9}));

    const nrbf::ArrayNode* objs = memberNode(*root, "objs")->asArray();
    ASSERT_EQ(objs->length, 8u);
    EXPECT_EQ(objs->at(0).node, p);  // the same object as member p
    // Slots 1 to 3 come from the short null run, 6 and 7 from the long one. The values checked
    // between them show that each run moved on by the right number of slots.
    for (uint32_t i : {1u, 2u, 3u, 6u, 7u}) EXPECT_TRUE(objs->at(i).isNull()) << i;
    EXPECT_EQ(objs->at(4).node->asString()->text, "car");
    EXPECT_EQ(objs->at(5).primitive.asInt32(), -1);

    const nrbf::ArrayNode* strs = memberNode(*root, "strs")->asArray();
    EXPECT_EQ(strs->at(0).node->asString()->text, "a");
    // Comparing pointers shows that a reference leads to the same node and not to an equal copy.
    EXPECT_EQ(strs->at(1).node, memberNode(*root, "s"));
    EXPECT_TRUE(strs->at(2).isNull());

    const nrbf::ArrayNode* grid = memberNode(*root, "grid")->asArray();
    EXPECT_EQ(grid->lengths, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(grid->typeName(), "System.Int32[,]");
    // The index is flat, row by row: row 1, column 2 is 1 * 3 + 2 = 5, the last number written,
    // 50.
    EXPECT_EQ(grid->primitiveAt(5).asInt32(), 50);
    EXPECT_FALSE(grid->int32Elements());  // not one-dimensional

    const nrbf::ClassNode* ver = memberNode(*root, "ver")->asClass();
    EXPECT_TRUE(ver->systemClass);
    EXPECT_EQ(ver->member("_Major")->primitive.asInt32(), 4);
    EXPECT_TRUE(root->member("nothing")->isNull());
}

TEST(NrbfReaderTest, ObjectsMayReferToEachOther) {
    Stream s;
    s.header().library(2);
    s.typedClass(1, "node", {Stream::ofClass("next", "node", 2)}, 2).ref(3);
    // The second node points back at the first, so the links form a ring. Resolving references by
    // following them to the end would not finish here.
    s.classWithId(3, 1).ref(1);
    s.end();
    nrbf::ReadResult r = nrbf::read(s.bytes);
    ASSERT_TRUE(r.ok()) << r.error;
    const nrbf::ClassNode* a = r.document->rootClass();
    const nrbf::Node* b = memberNode(*a, "next");
    EXPECT_EQ(memberNode(*b->asClass(), "next"), a);
}

// Arrays of every primitive type, one element each, and what they read as.
TEST(NrbfReaderTest, ReadsPrimitiveArraysOfEveryType) {
    struct Case {
        PT type;
        std::vector<uint8_t> element;
        // Comparing variants also compares which alternative is held, so this fixes the type each
        // value is widened to: Byte to uint64_t, Int16 to int64_t, Single to double.
        std::variant<bool, int64_t, uint64_t, double, std::string> want;
    };
    // The element bytes are little-endian: {0x00, 0x80} is 0x8000, or -32768 as Int16, and {0, 0,
    // 0x20, 0x40} is 0x40200000, or 2.5 as Single. Decimal is text with its length in front.
    // DateTime keeps all 64 bits, the two kind bits at the top included.
    const Case cases[] = {
        {PT::Boolean, {1}, true},
        {PT::Byte, {0xfe}, uint64_t{254}},
        {PT::Char, {0xc3, 0xa9}, std::string("\xc3\xa9")},
        {PT::Decimal, {3, '1', '.', '5'}, std::string("1.5")},
        {PT::Double, {0, 0, 0, 0, 0, 0, 0xf8, 0xbf}, -1.5},
        {PT::Int16, {0x00, 0x80}, int64_t{-32768}},
        {PT::Int32, {0xff, 0xff, 0xff, 0xff}, int64_t{-1}},
        {PT::Int64, {1, 0, 0, 0, 0, 0, 0, 0x80}, int64_t(0x8000000000000001ull)},
        {PT::SByte, {0x80}, int64_t{-128}},
        {PT::Single, {0, 0, 0x20, 0x40}, 2.5},
        {PT::TimeSpan, {10, 0, 0, 0, 0, 0, 0, 0}, int64_t{10}},
        {PT::DateTime, {1, 0, 0, 0, 0, 0, 0, 0x40}, int64_t(0x4000000000000001ll)},
        {PT::UInt16, {0xff, 0xff}, uint64_t{65535}},
        {PT::UInt32, {0xff, 0xff, 0xff, 0xff}, uint64_t{4294967295u}},
        {PT::UInt64, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, ~uint64_t{0}},
    };
    for (const Case& c : cases) {
        Stream s;
        s.header().rec(RT::ArraySinglePrimitive).i32(1).i32(2).u8(uint8_t(c.type));
        // The element is written twice and the second one is checked below, so a type read with
        // the wrong width shows up as a shifted value.
        for (int k = 0; k < 2; ++k) s.bytes.insert(s.bytes.end(), c.element.begin(), c.element.end());
        s.end();
        nrbf::ReadResult r = nrbf::read(s.bytes);
        ASSERT_TRUE(r.ok()) << nrbf::primitiveTypeName(c.type) << ": " << r.error;
        const nrbf::ArrayNode* a = r.document->root.node->asArray();
        ASSERT_EQ(a->length, 2u);
        EXPECT_EQ(a->primitiveAt(1).value, c.want) << nrbf::primitiveTypeName(c.type);
        EXPECT_EQ(a->typeName(), std::string("System.") + nrbf::primitiveTypeName(c.type) + "[]");
    }
}

// ---------------------------------------------------------- corruptions

struct Corruption {
    const char* what;
    std::vector<uint8_t> bytes;
    // A part of the expected message, so the rest of its wording may change. The pointer is not
    // owned: it has to refer to a literal or to kTruncated, which live as long as the program.
    const char* reasonHas;
};

std::vector<Corruption> corruptions() {
    std::vector<Corruption> out;
    // The bytes are copied, so the streams may be temporaries built in the call.
    auto add = [&](const char* what, const Stream& s, const char* reason) { out.push_back({what, s.bytes, reason}); };
    Stream s;

    add("not a stream", Stream().raw({'P', 'K', 3, 4}), "header");
    add("version 2.0", Stream().rec(RT::SerializedStreamHeader).i32(1).i32(-1).i32(2).i32(0).end(), "version");
    add("unknown record", Stream().header().u8(0x20).end(), "record type");
    add("remoting call", Stream().header().u8(21).end(), "remoting");
    // All objects are whole here, but without the end record the stream still counts as cut short.
    add("no end", Stream().header().int32s(1, {1}), kTruncated.c_str());
    add("root missing", Stream().header(5).int32s(1, {1}).end(), "root");
    add("duplicate ids", Stream().header().int32s(1, {1}).int32s(1, {2}).end(), "twice");
    add("duplicate libraries", Stream().header().library(2).library(2).int32s(1, {}).end(), "twice");
    add("id 0", Stream().header(0).int32s(0, {}).end(), "id 0");
    add("dangling reference",
        Stream().header().library(2).typedClass(1, "c", {Stream::int32Array("a")}, 2).ref(9).end(), "missing");
    add("unknown library", Stream().header().typedClass(1, "c", {}, 7).end(), "library");
    add("unknown metadata", Stream().header().classWithId(1, 3).end(), "class");
    // Id 3 does exist, but an array has no class metadata to reuse, so finding the id is not
    // enough.
    add("metadata of an array", Stream().header(4).int32s(3, {}).classWithId(4, 3).end(), "class");
    // The count is plausible as a number but no names follow, so the reader must run out of bytes
    // rather than trust the count. The huge array below tests the same for elements.
    add("huge member count", Stream().header().rec(RT::ClassWithMembersAndTypes).i32(1).str("c").i32(0x7fffffff).end(),
        kTruncated.c_str());
    add("negative member count", Stream().header().rec(RT::ClassWithMembersAndTypes).i32(1).str("c").i32(-1).end(),
        "negative");
    add("huge array", Stream().header().rec(RT::ArraySinglePrimitive).i32(1).i32(0x7fffffff).u8(8).end(),
        kTruncated.c_str());
    add("negative array", Stream().header().rec(RT::ArraySinglePrimitive).i32(1).i32(-4).u8(8).end(), "negative");
    add("string array element type",
        Stream().header().rec(RT::ArraySinglePrimitive).i32(1).i32(1).u8(uint8_t(PT::String)).end(), "String");
    add("primitive type 4", Stream().header().rec(RT::ArraySinglePrimitive).i32(1).i32(1).u8(4).i32(0).end(),
        "primitive type");
    // Member types run from 0 to 7, so 9 is outside the range.
    add("member type 9",
        Stream()
            .header()
            .library(2)
            .rec(RT::ClassWithMembersAndTypes)
            .i32(1)
            .str("c")
            .i32(1)
            .str("a")
            .u8(9)
            .i32(2)
            .end(),
        "member type");
    // A length is stored in groups of seven bits. Four groups make 28 bits, which leaves three for
    // the fifth byte of a 31-bit length, yet 0x7f sets all seven.
    add("string length of six bytes",
        Stream().header().rec(RT::BinaryObjectString).i32(1).raw({0xff, 0xff, 0xff, 0xff, 0x7f}).end(),
        "string length");
    // The two bytes give 0 + (1 << 7) = 128, and none of those 128 bytes follow.
    add("string longer than the file", Stream().header().rec(RT::BinaryObjectString).i32(1).raw({0x80, 0x01}).end(),
        kTruncated.c_str());
    add("null run past the members",
        Stream().header().untypedClass(1, "c", {"a", "b"}, 0).rec(RT::ObjectNullMultiple256).u8(3).end(), "nulls");
    // A run of zero fills no member, so it cannot stand for the value that is due.
    add("null run of zero", Stream().header().untypedClass(1, "c", {"a"}, 0).rec(RT::ObjectNullMultiple).i32(0).end(),
        "nulls");
    // The run would cover s and i, but i is a bare number in the stream and has no record that
    // could be null.
    add("null run over a primitive member",
        Stream()
            .header()
            .library(2)
            .typedClass(1, "c", {Stream::string("s"), Stream::int32("i")}, 2)
            .rec(RT::ObjectNullMultiple256)
            .u8(2)
            .end(),
        "primitive member");
    add("null at the top", Stream().header().null().int32s(1, {}).end(), "null");
    add("end record as a value", Stream().header().untypedClass(1, "c", {"a"}, 0).end().end(), "value");
    add("rank 0", Stream().header().rec(RT::BinaryArray).i32(1).u8(0).i32(0).u8(0).u8(8).end(), "rank");
    // The product of the lengths is about 4.6e18, which 32-bit arithmetic would wrap to a small
    // number; the size has to be worked out in a wider type before it is judged.
    add("array of 2^62 elements",
        Stream().header().rec(RT::BinaryArray).i32(1).u8(2).i32(2).i32(0x7fffffff).i32(0x7fffffff).u8(0).u8(8).end(),
        "too large");
    // Type 3 is Char, stored as UTF-8, and 0xff cannot start a UTF-8 character.
    add("bad character", Stream().header().rec(RT::ArraySinglePrimitive).i32(1).i32(1).u8(3).u8(0xff).end(),
        "character");

    // Objects inside objects inside objects...
    Stream deep;
    deep.header();
    // Each array has one element, which is the next array, so nesting grows by one level with
    // every nine bytes. The stream also lacks its end record, so the depth limit has to act before
    // the end is reached.
    for (int i = 0; i < 200; ++i) deep.rec(RT::ArraySingleObject).i32(i + 1).i32(1);
    deep.null();
    add("nested 200 deep", deep, "deeply");

    // A class of 20000 members, then objects reusing it whose members are
    // all one run of nulls: each costs 14 bytes but would hold 20000 slots.
    Stream wide;
    wide.header();
    std::vector<std::string> names;
    for (int i = 0; i < 20000; ++i) names.push_back("m" + std::to_string(i));
    wide.untypedClass(1, "wide", names, 0).rec(RT::ObjectNullMultiple).i32(20000);
    // Together these objects would need two million slots, from a file of about 129 KB.
    for (int i = 0; i < 100; ++i) wide.classWithId(2 + i, 1).rec(RT::ObjectNullMultiple).i32(20000);
    wide.end();
    add("metadata reused past the file's size", wide, "size");

    // One class of long names, then objects reusing it: each reuse is ten
    // bytes of the file but would copy its 100 KB of names.
    Stream longNames;
    longNames.header().untypedClass(1, std::string(50000, 'c'), {std::string(50000, 'm')}, 0).null();
    // Copying the names for each object would take about 200 MB, from a file of about 120 KB.
    for (int i = 0; i < 2000; ++i) longNames.classWithId(2 + i, 1).null();
    longNames.end();
    add("long names reused past the file's size", longNames, "size");
    return out;
}

TEST(NrbfReaderTest, RefusesCorruptStreamsWithAReason) {
    for (const Corruption& c : corruptions()) {
        nrbf::ReadResult r = nrbf::read(c.bytes);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_NE(r.error.find(c.reasonHas), std::string::npos) << c.what << ": " << r.error;
    }
}

// Every cut of a whole stream is a truncated stream, whatever it cuts.
TEST(NrbfReaderTest, EveryTruncationIsReportedAsSuch) {
    const std::pair<const char*, std::vector<uint8_t>> streams[] = {
        {"played", readFixture("played.zorv")},
        {"otherclass", readFixture("otherclass.zorv")},
        {"rich", richStream()},
    };
    for (const auto& [name, bytes] : streams) {
        // The whole stream has to be readable first, so that a failure below can come from the cut
        // alone.
        ASSERT_TRUE(nrbf::read(bytes).ok()) << name;
        for (size_t len = 0; len < bytes.size(); ++len) {
            nrbf::ReadResult r = nrbf::read(bytes.data(), len);
            ASSERT_FALSE(r.ok()) << name << " cut at " << len;
            // Length 0 is a case of its own with its own message; from one byte on, the shortage
            // of bytes must be reported before any other complaint.
            EXPECT_EQ(r.error, len == 0 ? "Attempting to deserialize an empty stream." : kTruncated)
                << name << " cut at " << len;
        }
    }
}

// Damaged bytes anywhere: always a value or a reason, never a crash.
TEST(NrbfReaderTest, SurvivesFlippedAndScrambledBytes) {
    for (const std::vector<uint8_t>& original : {readFixture("played.zorv"), richStream()}) {
        for (size_t i = 0; i < original.size(); ++i) {
            // The masks flip the lowest bit, the highest bit and all bits of a byte: a small
            // change of value, a change of sign or length flag, and a quite different byte.
            for (uint8_t mask : {0x01, 0x80, 0xff}) {
                std::vector<uint8_t> b = original;
                b[i] ^= mask;
                SaveFileRead r = alldataformatter::deserialize(b);
                if (r.status == SaveFileRead::Status::Read) {
                    std::string text = r.record->describe();
                    // The description has 54 lines whichever members the damaged stream still
                    // held, so a lost member must not drop its line.
                    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 54);
                }
                if (r.status == SaveFileRead::Status::Unreadable) {
                    EXPECT_FALSE(r.reason.empty());
                }
            }
        }
        // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
        std::mt19937 rng(1234);
        for (int round = 0; round < 2000; ++round) {
            std::vector<uint8_t> b = original;
            int n = 1 + static_cast<int>(rng() % 8);
            // From one to eight bytes are overwritten. A position may come up twice and a byte may
            // get its old value back, so the stream can stay readable and both outcomes are
            // accepted below.
            for (int k = 0; k < n; ++k) b[rng() % b.size()] = static_cast<uint8_t>(rng());
            nrbf::ReadResult r = nrbf::read(b);
            EXPECT_TRUE(r.ok() || !r.error.empty());
        }
    }
}

}  // namespace
}  // namespace mivrel
