// Hand-made MS-NRBF streams for the reader's tests: records laid out byte by
// byte, so a test can write what a serialiser might write (or a damaged file
// might hold) without a serialiser at hand.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/storage/nrbf.h"
#include "test_support.h"

namespace mivrel::testing {

// Appends to one growing byte vector. The primitive writers put down single values, the record
// writers are built from them, and each returns the stream so that calls chain in the order the
// bytes must stand. Nothing is checked or patched afterwards: object ids, reference targets and
// the number of values after a class are the caller's to keep consistent, which also lets a test
// break them on purpose. A whole stream runs from header() through any library() and the object
// records to end(). The free functions below supply the progress record's member list and move
// files in and out as raw bytes.
class Stream {
public:
    using RT = nrbf::RecordType;
    using BT = nrbf::BinaryType;
    using PT = nrbf::PrimitiveType;

    std::vector<uint8_t> bytes;

    Stream& u8(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Stream& i32(int32_t v) {
        // Lowest byte first, whatever the host's byte order: 258 becomes 02 01 00 00. The cast to
        // unsigned makes the shift of a negative value plain bit movement, so -1 becomes four FF
        // bytes.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& i64(int64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& raw(std::initializer_list<uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    Stream& str(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        // The length goes out seven bits at a time, low group first, with the top bit set while
        // more groups follow: 200 bytes give C8 01. The loop tests at its end so that an empty
        // string still writes its single zero length byte.
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            bytes.push_back(b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    Stream& rec(RT t) { return u8(static_cast<uint8_t>(t)); }

    // After the record byte come the root object's id, the header id -1 and the format version
    // 1.0. The object that is to be the root must be written with the same rootId.
    Stream& header(int32_t rootId = 1) { return rec(RT::SerializedStreamHeader).i32(rootId).i32(-1).i32(1).i32(0); }
    Stream& library(int32_t id, const std::string& name = "Game, Version=1.0.0.0") {
        return rec(RT::BinaryLibrary).i32(id).str(name);
    }
    Stream& end() { return rec(RT::MessageEnd); }

    // A member declaration of a typed class.
    struct Member {
        // The last three arguments matter only to the types that need them. A String member, for
        // example, carries the default Int32 here, but typedClass() never writes it.
        Member(std::string n, BT t, PT p = PT::Int32, std::string cls = {}, int32_t lib = 0)
            : name(std::move(n)), type(t), prim(p), className(std::move(cls)), libraryId(lib) {}
        std::string name;
        BT type;
        PT prim;                // Primitive, PrimitiveArray
        std::string className;  // SystemClass, Class
        int32_t libraryId;      // Class
    };
    static Member int32(std::string n) { return {std::move(n), BT::Primitive, PT::Int32}; }
    static Member boolean(std::string n) { return {std::move(n), BT::Primitive, PT::Boolean}; }
    static Member int32Array(std::string n) { return {std::move(n), BT::PrimitiveArray, PT::Int32}; }
    static Member string(std::string n) { return {std::move(n), BT::String}; }
    static Member object(std::string n) { return {std::move(n), BT::Object}; }
    static Member ofClass(std::string n, std::string cls, int32_t lib) {
        return {std::move(n), BT::Class, PT::Int32, std::move(cls), lib};
    }

    // ClassWithMembersAndTypes (or the system form when libraryId is 0);
    // the member values follow, written by the caller.
    Stream& typedClass(int32_t id, const std::string& name, const std::vector<Member>& members, int32_t libraryId) {
        rec(libraryId ? RT::ClassWithMembersAndTypes : RT::SystemClassWithMembersAndTypes).i32(id).str(name);
        i32(static_cast<int32_t>(members.size()));
        // The format wants three separate runs in the same member order: all names, then all type
        // bytes, then the extra type details. Merging these loops would interleave them and make
        // the record unreadable.
        for (auto& m : members) str(m.name);
        for (auto& m : members) u8(static_cast<uint8_t>(m.type));
        // Types without details, such as String and Object, add no bytes here. For int32("a") and
        // string("b") this run is a single byte, the primitive type of "a".
        for (auto& m : members) {
            if (m.type == BT::Primitive || m.type == BT::PrimitiveArray) u8(static_cast<uint8_t>(m.prim));
            if (m.type == BT::SystemClass) str(m.className);
            if (m.type == BT::Class) str(m.className).i32(m.libraryId);
        }
        // The class's own library id comes last, and only in the non-system form; writing it for a
        // system class would shift each value after it by four bytes.
        if (libraryId) i32(libraryId);
        return *this;
    }
    // ClassWithMembers / SystemClassWithMembers: names only.
    Stream& untypedClass(int32_t id, const std::string& name, const std::vector<std::string>& names,
                         int32_t libraryId) {
        rec(libraryId ? RT::ClassWithMembers : RT::SystemClassWithMembers).i32(id).str(name);
        i32(static_cast<int32_t>(names.size()));
        for (auto& n : names) str(n);
        if (libraryId) i32(libraryId);
        return *this;
    }
    // Takes its name and member layout from the earlier class record whose object id is
    // metadataId, so only the member values follow.
    Stream& classWithId(int32_t id, int32_t metadataId) { return rec(RT::ClassWithId).i32(id).i32(metadataId); }
    Stream& ref(int32_t id) { return rec(RT::MemberReference).i32(id); }
    Stream& null() { return rec(RT::ObjectNull); }
    Stream& string(int32_t id, const std::string& s) { return rec(RT::BinaryObjectString).i32(id).str(s); }
    Stream& int32s(int32_t id, const std::vector<int32_t>& v) {
        // The elements follow as bare four-byte values without record bytes of their own, so the
        // count written here is what tells a reader where the array ends.
        rec(RT::ArraySinglePrimitive).i32(id).i32(static_cast<int32_t>(v.size())).u8(static_cast<uint8_t>(PT::Int32));
        for (int32_t x : v) i32(x);
        return *this;
    }
};

// The 54 members of the progress record, in field order.
inline std::vector<Stream::Member> recordMembers() {
    // The groups add up as 2 numbers, 11 switches, 19 tires, 11 styles, 10 car arrays and
    // raceprogress: 54. Tires count from 1, styles and cars from 0.
    std::vector<Stream::Member> m{Stream::int32("allscore"), Stream::int32("activecar")};
    for (const char* b : {"backsound", "gamesound", "whitecolor", "blackcolor", "redcolor", "yellowcolor", "greencolor",
                          "bluecolor", "purblecolor", "orangecolor", "graycolor"})
        m.push_back(Stream::boolean(b));
    for (int i = 1; i <= 19; ++i) m.push_back(Stream::boolean("tire" + std::to_string(i)));
    for (int i = 0; i <= 10; ++i) m.push_back(Stream::boolean("style" + std::to_string(i)));
    for (int i = 0; i <= 9; ++i) m.push_back(Stream::int32Array("car" + std::to_string(i)));
    m.push_back(Stream::int32Array("raceprogress"));
    return m;
}

inline std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(testData("savefiles/" + name), std::ios::binary);
    // A file that can't be opened gives an empty vector rather than an error.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    // An output stream creates the file but not its directories, so these must exist first.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

}  // namespace mivrel::testing
