// A small reader and writer of the .NET Remoting Binary Format (MS-NRBF),
// the format of the game's save file.
//
// The reader turns one stream into a tree of values: the root object with
// its class and library names and its members by name, primitive values,
// nulls, and references resolved to the objects, arrays and strings they
// name (an object referenced twice is one node, reached twice). It reads
// what a serialiser writes for classes of primitive members, strings and
// arrays. Anything it cannot read is refused with a reason, never a crash:
// every length is checked against the bytes left before anything is
// allocated, nesting is bounded, and ids must be unique and resolvable.
//
// The writer emits one class of Int32 and Boolean members and Int32 arrays,
// record for record as the platform's serialiser lays it out. For a class
// saved often, FixedLayout keeps that writer's stream for one shape of the
// class with the place of every value, to write and recognise it at memory
// speed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace mivrel::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// The .NET name of a primitive type ("Int32", "Boolean", ...).
const char* primitiveTypeName(PrimitiveType t);

// One primitive value. Booleans are kept as bool; signed integers, TimeSpan
// and DateTime (its raw 64 bits) as int64; unsigned integers as uint64;
// Single and Double as double; Char (UTF-8) and Decimal (its text) as text.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    std::variant<bool, int64_t, uint64_t, double, std::string> value;

    bool isInt32() const { return type == PrimitiveType::Int32; }
    bool isBoolean() const { return type == PrimitiveType::Boolean; }
    int32_t asInt32() const { return static_cast<int32_t>(std::get<int64_t>(value)); }
    bool asBoolean() const { return std::get<bool>(value); }
};

struct Node;

// A member or element value: null, an inline primitive, or a node.
struct Value {
    enum class Kind { Null, Primitive, Node };
    Kind kind = Kind::Null;
    Primitive primitive;         // Kind::Primitive
    const Node* node = nullptr;  // Kind::Node (resolved)
    int32_t refId = 0;           // Kind::Node: the id it was named by

    bool isNull() const { return kind == Kind::Null; }
};

// How a member of a class is declared.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    std::optional<PrimitiveType> primitive;  // Primitive, PrimitiveArray
    std::string className;                   // SystemClass, Class
    int32_t libraryId = 0;                   // Class
};

struct ClassNode;
struct ArrayNode;
struct StringNode;

struct Node {
    enum class Kind { Class, Array, String };
    explicit Node(Kind k) : kind(k) {}
    virtual ~Node() = default;
    Kind kind;
    int32_t id = 0;  // 0 for objects written inline without an id of their own

    const ClassNode* asClass() const;
    const ArrayNode* asArray() const;
    const StringNode* asString() const;
    // The .NET type name: the class name, "System.String", "System.Int32[]", ...
    std::string typeName() const;
};

struct ClassNode : Node {
    ClassNode() : Node(Kind::Class) {}
    std::string name;
    std::string libraryName;  // empty for system classes
    bool systemClass = false;
    bool hasTypes = false;  // member types were written
    std::vector<std::string> memberNames;
    std::vector<MemberType> memberTypes;  // empty unless hasTypes
    std::vector<Value> values;            // one per member name

    // The value of the first member of that name, or nullptr.
    const Value* member(const std::string& name) const;
};

struct ArrayNode : Node {
    ArrayNode() : Node(Kind::Array) {}
    enum class Shape : uint8_t { Single, Jagged, Rectangular, SingleOffset, JaggedOffset, RectangularOffset };
    Shape shape = Shape::Single;
    std::vector<int32_t> lengths;      // one per dimension
    std::vector<int32_t> lowerBounds;  // offset shapes only
    MemberType elementType;
    uint32_t length = 0;  // number of elements (product of lengths)

    // Elements of primitive type are kept packed: fixed-size types as their
    // little-endian bytes, Char and Decimal as text.
    bool primitiveElements() const { return elementType.binaryType == BinaryType::Primitive; }
    std::vector<uint8_t> raw;
    std::vector<std::string> texts;
    // Other elements: the non-null ones with their index (the rest are null,
    // so long runs of nulls cost nothing).
    std::vector<std::pair<uint32_t, Value>> elements;

    Primitive primitiveAt(uint32_t i) const;  // primitiveElements() only
    Value at(uint32_t i) const;
    // The elements of a one-dimensional Int32 array, else nothing.
    std::optional<std::vector<int32_t>> int32Elements() const;
};

struct StringNode : Node {
    StringNode() : Node(Kind::String) {}
    std::string text;  // as written (UTF-8)
};

