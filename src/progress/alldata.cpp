#include "progress/alldata.h"

#include <algorithm>

#include "progress/alldataformatter.h"
#include "progress/saveandload.h"
#include "progress/saved_fields.h"

namespace mivrel {

alldata* alldata::Instance = nullptr;

alldata::alldata() {
    bindCall("save", [this] { save(); });
}

void alldata::save() { saveandload::save(); }

void alldata::awake() {
    gameObject().dontDestroyOnLoad();
    Instance = this;
    saveandload::LoadResult r = saveandload::loadFile();
    switch (r.status) {
        case saveandload::LoadResult::Status::Read: takeOver(*r.record); break;
        case saveandload::LoadResult::Status::NoFile:
        case saveandload::LoadResult::Status::OtherClass:
            // A first start (or a file that is not ours): the starting values
            // go to the file a second from now.
            invoke("save", 1.0f);
            break;
        case saveandload::LoadResult::Status::Unreadable:
            // Starting values, and the file stays as it is until the next
            // save point replaces it.
            break;
    }
}

void alldata::update() {
    if (savenow) {
        savenow = false;
        save();
    }
}

void alldata::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

namespace {
std::vector<int32_t> fourNumbers(const alldataformatter::Array& a) {
    std::vector<int32_t> out(savedfields::kArrayLength, 0);
    if (a) std::copy_n(a->begin(), std::min(a->size(), out.size()), out.begin());
    return out;
}
}  // namespace

void alldata::takeOver(const alldataformatter& f) {
#define MIVREL_COPY(name, start) name = f.name;
    MIVREL_SAVED_INT32_FIELDS(MIVREL_COPY)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_COPY)
#undef MIVREL_COPY
#define MIVREL_FOUR(name, start) name = fourNumbers(f.name);
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_FOUR)
#undef MIVREL_FOUR
}

}  // namespace mivrel
