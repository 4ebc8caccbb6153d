/*
 * Reads NRBF streams, the record format of .NET's BinaryFormatter, into a graph of nodes, and
 * writes streams that hold one object with Int32, Boolean and Int32 array members. read() runs a
 * Reader over the bytes; it creates nodes as their records arrive and links references by id at
 * the end, since a reference may come before its object. Bad input leaves the Reader as a Failure,
 * which read() turns into an error text. FixedLayout uses writeClass() to find where the values
 * lie in a stream of a given shape, so that matches() can compare everything else.
 */
#include "platform/storage/nrbf.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace mivrel::nrbf {

// The switch has no default, so a compiler can point out an enumerator added without a name; "?"
// is for a number outside the enum.
const char* primitiveTypeName(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean: return "Boolean";
        case PrimitiveType::Byte: return "Byte";
        case PrimitiveType::Char: return "Char";
        case PrimitiveType::Decimal: return "Decimal";
        case PrimitiveType::Double: return "Double";
        case PrimitiveType::Int16: return "Int16";
        case PrimitiveType::Int32: return "Int32";
        case PrimitiveType::Int64: return "Int64";
        case PrimitiveType::SByte: return "SByte";
        case PrimitiveType::Single: return "Single";
        case PrimitiveType::TimeSpan: return "TimeSpan";
        case PrimitiveType::DateTime: return "DateTime";
        case PrimitiveType::UInt16: return "UInt16";
        case PrimitiveType::UInt32: return "UInt32";
        case PrimitiveType::UInt64: return "UInt64";
        case PrimitiveType::Null: return "Null";
        case PrimitiveType::String: return "String";
    }
    return "?";
}

// ------------------------------------------------------------------ nodes

const ClassNode* Node::asClass() const { return kind == Kind::Class ? static_cast<const ClassNode*>(this) : nullptr; }
// The kind tag takes the place of a dynamic_cast here, so it must agree with the node's real type.
const ArrayNode* Node::asArray() const { return kind == Kind::Array ? static_cast<const ArrayNode*>(this) : nullptr; }
const StringNode* Node::asString() const {
    return kind == Kind::String ? static_cast<const StringNode*>(this) : nullptr;
}

// Names the type in the .NET manner. A node that is neither a class nor a string is taken to be an
// array, and an array of Int32 arrays reads "System.Int32[][]".
std::string Node::typeName() const {
    if (const ClassNode* c = asClass()) return c->name;
    if (asString()) return "System.String";
    const ArrayNode& a = *asArray();
    std::string element;
    switch (a.elementType.binaryType) {
        case BinaryType::Primitive:
            element = std::string("System.") + primitiveTypeName(*a.elementType.primitive);
            break;
        case BinaryType::String: element = "System.String"; break;
        case BinaryType::Object: element = "System.Object"; break;
        case BinaryType::SystemClass:
        case BinaryType::Class: element = a.elementType.className; break;
        case BinaryType::ObjectArray: element = "System.Object[]"; break;
        case BinaryType::StringArray: element = "System.String[]"; break;
        case BinaryType::PrimitiveArray:
            element = std::string("System.") + primitiveTypeName(*a.elementType.primitive) + "[]";
            break;
    }
    bool rectangular = a.shape == ArrayNode::Shape::Rectangular || a.shape == ArrayNode::Shape::RectangularOffset;
    // Commas show the rank of a rectangular array: three lengths give "[,,]", one gives "[]".
    size_t commas = rectangular && !a.lengths.empty() ? a.lengths.size() - 1 : 0;
    return element + "[" + std::string(commas, ',') + "]";
}

// Returns the first member with exactly this name, or null if there is none. The pointer leads
// into this node's own values, so it lasts only as long as they stay in place.
const Value* ClassNode::member(const std::string& n) const {
    for (size_t i = 0; i < memberNames.size() && i < values.size(); ++i)
        if (memberNames[i] == n) return &values[i];
    return nullptr;
}

namespace {

// Callers use the result as a test as well: a width means that elements can be copied in bulk and
// found by multiplication, while 0 means that they must be read one at a time.
size_t fixedSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte: return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16: return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single: return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime: return 8;
        default: return 0;  // Char, Decimal: variable; Null, String: not stored
    }
}

