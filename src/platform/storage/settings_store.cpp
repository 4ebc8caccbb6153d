/*
 * Keeps typed settings in a sorted map and mirrors them in a text file of tab-separated lines. The
 * constructor parses the file into the map; after that the getters and setters work in memory
 * alone, and flush rewrites the whole file from the map. A setter that changes something raises
 * dirty_, and flush lowers it once the write has succeeded, so closing the store writes only when
 * something is pending. escape and unescape must stay exact inverses, because keys and strings
 * share the file with its separators.
 */
#include "platform/storage/settings_store.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/core/log.h"
#include "platform/storage/file_util.h"

namespace mivrel {
namespace {

// readFile compares the first line with this whole text, so changing it makes existing files count
// as damaged.
constexpr const char* kMagic = "mivrel-settings 1";

// The backslash is escaped along with the separators; otherwise a key holding a real backslash
// followed by t would come back as a tab.
std::string escape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Gives nullopt for a backslash at the end or before an unknown letter, and readFile then rejects
// the whole file.
std::optional<std::string> unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) return std::nullopt;
        switch (s[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return out;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) { readFile(); }

SettingsStore::~SettingsStore() { flush(); }

void SettingsStore::readFile() {
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return;
    auto bytes = readWholeFile(file_);
    bool ok = bytes.has_value();
    // Entries gather here and reach values_ only after the last line has parsed, so a damaged file
    // never leaves half its settings loaded.
    std::map<std::string, Value> read;
    if (ok) {
        std::string text(bytes->begin(), bytes->end());
        size_t pos = 0;
        bool first = true;
        while (ok && pos < text.size()) {
            size_t nl = text.find('\n', pos);
            if (nl == std::string::npos) {
                ok = false;  // every line ends with a newline; a cut file does not
                break;
            }
            std::string line = text.substr(pos, nl - pos);
            pos = nl + 1;
            if (first) {
                ok = line == kMagic;
                first = false;
                continue;
            }
            size_t t1 = line.find('\t');
            size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
            // The type letter is a single character, so the first tab must be at index 1 and the
            // key starts at index 2. For type i, key volume and value 7, t2 is 8 and the key is
            // the 6 characters from index 2.
            if (t1 != 1 || t2 == std::string::npos) {
                ok = false;
                break;
            }
            auto key = unescape(line.substr(2, t2 - 2));
            auto val = unescape(line.substr(t2 + 1));
            if (!key || !val) {
                ok = false;
                break;
            }
            char* end = nullptr;
            switch (line[0]) {
                case 'i': {
                    long v = std::strtol(val->c_str(), &end, 10);
                    // An empty value needs its own test, since strtol then leaves end on the
                    // terminator as after a full parse. A value of 7x fails because end rests on
                    // the x.
                    if (val->empty() || *end || v < INT32_MIN || v > INT32_MAX) ok = false;
                    else read[*key] = static_cast<int32_t>(v);
                    break;
                }
                case 'f': {
                    float v = std::strtof(val->c_str(), &end);
                    if (val->empty() || *end) ok = false;
                    else read[*key] = v;
                    break;
                }
                case 's': read[*key] = *val; break;
                default: ok = false;
            }
        }
        if (first) ok = false;  // empty file: no magic line
    }
    if (ok) {
        values_ = std::move(read);
        return;
    }
    // Damaged or unreadable: kept for inspection under a name that says so,
    // as the save file is, and the store starts with defaults.
    setAside_ = moveAside(file_, "unreadable");
    if (!setAside_.empty()) Trace::line("settings kept " + setAside_.string());
    else Trace::line("settings file " + file_.string() + " unreadable and cannot be moved aside");
}

void SettingsStore::set(const std::string& key, Value v) {
    auto it = values_.find(key);
    // Variants are equal only if type and value both match, so replacing integer 1 with float 1 is
    // a change. Setting the same integer every frame causes no write.
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
    writeFailed_ = false;
}

void SettingsStore::setInt(const std::string& key, int32_t value) { set(key, value); }
void SettingsStore::setFloat(const std::string& key, float value) { set(key, value); }
void SettingsStore::setString(const std::string& key, const std::string& value) { set(key, value); }

int32_t SettingsStore::getInt(const std::string& key, int32_t def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // Nothing is converted: a key last set as a float or string gives def here.
    if (auto* v = std::get_if<int32_t>(&it->second)) return *v;
    return def;
}

float SettingsStore::getFloat(const std::string& key, float def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

std::string SettingsStore::getString(const std::string& key, const std::string& def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return def;
}

bool SettingsStore::flush() {
    // Tests dirty_ and not writeFailed_, so a direct call tries again even after a failed write.
    if (!dirty_) return true;
    std::string text = std::string(kMagic) + "\n";
    for (auto& [key, v] : values_) {
        char buf[64];
        if (auto* i = std::get_if<int32_t>(&v)) {
            text += "i\t" + escape(key) + "\t" + std::to_string(*i) + "\n";
        } else if (auto* f = std::get_if<float>(&v)) {
            // Nine significant digits are enough to read back the identical float: 0.1f is written
            // as 0.100000001.
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
            text += "f\t" + escape(key) + "\t" + buf + "\n";
        } else {
            text += "s\t" + escape(key) + "\t" + escape(std::get<std::string>(v)) + "\n";
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(file_.parent_path(), ec);
    if (!writeFileAtomically(file_, std::vector<uint8_t>(text.begin(), text.end()))) {
        // dirty_ stays set, so the values are still pending, while writeDue turns false until the
        // next change.
        writeFailed_ = true;
        return false;
    }
    dirty_ = false;
    writeFailed_ = false;
    return true;
}

}  // namespace mivrel
