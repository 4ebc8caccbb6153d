// The progress record: everything the player owns and has achieved.
//
// One record lives for the whole run. It sits on an object of the start-up
// scene that survives every scene load, reads the save file when it is
// created, and is reached from every script through alldata::Instance.
// Scripts read and change its fields directly; the file changes only at the
// save points (save(), or savenow for the next frame).
//
// Score changes go through addScore (progress/score.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/scene/behaviour.h"
#include "progress/saved_fields.h"

namespace mivrel {

class alldataformatter;

class alldata : public Behaviour {
public:
    alldata();

    // The record of the run; set when the record is created.
    static alldata* Instance;

    // The saved fields, with their start values (progress/saved_fields.h
    // says what each one is). Arrays always hold four numbers: a save file's
    // arrays are brought to four when it is read.
#define MIVREL_DECLARE_INT32(name, start) int32_t name = start;
#define MIVREL_DECLARE_BOOL(name, start) bool name = start;
#define MIVREL_DECLARE_ARRAY(name, start) std::vector<int32_t> name{MIVREL_SAVED_START start};
    MIVREL_SAVED_INT32_FIELDS(MIVREL_DECLARE_INT32)
    MIVREL_SAVED_BOOL_FIELDS(MIVREL_DECLARE_BOOL)
    MIVREL_SAVED_ARRAY_FIELDS(MIVREL_DECLARE_ARRAY)
#undef MIVREL_DECLARE_INT32
#undef MIVREL_DECLARE_BOOL
#undef MIVREL_DECLARE_ARRAY

    // When true, the file is written on the record's next frame. Not saved.
    bool savenow = false;

    // Writes the save file now.
    void save();

    void awake() override;
    void update() override;
    void onDestroy() override;

    // Takes over every saved field of a record read from the save file.
    // Arrays of another length than four, and absent ones, come out as four
    // numbers (missing ones 0, extra ones dropped), so no script indexes
    // outside an array.
    void takeOver(const alldataformatter& read);
};

}  // namespace mivrel