// The first byte is the lowest: 2C 01 gives 0x2C + (0x01 << 8) = 300. `n` may be at most 8, as a
// larger shift would be undefined.
uint64_t loadLittleEndian(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// A fixed-size primitive from its little-endian bytes.
Primitive decodeFixed(PrimitiveType t, const uint8_t* p) {
    Primitive out;
    out.type = t;
    uint64_t bits = loadLittleEndian(p, fixedSize(t));
    switch (t) {
        case PrimitiveType::Boolean: out.value = bits != 0; break;
        case PrimitiveType::Byte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64: out.value = bits; break;
        // Narrowing first is what brings the sign back: the byte FF is 255 in `bits`, becomes -1
        // as int8_t, and stays -1 when widened.
        case PrimitiveType::SByte: out.value = static_cast<int64_t>(static_cast<int8_t>(bits)); break;
        case PrimitiveType::Int16: out.value = static_cast<int64_t>(static_cast<int16_t>(bits)); break;
        case PrimitiveType::Int32: out.value = static_cast<int64_t>(static_cast<int32_t>(bits)); break;
        case PrimitiveType::Int64:
        case PrimitiveType::TimeSpan:
        // The 64 bits are kept as they stand; nothing is split off or converted.
        case PrimitiveType::DateTime: out.value = static_cast<int64_t>(bits); break;
        case PrimitiveType::Single: {
            uint32_t b32 = static_cast<uint32_t>(bits);
            float f;
            // Copies the bit pattern; a cast from the integer would convert its numeric value
            // instead. Widening the float to double afterwards loses nothing.
            std::memcpy(&f, &b32, sizeof f);
            out.value = static_cast<double>(f);
            break;
        }
        case PrimitiveType::Double: {
            double d;
            std::memcpy(&d, &bits, sizeof d);
            out.value = d;
            break;
        }
        default: break;
    }
    return out;
}

}  // namespace

// Fixed-size elements lie side by side in `raw`, so element 3 of an Int32 array starts at byte 12;
// Char and Decimal elements are strings in `texts`. The index must be below `length`, which at()
// checks before it calls this.
Primitive ArrayNode::primitiveAt(uint32_t i) const {
    PrimitiveType t = *elementType.primitive;
    if (size_t w = fixedSize(t)) return decodeFixed(t, raw.data() + static_cast<size_t>(i) * w);
    Primitive p;
    p.type = t;
    p.value = texts.at(i);
    return p;
}

// An index past the end gives a default Value, the same as a null element, so a caller that must
// tell them apart has to compare with `length` itself.
Value ArrayNode::at(uint32_t i) const {
    Value v;
    if (i >= length) return v;
    if (primitiveElements()) {
        v.kind = Value::Kind::Primitive;
        v.primitive = primitiveAt(i);
        return v;
    }
    // Elements are stored in increasing index order.
    size_t lo = 0, hi = elements.size();
    // Null elements are not stored, so the search may end in a gap. With stored indexes 0, 1 and
    // 5, asking for 3 stops at position 2, whose index is 5, and the result is null.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (elements[mid].first < i) lo = mid + 1;
        else hi = mid;
    }
    if (lo < elements.size() && elements[lo].first == i) return elements[lo].second;
    return v;
}

// Answers for one-dimensional Int32 arrays only. An empty optional means another kind of array,
// while an empty array gives an empty vector. Lower bounds are not taken into account.
std::optional<std::vector<int32_t>> ArrayNode::int32Elements() const {
    if (!primitiveElements() || *elementType.primitive != PrimitiveType::Int32 || lengths.size() != 1)
        return std::nullopt;
    std::vector<int32_t> out(length);
    for (uint32_t i = 0; i < length; ++i)
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(loadLittleEndian(raw.data() + 4 * size_t(i), 4)));
    return out;
}

// ----------------------------------------------------------------- reader

namespace {

// Shared by need() and count(), so that both ways of running out of bytes report the same text.
const char* const kTruncated = "End of Stream encountered before parsing was completed.";

// Thrown by Reader::fail() from any depth of nesting and caught in read(); it does not derive from
// std::exception, so a handler for that type would miss it.
struct Failure {
    std::string reason;
};

// A parser for one pass over one stream. Each method consumes its fields in stream order and moves
// pos_ on, so reordering two reads changes what both of them mean. doc_ owns the nodes, each in an
// allocation of its own, so references to a node stay valid while nested objects are added to the
// list.
class Reader {
public:
    // Both allowances grow with the stream, which keeps the memory used in proportion to the
    // input. The constant parts, 4096 slots and 65536 bytes, leave room for small streams that the
    // ratio alone would refuse.
    Reader(const uint8_t* data, size_t size, const ReadLimits& limits)
        : p_(data),
          size_(size),
          limits_(limits),
          slotsLeft_(limits.slotsPerByte * size + 4096),
          copyBytesLeft_(limits.copiedBytesPerByte * size + 65536) {}

    std::unique_ptr<Document> run() {
        if (size_ == 0) fail("Attempting to deserialize an empty stream.");
        doc_ = std::make_unique<Document>();
        if (u8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            fail("the stream does not begin with a serialization header");
        // Kept until finish(), because the object it names has not been read yet.
        int32_t rootId = i32();
        i32();  // header id: not used by a reader of one message
        int32_t major = i32();
        int32_t minor = i32();
        if (major != 1 || minor != 0)
            fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));

