/*
 * Carries the progress record between memory and one file, and keeps in g_notARecord a note of the
 * last load that found something else there. loadFile() sets or clears the note, and write() acts
 * on it before replacing the file. The note lives in memory only, so loadFile() has to run before
 * write() for a foreign file to be kept.
 */
#include "progress/saveandload.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/storage/file_util.h"
#include "progress/alldata.h"

namespace mivrel {

namespace {
// The save file last read that was not a record: where it is and what it
// held ("unreadable" or "otherclass"). The next write to that path moves it
// aside first.
struct NotARecord {
    std::string path;
    std::string label;
};
std::optional<NotARecord> g_notARecord;

}  // namespace

std::string saveandload::path() { return Engine::get().persistentDataPath() + kFileName; }

std::string saveandload::moveAside(const std::string& label) {
    // The mivrel:: prefix selects the free function; unqualified, the name would find this
    // one-parameter member instead.
    return mivrel::moveAside(std::filesystem::path(path()), label).string();
}

void saveandload::save() {
    if (!alldata::Instance) return;
    write(alldataformatter(*alldata::Instance));
}

bool saveandload::write(const alldataformatter& snapshot) {
    const std::string p = path();
    Trace::line("save " + p);
    std::filesystem::path file(p);
    std::error_code ec;
    if (g_notARecord && g_notARecord->path == p) {
        // symlink_status does not follow links, so a dangling link still counts as something to
        // move. If nothing is there any more, the note is simply dropped.
        if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
            std::string aside = moveAside(g_notARecord->label);
            if (aside.empty()) {
                // Saving now would destroy what the player had; the file
                // stays, and the next save point tries again.
                Trace::line("save refused " + p + ": the " + g_notARecord->label + " file there cannot be moved aside");
                return false;
            }
            Trace::line("save kept " + aside);
        }
        g_notARecord.reset();
    }
    // ec is not examined: the result of the write below decides whether the save succeeded.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (!writeFileAtomically(file, snapshot.serialize())) {
        // Nothing is shown to the player; the previous save stays as it was.
        Trace::line("save failed " + p);
        return false;
    }
    return true;
}

std::optional<alldataformatter> saveandload::load() {
    LoadResult r = loadFile();
    // The record is a member of r, so without std::move the return would copy it.
    if (r.status == LoadResult::Status::Read) return std::move(r.record);
    return std::nullopt;
}

saveandload::LoadResult saveandload::loadFile() {
    LoadResult out = readFile();
    const std::string p = path();
    if (out.status == LoadResult::Status::Unreadable) g_notARecord = NotARecord{p, "unreadable"};
    else if (out.status == LoadResult::Status::OtherClass) g_notARecord = NotARecord{p, "otherclass"};
    else if (g_notARecord && g_notARecord->path == p) g_notARecord.reset();
    return out;
}

saveandload::LoadResult saveandload::readFile() {
    LoadResult out;
    const std::filesystem::path file(path());
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;  // NoFile
    std::optional<std::vector<uint8_t>> bytes = readWholeFile(file, kMaxFileBytes);
    // A file over kMaxFileBytes ends here too, so loadFile() notes it as unreadable and the next
    // write moves it aside.
    if (!bytes) {
        out.status = LoadResult::Status::Unreadable;
        out.detail = "the file cannot be read";
        return out;
    }
    SaveFileRead r = alldataformatter::deserialize(*bytes);
    switch (r.status) {
        case SaveFileRead::Status::Read:
            out.status = LoadResult::Status::Read;
            out.record = std::move(r.record);
            break;
        case SaveFileRead::Status::OtherClass:
            out.status = LoadResult::Status::OtherClass;
            out.detail = r.className;
            break;
        case SaveFileRead::Status::Unreadable:
            out.status = LoadResult::Status::Unreadable;
            out.detail = r.reason;
            break;
    }
    return out;
}

}  // namespace mivrel