// One stream read whole.
struct Document {
    Value root;  // a node, or null
    std::map<int32_t, std::string> libraries;
    std::vector<std::unique_ptr<Node>> nodes;  // owns every node of the tree

    const ClassNode* rootClass() const { return root.node ? root.node->asClass() : nullptr; }
};

struct ReadResult {
    std::unique_ptr<Document> document;  // set when the stream was read
    std::string error;                   // why it was not
    bool ok() const { return document != nullptr; }
};

// Limits of the reader; the defaults are far above anything the game writes.
struct ReadLimits {
    // Nesting of objects written inside other objects.
    int maxDepth = 64;
    // Member and element slots kept, per byte of the stream (plus a small
    // allowance): a run of nulls is a few bytes but may stand for many
    // members. What a serialiser writes needs less than one per byte.
    size_t slotsPerByte = 1;
    // Bytes of names copied from a class read before into an object that
    // reuses its metadata, per byte of the stream (plus 64 KiB): a ten-byte
    // record may name a class of long names. A serialiser's objects of one
    // class copy a few short names each.
    size_t copiedBytesPerByte = 4;
};

ReadResult read(const uint8_t* data, size_t size, const ReadLimits& limits = {});
inline ReadResult read(const std::vector<uint8_t>& bytes, const ReadLimits& limits = {}) {
    return read(bytes.data(), bytes.size(), limits);
}

// ------------------------------------------------------------------ writer

// A member of a class to write: an Int32, a Boolean, or an Int32 array
// (nullptr: an absent array, written as a null).
struct WriteMember {
    enum class Kind { Int32, Boolean, Int32Array };
    std::string name;
    Kind kind = Kind::Int32;
    int32_t int32 = 0;
    bool boolean = false;
    const std::vector<int32_t>* array = nullptr;

    static WriteMember ofInt32(std::string n, int32_t v) {
        WriteMember m;
        m.name = std::move(n);
        m.kind = Kind::Int32;
        m.int32 = v;
        return m;
    }
    static WriteMember ofBoolean(std::string n, bool v) {
        WriteMember m;
        m.name = std::move(n);
        m.kind = Kind::Boolean;
        m.boolean = v;
        return m;
    }
    static WriteMember ofInt32Array(std::string n, const std::vector<int32_t>* v) {
        WriteMember m;
        m.name = std::move(n);
        m.kind = Kind::Int32Array;
        m.array = v;
        return m;
    }
};

// One stream whose root is an object of `className` from `libraryName`:
// header (root id 1), library (id 2), the class with its member names and
// types, the member values (arrays as references), one array record per
// array referenced (ids from 3 in the order of the references; an array
// named by two members is written once) and the end record.
std::vector<uint8_t> writeClass(const std::string& className, const std::string& libraryName,
                                const std::vector<WriteMember>& members);

// The stream writeClass makes for one shape of a class: the members' names
// and kinds, every array of a given length and named by one member only,
// none absent. Within that shape only the values change, each in bytes of
// its own, so a stream is the stored bytes with the values patched in, and a
// stream of that shape is recognised by comparing the bytes around the
// values. The places are found once, from writeClass's own output (each
// value changed alone), not from a second description of the format.
class FixedLayout {
public:
    // `members`: the shape; their values do not matter, an array member's
    // vector gives its length. The layout is not usable() when the shape
    // cannot be fixed (an absent or shared array) or when a value does not
    // lie in bytes of its own.
    FixedLayout(const std::string& className, const std::string& libraryName, const std::vector<WriteMember>& members);

    bool usable() const { return usable_; }
    // The stream with every value zero or false: copy it, then patch.
    const std::vector<uint8_t>& stream() const { return stream_; }
    // Where member i's value starts: its four bytes (Int32), its byte
    // (Boolean), or its first element, four bytes each (Int32 array).
    size_t valueAt(size_t member) const { return valueAt_[member]; }
    size_t arrayLength(size_t member) const { return arrayLength_[member]; }
    // Whether `data` is a stream of this shape: the same size and the same
    // bytes everywhere outside the values.
    bool matches(const uint8_t* data, size_t size) const;

private:
    struct Span {
        size_t begin, end;
    };
    bool usable_ = false;
    std::vector<uint8_t> stream_;
    std::vector<size_t> valueAt_;
    std::vector<size_t> arrayLength_;
    std::vector<Span> fixed_;  // the bytes around the values, in order
};

}  // namespace mivrel::nrbf
