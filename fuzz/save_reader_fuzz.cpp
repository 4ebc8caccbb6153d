// Fuzz target of the save file reader: any bytes at all go through the
// MS-NRBF reader and the progress record's field reader, as a save file
// found on disk would.
//
// Besides the sanitizers' own checks it stops (abort) when
//  - the fast reader of the record's own layout and the general parser read
//    an input differently, or the fast writer and the general writer write a
//    record differently;
//  - a stream read as a record does not read back the same after the game
//    writes it again (the record it saves must be the record it read);
//  - a stream the reader refuses gives no reason;
//  - reading one input keeps more memory live at once than a fixed multiple
//    of the input's size: the reader checks every length against the bytes
//    left before it allocates, so its memory grows with the file, never with
//    the numbers written in it.
//
// Built two ways (see fuzz/README.md): with libFuzzer under clang, and as a
// plain replay program that runs the corpus and a few thousand mutations of
// it on every test run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/alloc_meter.h"
#include "platform/storage/nrbf.h"
#include "progress/alldataformatter.h"

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "save reader fuzz: %s\n", what);
    std::abort();
}

// Everything a read gives, as one text.
std::string outcome(const mivrel::SaveFileRead& r) {
    using mivrel::SaveFileRead;
    switch (r.status) {
        case SaveFileRead::Status::Read: return "read\n" + r.record->describe();
        case SaveFileRead::Status::OtherClass: return "other class " + r.className;
        case SaveFileRead::Status::Unreadable: return "unreadable: " + r.reason;
    }
    return "?";
}

void readOnce(const uint8_t* data, size_t size) {
    using mivrel::alldataformatter;
    using mivrel::SaveFileRead;
    SaveFileRead r = alldataformatter::deserialize(data, size);
    // The record's own layout, read at the values' places, and the general
    // parser must agree on every input; and whatever the fast path takes the
    // general parser reads as a record.
    SaveFileRead general = alldataformatter::deserializeByGeneralParser(data, size);
    if (outcome(r) != outcome(general)) fault("the fast reader and the general parser disagree");
    if (alldataformatter::readOwnLayout(data, size) && general.status != SaveFileRead::Status::Read)
        fault("the fast reader takes a stream the general parser does not read as a record");
    switch (r.status) {
        case SaveFileRead::Status::Read: {
            std::string text = r.record->describe();
            std::vector<uint8_t> written = r.record->serialize();
            if (written != r.record->serializeByGeneralWriter())
                fault("the fast writer and the general writer write different bytes");
            SaveFileRead again = alldataformatter::deserialize(written);
            if (again.status != SaveFileRead::Status::Read) fault("a record read does not read back once written");
            if (again.record->describe() != text) fault("a record read reads back different once written");
            break;
        }
        case SaveFileRead::Status::OtherClass:
            if (r.className.empty()) fault("another class without a name");
            break;
        case SaveFileRead::Status::Unreadable:
            if (r.reason.empty()) fault("an unreadable stream without a reason");
            break;
    }
    // The general reader on its own: walk what it built.
    mivrel::nrbf::ReadResult doc = mivrel::nrbf::read(data, size);
    if (!doc.ok()) {
        if (doc.error.empty()) fault("a refused stream without a reason");
        return;
    }
    for (const auto& n : doc.document->nodes) {
        (void)n->typeName();
        if (const mivrel::nrbf::ArrayNode* a = n->asArray())
            for (uint32_t i = 0; i < a->length && i < 64; ++i) (void)a->at(i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mivrel::fuzz::AllocMeter meter;
    readOnce(data, size);
    if (meter.peakBytes() > mivrel::fuzz::allowedBytes(size)) {
        std::fprintf(stderr, "save reader fuzz: %zu bytes live at once for an input of %zu bytes (allowed %zu)\n",
                     meter.peakBytes(), size, mivrel::fuzz::allowedBytes(size));
        std::abort();
    }
    return 0;
}
