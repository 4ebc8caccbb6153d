/*
 * Turns a save file, or bytes already in memory, into printable text and an exit code. The path
 * variant checks what the path names, reads it and passes the bytes to the other variant, which
 * decodes them through alldataformatter and maps the status to a result.
 */
#include "progress/save_dump.h"

#include <system_error>

#include "platform/storage/file_util.h"
#include "progress/alldataformatter.h"
#include "progress/saveandload.h"

namespace mivrel {

namespace {
SaveDump unreadable(const std::string& why) { return {4, "unreadable: " + why + "\n"}; }
}  // namespace

SaveDump dumpSave(const std::vector<uint8_t>& bytes) {
    SaveFileRead r = alldataformatter::deserialize(bytes);
    switch (r.status) {
        case SaveFileRead::Status::Read: return {0, r.record->describe()};
        case SaveFileRead::Status::OtherClass: return {3, "notalldataformatter " + r.className + "\n"};
        case SaveFileRead::Status::Unreadable: break;
    }
    return unreadable(r.reason);
}

SaveDump dumpSaveFile(const std::filesystem::path& file) {
    std::error_code ec;
    // With ec passed, a failed query does not throw: it gives file type none, which, like
    // not_found, ends at "no such file".
    const std::filesystem::file_status st = std::filesystem::status(file, ec);
    if (std::filesystem::is_directory(st)) return unreadable("a directory, not a file");
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) return unreadable("not a regular file");
    if (!std::filesystem::exists(st)) return unreadable("no such file");
    // The game refuses files this large, and so does the dump.
    std::optional<std::vector<uint8_t>> bytes = readWholeFile(file, saveandload::kMaxFileBytes);
    if (!bytes) return unreadable("the file cannot be read or is too large for a save file");
    return dumpSave(*bytes);
}

}  // namespace mivrel