        // MessageEnd is the way out of the loop; a stream that stops earlier fails in u8(). Bytes
        // after that record are not looked at.
        for (;;) {
            uint8_t rt = u8();
            switch (static_cast<RecordType>(rt)) {
                case RecordType::MessageEnd: return finish(rootId);
                case RecordType::BinaryLibrary: readLibrary(); break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: readObject(static_cast<RecordType>(rt), 1); break;
                case RecordType::ObjectNull:
                    // A stream of a null object: the root id names nothing.
                    if (rootId != 0) fail("a null record outside any object");
                    break;
                case RecordType::MethodCall:
                case RecordType::MethodReturn: fail("remoting method calls are not read");
                default: fail("unexpected record type " + std::to_string(rt));
            }
        }
    }

private:
    [[noreturn]] void fail(const std::string& why) { throw Failure{why}; }

    // ---- bytes
    void need(size_t n) {
        // Written as a subtraction because pos_ + n could wrap round for a huge `n`. pos_ never
        // passes size_, so the difference cannot.
        if (size_ - pos_ < n) fail(kTruncated);
    }
    size_t remaining() const { return size_ - pos_; }
    uint8_t u8() {
        need(1);
        return p_[pos_++];
    }
    int32_t i32() {
        need(4);
        // Assembled as unsigned and then converted, so FF FF FF FF comes out as -1.
        uint32_t v = static_cast<uint32_t>(loadLittleEndian(p_ + pos_, 4));
        pos_ += 4;
        return static_cast<int32_t>(v);
    }
    // A count that the bytes left must be able to hold, `minBytesEach` per item.
    uint32_t count(const char* what, size_t minBytesEach) {
        int32_t n = i32();
        if (n < 0) fail(std::string("negative ") + what);
        // Checked before the caller reserves memory: a count of 1000 names of at least one byte
        // each fails at once if 200 bytes are left. The product is taken in 64 bits so that it
        // cannot wrap. A minimum of 0 leaves just the test for negative counts.
        if (static_cast<uint64_t>(n) * minBytesEach > remaining()) fail(kTruncated);
        return static_cast<uint32_t>(n);
    }
    std::string lengthPrefixedString() {
        // Length: 7 bits per byte, low first, at most five bytes, at most 2^31-1.
        uint32_t len = 0;
        // The top bit of a byte says that another follows. AC 02 gives 0x2C + (0x02 << 7) = 44 +
        // 256 = 300.
        for (int i = 0;; ++i) {
            uint8_t b = u8();
            if (i == 4) {
                // The fifth byte supplies bits 28 to 30, so 7 is its largest value. A continuation
                // bit here is above 7 too and fails the same way.
                if (b > 0x07) fail("malformed string length");
                len |= static_cast<uint32_t>(b) << 28;
                break;
            }
            len |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        // Comes before the string is built, so a false length cannot cause a large allocation.
        need(len);
        std::string s(reinterpret_cast<const char*>(p_ + pos_), len);
        pos_ += len;
        return s;
    }
    // One slot stands for one class member or one stored array element. These take more memory
    // than the bytes that describe them, above all when a short run of nulls fills many members.
    void charge(size_t slots) {
        if (slots > slotsLeft_) fail("more members and elements than the stream's size can hold");
        slotsLeft_ -= slots;
    }
    // Text copied from metadata read before (an object that reuses its
    // class's names): a few bytes of the file may stand for long names.
    void chargeCopy(size_t bytes) {
        if (bytes > copyBytesLeft_) fail("more class metadata reused than the stream's size can hold");
        copyBytesLeft_ -= bytes;
    }

    // ---- primitives
    PrimitiveType primitiveType(bool allowStringAndNull) {
        uint8_t t = u8();
        // The format leaves number 4 unassigned; the other numbers from 1 to 18 each have an
        // enumerator, so the cast below gives a named type.
        bool known = t >= 1 && t <= 18 && t != 4;
        if (!known) fail("unknown primitive type " + std::to_string(t));
        auto pt = static_cast<PrimitiveType>(t);
        if (!allowStringAndNull && (pt == PrimitiveType::String || pt == PrimitiveType::Null))
            fail(std::string("primitive type ") + primitiveTypeName(pt) + " where a value type is needed");
        return pt;
    }
    // The lead byte gives the length: C3 >> 5 is 6, so two bytes. The character is returned as its
    // UTF-8 bytes, not decoded. The caller must have made sure that one byte is left, since the
    // lead is read before need() is called.
    std::string utf8Char() {
        uint8_t lead = p_[pos_];
        size_t n = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
        if (n == 0) fail("malformed character");
        need(n);
        for (size_t i = 1; i < n; ++i)
            if ((p_[pos_ + i] & 0xc0) != 0x80) fail("malformed character");
        std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    // Reads a value with no record type in front of it. Char and Decimal both come back as
    // strings, which readElements() relies on; String and Null have no inline form and fail.
    Primitive primitive(PrimitiveType t) {
        if (size_t w = fixedSize(t)) {
            need(w);
            Primitive out = decodeFixed(t, p_ + pos_);
            pos_ += w;
            return out;
        }
        Primitive out;
        out.type = t;
        if (t == PrimitiveType::Char) {
            need(1);
            out.value = utf8Char();
        } else if (t == PrimitiveType::Decimal) {
            out.value = lengthPrefixedString();
        } else {
            fail(std::string("a ") + primitiveTypeName(t) + " value cannot be written inline");
        }
        return out;
    }

    // ---- ids
    template <class T>
    T& newNode(int32_t id) {
        // Zero cannot name an object: run() takes a root id of 0 as a null root, and readValue()
        // refuses a reference to it.
        if (id == 0) fail("object id 0");
        if (objects_.count(id)) fail("object id " + std::to_string(id) + " used twice");
        auto node = std::make_unique<T>();
        node->id = id;
        T& ref = *node;
        doc_->nodes.push_back(std::move(node));
        // Registered before the members or elements are read. A nested object can therefore reuse
        // the class of the object around it, and a nested record that repeats this id is caught.
        objects_[id] = &ref;
        return ref;
    }

    // Library ids have a map of their own, so one may equal an object id without a clash.
    // emplace() does not replace an entry, which is how a repeated id shows.
    void readLibrary() {
        int32_t id = i32();
        std::string name = lengthPrefixedString();
        if (!doc_->libraries.emplace(id, std::move(name)).second)
            fail("library id " + std::to_string(id) + " used twice");
    }

    // ---- objects
    void checkDepth(int depth) {
        // Objects, members and values call each other recursively, so nesting in the stream uses
        // up the program's stack; the limit stops that before it overflows.
        if (depth > limits_.maxDepth) fail("objects nested too deeply");
    }

    // The caller has already consumed the type byte. The four class records differ in which parts
    // they carry, so one method reads them all, told by the flags whether it is a system class,
    // has member types and names a library.
    Node& readObject(RecordType rt, int depth) {
        checkDepth(depth);
        switch (rt) {
            case RecordType::ClassWithId: return readClassWithId(depth);
            case RecordType::SystemClassWithMembers: return readClass(depth, true, false, false);
            case RecordType::ClassWithMembers: return readClass(depth, false, false, true);
            case RecordType::SystemClassWithMembersAndTypes: return readClass(depth, true, true, false);
            case RecordType::ClassWithMembersAndTypes: return readClass(depth, false, true, true);
            case RecordType::BinaryObjectString: {
                int32_t id = i32();
                std::string text = lengthPrefixedString();
                StringNode& s = newNode<StringNode>(id);
                s.text = std::move(text);
                return s;
            }
            case RecordType::BinaryArray: return readBinaryArray(depth);
            case RecordType::ArraySinglePrimitive: {
                int32_t id = i32();
                // The minimum is 0 because the element width is not known yet; readElements()
                // checks the size once it is.
                uint32_t len = count("array length", 0);
                MemberType et;
                et.binaryType = BinaryType::Primitive;
                et.primitive = primitiveType(false);
                ArrayNode& a = newArray(id, ArrayNode::Shape::Single, {static_cast<int32_t>(len)}, et, len);
                readElements(a, depth);
                return a;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t id = i32();
                // The bytes left say nothing about this length, since one short run of nulls may
                // cover many elements. Memory is charged in readElements() for each element that
                // is stored.
                uint32_t len = count("array length", 0);
                MemberType et;
                et.binaryType = rt == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
                ArrayNode& a = newArray(id, ArrayNode::Shape::Single, {static_cast<int32_t>(len)}, et, len);
                readElements(a, depth);
                return a;
            }
            default: fail("unexpected record type " + std::to_string(static_cast<int>(rt)));
        }
    }

    // Reads the extra information that follows the type bytes. Strings, objects and arrays of them
    // have none, so nothing is consumed for those.
    MemberType memberTypeInfo(BinaryType bt) {
        MemberType mt;
        mt.binaryType = bt;
        switch (bt) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: mt.primitive = primitiveType(false); break;
            case BinaryType::SystemClass: mt.className = lengthPrefixedString(); break;
            case BinaryType::Class:
                mt.className = lengthPrefixedString();
                mt.libraryId = i32();
                break;
            default: break;
        }
        return mt;
    }
    BinaryType binaryType() {
        uint8_t b = u8();
        // The eight kinds are numbered 0 to 7. The switch in typeName() has no case for anything
        // else, so a bad number must stop here.
        if (b > 7) fail("unknown member type " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    // The fields come in a fixed order: id, name, member count, member names, types if present,
    // library id if present, then the member values. The node is made once the metadata is
    // complete, just before the values.
    ClassNode& readClass(int depth, bool system, bool typed, bool withLibrary) {
        int32_t id = i32();
        std::string name = lengthPrefixedString();
        uint32_t n = count("member count", 1);  // a name is at least its length byte
        // Charged before anything is reserved, and for all members, since each gets a Value even
        // when it is null.
        charge(n);
        std::vector<std::string> names;
        names.reserve(n);
        for (uint32_t i = 0; i < n; ++i) names.push_back(lengthPrefixedString());
        std::vector<MemberType> types;
        if (typed) {
            need(n);
            std::vector<BinaryType> bts(n);
            // All the type bytes come first and all the extra information after them, hence two
            // loops. For an Int32, a String and a Boolean member there are three type bytes, then
            // two primitive codes, as the String adds nothing.
            for (uint32_t i = 0; i < n; ++i) bts[i] = binaryType();
            types.reserve(n);
            for (uint32_t i = 0; i < n; ++i) types.push_back(memberTypeInfo(bts[i]));
        }
        std::string library;
        if (withLibrary) {
            int32_t libId = i32();
            auto it = doc_->libraries.find(libId);
            // The library record has to come before the class that names it; unlike object
            // references, this one is not left for the end.
            if (it == doc_->libraries.end())
                fail("class " + name + " names an unknown library " + std::to_string(libId));
            library = it->second;
        }
        ClassNode& c = newNode<ClassNode>(id);
        c.name = std::move(name);
        c.libraryName = std::move(library);
        c.systemClass = system;
        c.hasTypes = typed;
        c.memberNames = std::move(names);
        c.memberTypes = std::move(types);
        readMembers(c, depth);
        return c;
    }

    // Reads an object that gives the id of an earlier object of the same class instead of
    // repeating names and types. The class it copies from may still be in the middle of its own
    // members.
    ClassNode& readClassWithId(int depth) {
        int32_t id = i32();
        int32_t metadataId = i32();
        auto it = objects_.find(metadataId);
        const ClassNode* meta = it == objects_.end() ? nullptr : it->second->asClass();
        if (!meta)
            fail("an object reuses the class of " + std::to_string(metadataId) + ", which is not a class read before");
        charge(meta->memberNames.size());
        // The record starts with just 9 bytes, a type and two ids, yet may stand for thousands of
        // bytes of names. The cost is added up and charged before the copies are made.
        size_t copied = meta->name.size() + meta->libraryName.size();
        for (const std::string& n : meta->memberNames) copied += n.size();
        for (const MemberType& t : meta->memberTypes) copied += t.className.size();
        chargeCopy(copied);
        // The new object carries its own copy of the class's metadata.
        std::string name = meta->name, library = meta->libraryName;
        bool system = meta->systemClass, typed = meta->hasTypes;
        std::vector<std::string> names = meta->memberNames;
        std::vector<MemberType> types = meta->memberTypes;
        ClassNode& c = newNode<ClassNode>(id);
        c.name = std::move(name);
        c.libraryName = std::move(library);
        c.systemClass = system;
        c.hasTypes = typed;
        c.memberNames = std::move(names);
        c.memberTypes = std::move(types);
        readMembers(c, depth);
        return c;
    }

    void readMembers(ClassNode& c, int depth) {
        const size_t n = c.memberNames.size();
        // Every member starts as null, so a run of nulls needs no writing, just a step forward.
        c.values.assign(n, Value{});
        for (size_t i = 0; i < n;) {
            // A typed primitive has no record byte in front of it. hasTypes must be tested first,
            // because memberTypes is empty without it; in that case a primitive comes as a record
            // that states its own type.
            if (c.hasTypes && c.memberTypes[i].binaryType == BinaryType::Primitive) {
                c.values[i].kind = Value::Kind::Primitive;
                c.values[i].primitive = primitive(*c.memberTypes[i].primitive);
                ++i;
                continue;
            }
            uint32_t nulls = 0;
            Value v = readValue(depth + 1, static_cast<uint32_t>(n - i), nulls);
            if (nulls) {
                // A run of nulls may not cover a member written inline.
                for (size_t k = i; k < i + nulls; ++k)
                    if (c.hasTypes && c.memberTypes[k].binaryType == BinaryType::Primitive)
                        fail("a run of nulls covers the primitive member " + c.memberNames[k]);
                // With i at 1, a run of 3 leaves members 1 to 3 null and goes on with member 4.
                // readValue() has already limited the run to the members that are left.
                i += nulls;
            } else {
                c.values[i++] = std::move(v);
            }
        }
    }

    // `len` counts the elements over all dimensions, so for a one-dimensional array it equals the
    // single entry in `lengths`.
    ArrayNode& newArray(int32_t id, ArrayNode::Shape shape, std::vector<int32_t> lengths, MemberType et, uint32_t len) {
        ArrayNode& a = newNode<ArrayNode>(id);
        a.shape = shape;
        a.lengths = std::move(lengths);
        a.elementType = std::move(et);
        a.length = len;
        return a;
    }

    ArrayNode& readBinaryArray(int depth) {
        int32_t id = i32();
        uint8_t shapeByte = u8();
        if (shapeByte > 5) fail("unknown array shape " + std::to_string(shapeByte));
        auto shape = static_cast<ArrayNode::Shape>(shapeByte);
        // Each dimension has a four-byte length, so a false rank fails before the vector is sized
        // by it.
        uint32_t rank = count("array rank", 4);
        if (rank == 0) fail("array of rank 0");
        std::vector<int32_t> lengths(rank);
        uint64_t total = 1;
        for (uint32_t i = 0; i < rank; ++i) {
            lengths[i] = i32();
            if (lengths[i] < 0) fail("negative array length");
            total *= static_cast<uint64_t>(lengths[i]);
            // Tested after each factor, so two numbers below 2^31 are multiplied at most and 64
            // bits are enough. 3 by 4 gives 12; 100000 by 100000 gives 10^10 and fails.
            if (total > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) fail("array too large");
        }
        // These shapes carry one lower bound per dimension after the lengths. Missing them would
        // make the bounds be read as the element type.
        bool offset = shape == ArrayNode::Shape::SingleOffset || shape == ArrayNode::Shape::JaggedOffset ||
                      shape == ArrayNode::Shape::RectangularOffset;
        std::vector<int32_t> lower;
        if (offset) {
            need(4 * size_t(rank));
            lower.resize(rank);
            for (uint32_t i = 0; i < rank; ++i) lower[i] = i32();
        }
        MemberType et = memberTypeInfo(binaryType());
        ArrayNode& a = newArray(id, shape, std::move(lengths), std::move(et), static_cast<uint32_t>(total));
        a.lowerBounds = std::move(lower);
        readElements(a, depth);
        return a;
    }

    // Fills the array in one of three ways: fixed-size primitives as one block of bytes, Char and
    // Decimal as strings, and anything else as records with their indexes.
    void readElements(ArrayNode& a, int depth) {
        if (a.primitiveElements()) {
            PrimitiveType t = *a.elementType.primitive;
            if (size_t w = fixedSize(t)) {
                // Taken as size_t, since 2^31-1 elements of 8 bytes would not fit in 32 bits. The
                // check precedes the copy, so the block is never larger than the bytes left.
                need(size_t(a.length) * w);
                a.raw.assign(p_ + pos_, p_ + pos_ + size_t(a.length) * w);
                pos_ += size_t(a.length) * w;
            } else {
                need(a.length);  // at least a byte each
                charge(a.length);
                a.texts.reserve(a.length);
                for (uint32_t i = 0; i < a.length; ++i) a.texts.push_back(std::get<std::string>(primitive(t).value));
            }
            return;
        }
        for (uint32_t i = 0; i < a.length;) {
            uint32_t nulls = 0;
            Value v = readValue(depth + 1, a.length - i, nulls);
            if (nulls) {
                // Nulls leave a gap in the indexes and cost no slot, so a long array that is
                // mostly null stays small.
                i += nulls;
                continue;
            }
            charge(1);
            // Indexes go in strictly rising, which the binary search in ArrayNode::at() depends
            // on.
            a.elements.emplace_back(i++, std::move(v));
        }
    }

    // A value written as a record (a member that is not an inline primitive,
    // or an array element). A run of nulls sets `nulls` to its length, at
    // most `maxNulls`.
    Value readValue(int depth, uint32_t maxNulls, uint32_t& nulls) {
        // Callers pass their own depth plus one, so the limit also covers values that hold no
        // further object.
        checkDepth(depth);
        Value v;
        for (;;) {
            uint8_t rt = u8();
            switch (static_cast<RecordType>(rt)) {
                case RecordType::BinaryLibrary: readLibrary(); continue;  // precedes the object that needs it
                case RecordType::ObjectNull: nulls = 1; return v;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    uint32_t n = static_cast<RecordType>(rt) == RecordType::ObjectNullMultiple256
                                     ? u8()
                                     : static_cast<uint32_t>(i32());
                    // A run of 0 must fail, because callers take `nulls` == 0 to mean that a value
                    // was returned. A negative 32-bit count turns into a huge unsigned one and
                    // fails the second test.
                    if (n == 0 || n > maxNulls) fail("a run of nulls longer than what is left");
                    nulls = n;
                    return v;
                }
                case RecordType::MemberReference: {
                    int32_t id = i32();
                    if (id == 0) fail("reference to object id 0");
                    v.kind = Value::Kind::Node;
                    // Just the id is noted, even if the object is already known; resolve() fills
                    // in the node later.
                    v.refId = id;
                    return v;
                }
                case RecordType::MemberPrimitiveTyped: {
                    PrimitiveType t = primitiveType(false);
                    v.kind = Value::Kind::Primitive;
                    v.primitive = primitive(t);
                    return v;
                }
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString: {
                    // An object may be written right where it is used. Its node is known at once,
                    // so resolve() has nothing left to do for it.
                    Node& n = readObject(static_cast<RecordType>(rt), depth);
                    v.kind = Value::Kind::Node;
                    v.refId = n.id;
                    v.node = &n;
                    return v;
                }
                default: fail("unexpected record type " + std::to_string(rt) + " where a value belongs");
            }
        }
    }

    // Passes over nulls, primitives and objects written in place. An id with no object fails the
    // whole read, so in a finished document a Value of kind Node has its pointer set.
    void resolve(Value& v) {
        if (v.kind != Value::Kind::Node || v.node) return;
        auto it = objects_.find(v.refId);
        if (it == objects_.end()) fail("reference to a missing object " + std::to_string(v.refId));
        v.node = it->second;
    }

    // Runs at the end record, when every id is known, so references may point forwards, backwards
    // or in a circle. The nodes are owned by the document's list and not by each other, so a
    // circle does not hinder their release.
    std::unique_ptr<Document> finish(int32_t rootId) {
        for (auto& n : doc_->nodes) {
            if (n->kind == Node::Kind::Class)
                for (Value& v : static_cast<ClassNode&>(*n).values) resolve(v);
            else if (n->kind == Node::Kind::Array)
                for (auto& e : static_cast<ArrayNode&>(*n).elements) resolve(e.second);
        }
        // With a root id of 0 the root stays a default Value, which is null.
        if (rootId != 0) {
            auto it = objects_.find(rootId);
            if (it == objects_.end()) fail("the root object " + std::to_string(rootId) + " is missing");
            doc_->root.kind = Value::Kind::Node;
            doc_->root.refId = rootId;
            doc_->root.node = it->second;
        }
        // doc_ is a member, so it has to be moved explicitly; the Reader has no document
        // afterwards.
        return std::move(doc_);
    }

    // Borrowed for the length of the read. The nodes copy the text and the raw elements they keep.
    const uint8_t* p_;
    size_t size_;
    size_t pos_ = 0;
    ReadLimits limits_;
    size_t slotsLeft_;
    size_t copyBytesLeft_;
    std::unique_ptr<Document> doc_;
    // An index into the nodes that doc_ owns, by object id; it goes away with the Reader.
    std::unordered_map<int32_t, Node*> objects_;
};

}  // namespace

// On failure `document` is left unset and `error` holds the reason; the half-built document goes
// away with the Reader.
ReadResult read(const uint8_t* data, size_t size, const ReadLimits& limits) {
    ReadResult r;
    try {
        Reader reader(data, size, limits);
        r.document = reader.run();
    } catch (const Failure& f) {
        r.error = f.reason;
    } catch (const std::bad_alloc&) {
        r.error = "out of memory";
    }
    return r;
}

// ----------------------------------------------------------------- writer

namespace {

// A growing buffer whose methods mirror the Reader's: i32() writes the low byte first, and lps()
// writes what lengthPrefixedString() reads.
class Out {
public:
    void u8(uint8_t b) { bytes.push_back(b); }
    void i32(int32_t v) {
        uint32_t u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void lps(const std::string& s) {
        uint32_t n = static_cast<uint32_t>(s.size());
        // For 300 the first pass writes 0x2C with the top bit set, AC, and the second writes 02.
        // The test comes at the end so that an empty string still gets its single zero length
        // byte.
        do {
            uint8_t b = n & 0x7f;
            n >>= 7;
            if (n) b |= 0x80;
            bytes.push_back(b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    void record(RecordType t) { u8(static_cast<uint8_t>(t)); }
    std::vector<uint8_t> bytes;
};

}  // namespace

// Writes one object of the given class, with its arrays after it. The members' order fixes the
// order of names, types and values alike, and the array pointers must stay valid during the call.
std::vector<uint8_t> writeClass(const std::string& className, const std::string& libraryName,
                                const std::vector<WriteMember>& members) {
    constexpr int32_t kRootId = 1, kLibraryId = 2, kFirstArrayId = 3;
    Out out;
    out.bytes.reserve(64 + className.size() + libraryName.size() + members.size() * 24);

    out.record(RecordType::SerializedStreamHeader);
    out.i32(kRootId);
    out.i32(-1);  // header id
    out.i32(1);   // major version
    out.i32(0);   // minor version

    out.record(RecordType::BinaryLibrary);
    out.i32(kLibraryId);
    out.lps(libraryName);

    out.record(RecordType::ClassWithMembersAndTypes);
    out.i32(kRootId);
    out.lps(className);
    out.i32(static_cast<int32_t>(members.size()));
    for (const WriteMember& m : members) out.lps(m.name);
    for (const WriteMember& m : members)
        out.u8(static_cast<uint8_t>(m.kind == WriteMember::Kind::Int32Array ? BinaryType::PrimitiveArray
                                                                            : BinaryType::Primitive));
    // Both type kinds written above need one primitive code, so there is exactly one byte per
    // member here; an array falls to the second choice, Int32, which is its element type.
    for (const WriteMember& m : members)
        out.u8(
            static_cast<uint8_t>(m.kind == WriteMember::Kind::Boolean ? PrimitiveType::Boolean : PrimitiveType::Int32));
    out.i32(kLibraryId);

    // Member values; arrays get ids in the order they are first referenced.
    std::vector<const std::vector<int32_t>*> arrays;
    for (const WriteMember& m : members) {
        switch (m.kind) {
            case WriteMember::Kind::Int32: out.i32(m.int32); break;
            case WriteMember::Kind::Boolean: out.u8(m.boolean ? 1 : 0); break;
            case WriteMember::Kind::Int32Array: {
                // An absent array takes a single byte, against five for a reference, so its
                // presence changes the length of the stream. FixedLayout cannot treat it as a
                // plain value for that reason.
                if (!m.array) {
                    out.record(RecordType::ObjectNull);
                    break;
                }
                // Arrays are told apart by address, not by content: two members that point to one
                // vector share an id and are written once, while equal vectors at two addresses
                // become two arrays.
                size_t k = 0;
                while (k < arrays.size() && arrays[k] != m.array) ++k;
                if (k == arrays.size()) arrays.push_back(m.array);
                out.record(RecordType::MemberReference);
                out.i32(kFirstArrayId + static_cast<int32_t>(k));
                break;
            }
        }
    }
    // The arrays follow the object that refers to them, in id order, so the first is 3, the next
    // 4, and so on.
    for (size_t k = 0; k < arrays.size(); ++k) {
        out.record(RecordType::ArraySinglePrimitive);
        out.i32(kFirstArrayId + static_cast<int32_t>(k));
        out.i32(static_cast<int32_t>(arrays[k]->size()));
        out.u8(static_cast<uint8_t>(PrimitiveType::Int32));
        for (int32_t v : *arrays[k]) out.i32(v);
    }
    out.record(RecordType::MessageEnd);
    // The vector is a member of a local object, so without the move it would be copied.
    return std::move(out.bytes);
}

// ----------------------------------------------------------- fixed layout

FixedLayout::FixedLayout(const std::string& className, const std::string& libraryName,
                         const std::vector<WriteMember>& members) {
    // The places of the values are found by trial and not by calculation, so they follow whatever
    // writeClass() does. Each early return leaves usable_ unset, and matches() then refuses every
    // stream.
    const size_t n = members.size();
    valueAt_.assign(n, 0);
    arrayLength_.assign(n, 0);
    // The shape with every value zero, each array a vector of its own.
    std::vector<WriteMember> zero = members;
    // Sized once, so that the addresses taken from them hold. A separate vector for each member
    // also gives each its own array id, even if two members came in sharing one.
    std::vector<std::vector<int32_t>> zeroArrays(n), probeArrays(n);
    for (size_t i = 0; i < n; ++i) {
        WriteMember& m = zero[i];
        m.int32 = 0;
        m.boolean = false;
        if (m.kind != WriteMember::Kind::Int32Array) continue;
        if (!m.array) return;  // an absent array is a record of its own, not a value
        arrayLength_[i] = m.array->size();
        zeroArrays[i].assign(m.array->size(), 0);
        m.array = &zeroArrays[i];
    }
    std::vector<uint8_t> base = writeClass(className, libraryName, zero);

    // Each value changed alone, to all ones: the bytes that change are its
    // place, and they must be one run of its width, apart from every other.
    std::vector<bool> isValue(base.size(), false);
    for (size_t i = 0; i < n; ++i) {
        // A fresh copy of the zero shape, so the change made for one member does not carry over to
        // the next.
        std::vector<WriteMember> probe = zero;
        size_t width = 0;
        switch (probe[i].kind) {
            case WriteMember::Kind::Int32:
                probe[i].int32 = -1;
                width = 4;
                break;
            case WriteMember::Kind::Boolean:
                probe[i].boolean = true;
                width = 1;
                break;
            case WriteMember::Kind::Int32Array:
                // The same length in the same position keeps the ids and the length field as they
                // were, so just the element bytes differ.
                probeArrays[i].assign(arrayLength_[i], -1);
                probe[i].array = &probeArrays[i];
                width = 4 * arrayLength_[i];
                break;
        }
        if (width == 0) continue;  // an empty array: nothing of it varies
        std::vector<uint8_t> changed = writeClass(className, libraryName, probe);
        if (changed.size() != base.size()) return;
        size_t first = base.size(), count = 0;
        for (size_t b = 0; b < base.size(); ++b)
            if (changed[b] != base[b]) {
                if (first == base.size()) first = b;
                ++count;
            }
        // The count alone does not prove an unbroken run: changes at bytes 10, 11, 12 and 20 also
        // make four. The loop below finds byte 13 unchanged and gives up.
        if (count != width || first + width > base.size()) return;
        for (size_t b = first; b < first + width; ++b) {
            if (changed[b] == base[b] || isValue[b]) return;
            isValue[b] = true;
        }
        valueAt_[i] = first;
    }
    // Collects the stretches between the values. In 100 bytes with values at 60 to 63 and at 70,
    // they are 0 to 60, 64 to 70 and 71 to 100, each end excluded.
    for (size_t b = 0; b < base.size();) {
        if (isValue[b]) {
            ++b;
            continue;
        }
        size_t end = b;
        while (end < base.size() && !isValue[end]) ++end;
        fixed_.push_back({b, end});
        b = end;
    }
    stream_ = std::move(base);
    usable_ = true;
}

// True when the stream has the same class, library, members and array lengths, since those all lie
// in the fixed bytes. The value bytes are not examined. The sizes must agree first, or the
// comparison could read past the end of `data`.
bool FixedLayout::matches(const uint8_t* data, size_t size) const {
    if (!usable_ || size != stream_.size()) return false;
    for (const Span& s : fixed_)
        if (std::memcmp(data + s.begin, stream_.data() + s.begin, s.end - s.begin) != 0) return false;
    return true;
}

}  // namespace mivrel::nrbf
