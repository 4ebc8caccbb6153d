// The persistent key-value settings store: integers, floats and strings,
// read with a default that is returned for a key never written.
//
// The store lives in one file of the data directory. Values set during a
// frame are written out at the end of that frame (and when the store is
// closed), through a new file renamed over the old one, so the file is never
// half written. A damaged file is set aside (renamed, never deleted, to
// `<file>.unreadable-<UTC time>` like an unreadable save) and the store
// starts empty.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace mivrel {

class SettingsStore {
public:
    // Opens (or prepares) the store file at `file`; nothing is created until
    // the first value is written.
    explicit SettingsStore(std::filesystem::path file);
    ~SettingsStore();

    void setInt(const std::string& key, int32_t value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);
    int32_t getInt(const std::string& key, int32_t def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

    // Writes pending changes now; returns false if the file could not be written.
    bool flush();
    bool dirty() const { return dirty_; }
    // Whether the end of a frame should write: there are changes, and the
    // last write did not fail since the latest of them. A failed write (a
    // full disk, a data directory that cannot be made) is not retried every
    // frame; the next change tries again, and so does closing the store.
    bool writeDue() const { return dirty_ && !writeFailed_; }
    const std::filesystem::path& file() const { return file_; }
    // Where a damaged store file was moved to at open; empty if none was.
    const std::filesystem::path& setAside() const { return setAside_; }

private:
    using Value = std::variant<int32_t, float, std::string>;
    void set(const std::string& key, Value v);
    void readFile();
    std::filesystem::path file_;
    std::filesystem::path setAside_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    bool writeFailed_ = false;
};

}  // namespace mivrel
