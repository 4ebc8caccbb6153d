// Writing and reading the save file.
//
// The file's path is the data directory's path with "gamefile.zorv"
// appended directly, no separator between them: it lies beside the data
// directory, named after it. A save writes the whole record through a
// temporary file renamed over the old one, so a crash or a full disk in the
// middle of a save leaves the previous save whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "progress/alldataformatter.h"

namespace mivrel {

class saveandload {
public:
    static constexpr const char* kFileName = "gamefile.zorv";
    // A real save is about 1 KB; anything past this is not one of ours.
    static constexpr size_t kMaxFileBytes = 256 * 1024;

    // Writes the snapshot of alldata::Instance to the save file (nothing
    // without a record).
    static void save();
    // The record read from the save file, or nothing: no file, another
    // class, or a file that cannot be read.
    static std::optional<alldataformatter> load();

    // --- the same, with the details the record and the tools need ---

    static std::string path();

    // Writes one snapshot; false if the file could not be written (the old
    // one is then untouched).
    static bool write(const alldataformatter& snapshot);

    struct LoadResult {
        enum class Status { NoFile, Read, OtherClass, Unreadable };
        Status status = Status::NoFile;
        std::optional<alldataformatter> record;  // Status::Read
        std::string detail;                      // the other class, or why it could not be read
    };
    static LoadResult loadFile();
};

}  // namespace mivrel
