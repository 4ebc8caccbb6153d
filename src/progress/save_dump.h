// What `mivrel --dump-save FILE` prints: the fields of a save file as read,
// before the record evens out its arrays.
//
//   a progress record:   the 54 `name=value` lines            exit 0
//   another class:       `notalldataformatter CLASSNAME`      exit 3
//   unreadable, missing: `unreadable: REASON`                 exit 4
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace mivrel {

struct SaveDump {
    int exitCode = 0;
    std::string text;  // for standard output, one line or 54
};

SaveDump dumpSave(const std::vector<uint8_t>& bytes);
SaveDump dumpSaveFile(const std::filesystem::path& file);

}  // namespace mivrel
