#include "progress/saveandload.h"

#include <filesystem>
#include <system_error>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/storage/file_util.h"
#include "progress/alldata.h"

namespace mivrel {

std::string saveandload::path() { return Engine::get().persistentDataPath() + kFileName; }

void saveandload::save() {
    if (!alldata::Instance) return;
    write(alldataformatter(*alldata::Instance));
}

bool saveandload::write(const alldataformatter& snapshot) {
    const std::string p = path();
    Trace::line("save " + p);
    std::filesystem::path file(p);
    std::error_code ec;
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
    if (r.status == LoadResult::Status::Read) return std::move(r.record);
    return std::nullopt;
}

saveandload::LoadResult saveandload::loadFile() {
    LoadResult out;
    const std::filesystem::path file(path());
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return out;  // NoFile
    std::optional<std::vector<uint8_t>> bytes = readWholeFile(file, kMaxFileBytes);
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
