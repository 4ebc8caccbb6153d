// The saved snapshot of the progress record: the 54 saved fields of alldata,
// with the same names, in the same order, as one serialisable object.
//
// A snapshot of the record shares its arrays (nothing is copied); a snapshot
// read from a file owns its arrays, as read, whatever their length, or null
// for an array the file leaves out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "progress/saved_fields.h"

namespace mivrel {

class alldata;
struct SaveFileRead;

class alldataformatter {
public:
    using Array = std::shared_ptr<const std::vector<int32_t>>;

    // The class name the save file's root object carries.
    static constexpr const char* kClassName = "alldataformatter";

    // The saved fields (progress/saved_fields.h), empty: zeros, falses and
    // null arrays.
#define MIVREL_DECLARE_INT32(name, start) int32_t name = 0;
#define MIVREL_DECLARE_BOOL(name, start) bool name = false;
#define MIVREL_DECLARE_ARRAY(name, start) Array name;
    MIVREL_SAVED_INT32_FIELDS(MIVREL_DECLARE_INT32)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_DECLARE_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_DECLARE_ARRAY)
#undef MIVREL_DECLARE_INT32
#undef MIVREL_DECLARE_BOOL
#undef MIVREL_DECLARE_ARRAY

    // Empty: zeros, falses and null arrays (what a reader fills in).
    alldataformatter() = default;
    // A snapshot of `record`; its arrays are shared, not copied.
    explicit alldataformatter(const alldata& record);

    // The save file's bytes: one MS-NRBF stream of this object. A record of
    // the game's own shape (every array four numbers and its own) is the
    // stored stream of that shape with the values patched in; any other goes
    // through the general writer. Both give the same bytes.
    std::vector<uint8_t> serialize() const;
    std::vector<uint8_t> serializeByGeneralWriter() const;

    // Reads one stream. A stream laid out exactly as serialize() lays out a
    // record of the game's own shape is read at the values' places; any other
    // (members in another order or missing, other types, other lengths,
    // another class, a damaged file) goes through the general parser. Both
    // give the same result.
    static SaveFileRead deserialize(const uint8_t* data, size_t size);
    static SaveFileRead deserialize(const std::vector<uint8_t>& bytes);
    static SaveFileRead deserializeByGeneralParser(const uint8_t* data, size_t size);
    static SaveFileRead deserializeByGeneralParser(const std::vector<uint8_t>& bytes);
    // The record when the stream has the game's own layout, else nothing.
    static std::optional<alldataformatter> readOwnLayout(const uint8_t* data, size_t size);

    // The 54 fields as `name=value` lines in field order: true/false,
    // decimal numbers, arrays comma-separated, `null` for an absent array.
    std::string describe() const;
};

// What reading a save file's stream gave.
struct SaveFileRead {
    enum class Status { Read, OtherClass, Unreadable };
    Status status = Status::Unreadable;
    std::optional<alldataformatter> record;  // Status::Read
    std::string className;                   // Status::OtherClass: the root's class
    std::string reason;                      // Status::Unreadable
};

inline SaveFileRead alldataformatter::deserialize(const std::vector<uint8_t>& bytes) {
    return deserialize(bytes.data(), bytes.size());
}
inline SaveFileRead alldataformatter::deserializeByGeneralParser(const std::vector<uint8_t>& bytes) {
    return deserializeByGeneralParser(bytes.data(), bytes.size());
}

}  // namespace mivrel
