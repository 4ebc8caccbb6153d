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

namespace mivrel {

class alldata;
struct SaveFileRead;

class alldataformatter {
public:
    using Array = std::shared_ptr<const std::vector<int32_t>>;

    // The class name the save file's root object carries.
    static constexpr const char* kClassName = "alldataformatter";

    int32_t allscore = 0;
    int32_t activecar = 0;
    bool backsound = false;
    bool gamesound = false;
    bool whitecolor = false;
    bool blackcolor = false;
    bool redcolor = false;
    bool yellowcolor = false;
    bool greencolor = false;
    bool bluecolor = false;
    bool purblecolor = false;
    bool orangecolor = false;
    bool graycolor = false;
    bool tire1 = false;
    bool tire2 = false;
    bool tire3 = false;
    bool tire4 = false;
    bool tire5 = false;
    bool tire6 = false;
    bool tire7 = false;
    bool tire8 = false;
    bool tire9 = false;
    bool tire10 = false;
    bool tire11 = false;
    bool tire12 = false;
    bool tire13 = false;
    bool tire14 = false;
    bool tire15 = false;
    bool tire16 = false;
    bool tire17 = false;
    bool tire18 = false;
    bool tire19 = false;
    bool style0 = false;
    bool style1 = false;
    bool style2 = false;
    bool style3 = false;
    bool style4 = false;
    bool style5 = false;
    bool style6 = false;
    bool style7 = false;
    bool style8 = false;
    bool style9 = false;
    bool style10 = false;
    Array car0;
    Array car1;
    Array car2;
    Array car3;
    Array car4;
    Array car5;
    Array car6;
    Array car7;
    Array car8;
    Array car9;
    Array raceprogress;

    // Empty: zeros, falses and null arrays (what a reader fills in).
    alldataformatter() = default;
    // A snapshot of `record`; its arrays are shared, not copied.
    explicit alldataformatter(const alldata& record);

    // The save file's bytes: one MS-NRBF stream of this object.
    std::vector<uint8_t> serialize() const;

    // Reads one stream.
    static SaveFileRead deserialize(const uint8_t* data, size_t size);
    static SaveFileRead deserialize(const std::vector<uint8_t>& bytes);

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

}  // namespace mivrel
