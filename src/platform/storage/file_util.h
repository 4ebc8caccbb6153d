// Small file helpers shared by the save file and the settings store.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mivrel {

// Writes `bytes` to `path` through a sibling temporary file that is flushed
// to the device and then renamed over `path`: a crash or a full disk leaves
// either the old file or the new one, never a mix. Returns false on failure
// (and removes the temporary file).
bool writeFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// The whole file, or nothing if it cannot be opened or read. Only regular
// files are read (a FIFO, a device or a directory gives nothing, at once);
// files larger than `maxBytes` are refused.
std::optional<std::vector<uint8_t>> readWholeFile(const std::filesystem::path& path, size_t maxBytes = 64u << 20);

// Moves `file` aside, renamed (never copied or deleted) to
// `<file>.<label>-<UTC time>`, the time as 20261223T171950Z; when that name
// is taken (two files set aside within a second) a number follows the time:
// -2, -3 and so on. Returns the new path, or an empty path when the file
// could not be moved.
std::filesystem::path moveAside(const std::filesystem::path& file, const std::string& label);

// The game's data directory: $XDG_DATA_HOME/mivrel/files, or
// ~/.local/share/mivrel/files when XDG_DATA_HOME is unset or empty.
std::filesystem::path defaultDataDir();

// The directory of the running program (where files made with it at build
// time sit), or an empty path when it cannot be told.
std::filesystem::path programDirectory();

}  // namespace mivrel
