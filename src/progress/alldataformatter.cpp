#include "progress/alldataformatter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/storage/nrbf.h"
#include "progress/alldata.h"
#include "progress/build_settings.h"
#include "progress/saved_fields.h"

namespace mivrel {

namespace {
// The record's arrays, shared without copying: the snapshot lives only as
// long as the save that makes it, and the record outlives it.
alldataformatter::Array share(const std::vector<int32_t>& v) {
    return alldataformatter::Array(std::shared_ptr<void>(), &v);
}
}  // namespace

alldataformatter::alldataformatter(const alldata& r) {
#define MIVREL_COPY(name, start) name = r.name;
    MIVREL_SAVED_INT32_FIELDS(MIVREL_COPY)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_COPY)
#undef MIVREL_COPY
#define MIVREL_SHARE(name, start) name = share(r.name);
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_SHARE)
#undef MIVREL_SHARE
}

namespace {

// The members to write, in field order.
std::vector<nrbf::WriteMember> writeMembers(const alldataformatter& f) {
    std::vector<nrbf::WriteMember> members;
    members.reserve(savedfields::kInt32Count + savedfields::kBoolCount + savedfields::kArrayCount);
#define MIVREL_INT(name, start) members.push_back(nrbf::WriteMember::ofInt32(#name, f.name));
#define MIVREL_BOOL(name, start) members.push_back(nrbf::WriteMember::ofBoolean(#name, f.name));
#define MIVREL_ARRAY(name, start) members.push_back(nrbf::WriteMember::ofInt32Array(#name, f.name.get()));
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    return members;
}

// The stream of a record of the game's own shape, every array four numbers
// of its own: made once, by the general writer.
const nrbf::FixedLayout& ownLayout() {
    static const nrbf::FixedLayout layout = [] {
        alldataformatter shape;
#define MIVREL_ARRAY(name, start) shape.name = std::make_shared<const std::vector<int32_t>>(savedfields::kArrayLength);
        MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_ARRAY
        return nrbf::FixedLayout(alldataformatter::kClassName, kCodeModuleName, writeMembers(shape));
    }();
    return layout;
}

void store32(uint8_t* p, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    p[0] = static_cast<uint8_t>(u);
    p[1] = static_cast<uint8_t>(u >> 8);
    p[2] = static_cast<uint8_t>(u >> 16);
    p[3] = static_cast<uint8_t>(u >> 24);
}
int32_t load32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// Whether the record has the game's own shape: every array there, four
// numbers long, and no two fields sharing one (a shared array is written
// once and referenced twice, which moves everything after it).
bool hasOwnShape(const alldataformatter& f) {
    const std::vector<int32_t>* arrays[savedfields::kArrayCount];
    int n = 0;
#define MIVREL_ARRAY(name, start) arrays[n++] = f.name.get();
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_ARRAY
    for (int i = 0; i < n; ++i) {
        if (!arrays[i] || arrays[i]->size() != static_cast<size_t>(savedfields::kArrayLength)) return false;
        for (int j = 0; j < i; ++j)
            if (arrays[j] == arrays[i]) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> alldataformatter::serializeByGeneralWriter() const {
    return nrbf::writeClass(kClassName, kCodeModuleName, writeMembers(*this));
}

std::vector<uint8_t> alldataformatter::serialize() const {
    const nrbf::FixedLayout& layout = ownLayout();
    if (!layout.usable() || !hasOwnShape(*this)) return serializeByGeneralWriter();
    std::vector<uint8_t> out = layout.stream();
    uint8_t* p = out.data();
    size_t member = 0;
#define MIVREL_INT(name, start) store32(p + layout.valueAt(member++), name);
#define MIVREL_BOOL(name, start) p[layout.valueAt(member++)] = name ? 1 : 0;
#define MIVREL_ARRAY(name, start)                   \
    {                                               \
        uint8_t* at = p + layout.valueAt(member++); \
        for (int32_t v : *name) {                   \
            store32(at, v);                         \
            at += 4;                                \
        }                                           \
    }
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    return out;
}

std::optional<alldataformatter> alldataformatter::readOwnLayout(const uint8_t* data, size_t size) {
    const nrbf::FixedLayout& layout = ownLayout();
    if (!layout.matches(data, size)) return std::nullopt;
    std::optional<alldataformatter> out(std::in_place);
    alldataformatter& f = *out;
    size_t member = 0;
    // A Boolean is true for any byte but 0, as the general parser reads it.
#define MIVREL_INT(name, start) f.name = load32(data + layout.valueAt(member++));
#define MIVREL_BOOL(name, start) f.name = data[layout.valueAt(member++)] != 0;
#define MIVREL_ARRAY(name, start)                                                   \
    {                                                                               \
        const uint8_t* at = data + layout.valueAt(member++);                        \
        auto a = std::make_shared<std::vector<int32_t>>(savedfields::kArrayLength); \
        for (int32_t & v : *a) {                                                    \
            v = load32(at);                                                         \
            at += 4;                                                                \
        }                                                                           \
        f.name = std::move(a);                                                      \
    }
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    return out;
}

SaveFileRead alldataformatter::deserialize(const uint8_t* data, size_t size) {
    if (std::optional<alldataformatter> own = readOwnLayout(data, size)) {
        SaveFileRead out;
        out.status = SaveFileRead::Status::Read;
        out.record = std::move(own);
        return out;
    }
    return deserializeByGeneralParser(data, size);
}

namespace {

using Outcome = SaveFileRead;

// Reads the fields of the root object by name, as the platform's serialiser
// fills in an object: a member the stream lacks keeps its type's zero (the
// object is made without running its constructor), and an integer member
// written as another integer type is taken when its value fits. A member of
// another kind, or a number out of range, makes the stream unreadable as a
// progress record.
class FieldReader {
public:
    explicit FieldReader(const nrbf::ClassNode& root) : root_(root) {}

    std::string error;

    void int32(const char* name, int32_t& out) {
        const nrbf::Value* v = find(name);
        if (!v) return;
        if (v->kind != nrbf::Value::Kind::Primitive) return wrongType(name, "Int32");
        std::optional<int32_t> n = asInt32(v->primitive);
        if (!n) return wrongType(name, "Int32");
        out = *n;
    }
    void boolean(const char* name, bool& out) {
        const nrbf::Value* v = find(name);
        if (!v) return;
        if (v->kind != nrbf::Value::Kind::Primitive || !v->primitive.isBoolean()) return wrongType(name, "Boolean");
        out = v->primitive.asBoolean();
    }
    void array(const char* name, alldataformatter::Array& out) {
        const nrbf::Value* v = find(name);
        if (!v) return;
        if (v->isNull()) {
            out = nullptr;
            return;
        }
        const nrbf::ArrayNode* a = v->kind == nrbf::Value::Kind::Node ? v->node->asArray() : nullptr;
        std::optional<std::vector<int32_t>> elements;
        if (a) elements = a->int32Elements();
        if (!elements) return wrongType(name, "Int32[]");
        // One array named by two fields is one array here too.
        auto& shared = arrays_[a];
        if (!shared) shared = std::make_shared<const std::vector<int32_t>>(std::move(*elements));
        out = shared;
    }

private:
    const nrbf::Value* find(const char* name) {
        if (!error.empty()) return nullptr;
        // Members come in field order from the game's own writer: look where
        // the field should be first, then anywhere.
        const auto& names = root_.memberNames;
        const size_t n = std::min(names.size(), root_.values.size());
        if (next_ < n && names[next_] == name) return &root_.values[next_++];
        for (size_t i = 0; i < n; ++i)
            if (names[i] == name) {
                next_ = i + 1;
                return &root_.values[i];
            }
        return nullptr;  // not in the stream: the field keeps its zero
    }
    // An integer of any width whose value an Int32 holds.
    static std::optional<int32_t> asInt32(const nrbf::Primitive& p) {
        using PT = nrbf::PrimitiveType;
        switch (p.type) {
            case PT::SByte:
            case PT::Int16:
            case PT::Int32:
            case PT::Int64: {
                int64_t v = std::get<int64_t>(p.value);
                if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
                return static_cast<int32_t>(v);
            }
            case PT::Byte:
            case PT::UInt16:
            case PT::UInt32:
            case PT::UInt64: {
                uint64_t v = std::get<uint64_t>(p.value);
                if (v > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
                return static_cast<int32_t>(v);
            }
            default: return std::nullopt;
        }
    }
    void wrongType(const char* name, const char* want) { error = std::string("member ") + name + " is not " + want; }

    const nrbf::ClassNode& root_;
    size_t next_ = 0;
    std::map<const nrbf::ArrayNode*, alldataformatter::Array> arrays_;
};

}  // namespace

SaveFileRead alldataformatter::deserializeByGeneralParser(const uint8_t* data, size_t size) {
    Outcome out;
    nrbf::ReadResult r = nrbf::read(data, size);
    if (!r.ok()) {
        out.reason = r.error;
        return out;
    }
    const nrbf::Node* root = r.document->root.node;
    const nrbf::ClassNode* cls = root ? root->asClass() : nullptr;
    if (!cls || cls->name != kClassName) {
        out.status = Outcome::Status::OtherClass;
        out.className = root ? root->typeName() : "null";
        return out;
    }
    alldataformatter f;
    FieldReader fr(*cls);
#define MIVREL_INT(name, start) fr.int32(#name, f.name);
#define MIVREL_BOOL(name, start) fr.boolean(#name, f.name);
#define MIVREL_ARRAY(name, start) fr.array(#name, f.name);
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    if (!fr.error.empty()) {
        out.reason = fr.error;
        return out;
    }
    out.status = Outcome::Status::Read;
    out.record = std::move(f);
    return out;
}

std::string alldataformatter::describe() const {
    std::string s;
    s.reserve(800);
#define MIVREL_INT(name, start) s += #name "=" + std::to_string(name) + "\n";
#define MIVREL_BOOL(name, start) s += #name "=" + std::string(name ? "true" : "false") + "\n";
#define MIVREL_ARRAY(name, start)                   \
    s += #name "=";                                 \
    if (!name) s += "null";                         \
    else                                            \
        for (size_t i = 0; i < name->size(); ++i) { \
            if (i) s += ",";                        \
            s += std::to_string((*name)[i]);        \
        }                                           \
    s += "\n";
    MIVREL_SAVED_INT32_FIELDS(MIVREL_INT)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_ARRAY)
#undef MIVREL_INT
#undef MIVREL_BOOL
#undef MIVREL_ARRAY
    return s;
}

}  // namespace mivrel
