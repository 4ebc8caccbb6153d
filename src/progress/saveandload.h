// Writing and reading the save file.
//
// The file's path is the data directory's path with "gamefile.zorv"
// appended directly, no separator between them: it lies beside the data
// directory, named after it. A save writes the whole record through a
// temporary file renamed over the old one, so a crash or a full disk in the
// middle of a save leaves the previous save whole.
//
// A file the game could not take as its record (a damaged stream, or another
// class) is never saved over: before the first save to that path it is moved
// aside as `gamefile.zorv.unreadable-<time>` or `gamefile.zorv.otherclass-<time>`
// (UTC, e.g. 20261223T171950Z), so the player's old data stays on disk.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "progress/alldataformatter.h"

namespace mivrel {

class saveandload {
public:
    static constexpr const char* kFileName = "gamefile.zorv";
    // A real save is about 1 KB, but a record's arrays may be of any length
    // and the serialiser writes them whole; the reader's own allocations are
    // bounded by the bytes of the file. Past this a file is not read at all.
    static constexpr size_t kMaxFileBytes = 64u << 20;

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
    // Reads the save file. A file that is there but is not a record is
    // remembered, to be moved aside by the next write to this path.
    static LoadResult loadFile();

    // Moves the file at path() aside under `<path>.<label>-<time>` and
    // returns the new path, or an empty string when it could not be moved.
    static std::string moveAside(const std::string& label);

private:
    static LoadResult readFile();
};

}  // namespace mivrel
