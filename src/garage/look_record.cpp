/*
 * Reaches the fields of the progress record by number through two tables of pointers to members,
 * one for the cars and one for the look items. Each lookup checks its number before indexing a
 * table. The record getters and the flag getter return references into the caller's record, so a
 * write through a non-const one changes the progress itself, while the ownership test answers
 * false for a bad number instead of stopping.
 */
#include "garage/look_record.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "garage/car_catalogue.h"
#include "platform/core/log.h"
#include "progress/alldata.h"

namespace mivrel {

namespace {

// The position in this table is the car number, so reordering the entries would hand one car's
// record to another.
constexpr std::array<std::vector<int32_t> alldata::*, kCarCount> kRecords{
    &alldata::car0, &alldata::car1, &alldata::car2, &alldata::car3, &alldata::car4,
    &alldata::car5, &alldata::car6, &alldata::car7, &alldata::car8, &alldata::car9,
};

// In item order, as the catalogue numbers them.
constexpr std::array<bool alldata::*, kLookItemCount> kFlags{
    &alldata::whitecolor, &alldata::blackcolor,  &alldata::redcolor,    &alldata::yellowcolor, &alldata::greencolor,
    &alldata::bluecolor,  &alldata::purblecolor, &alldata::orangecolor, &alldata::graycolor,   &alldata::tire1,
    &alldata::tire2,      &alldata::tire3,       &alldata::tire4,       &alldata::tire5,       &alldata::tire6,
    &alldata::tire7,      &alldata::tire8,       &alldata::tire9,       &alldata::tire10,      &alldata::tire11,
    &alldata::tire12,     &alldata::tire13,      &alldata::tire14,      &alldata::tire15,      &alldata::tire16,
    &alldata::tire17,     &alldata::tire18,      &alldata::tire19,      &alldata::style0,      &alldata::style1,
    &alldata::style2,     &alldata::style3,      &alldata::style4,      &alldata::style5,      &alldata::style6,
    &alldata::style7,     &alldata::style8,      &alldata::style9,      &alldata::style10,
};

// Logs the bad number, then aborts: the callers return references and have nothing valid to refer
// to for such a number.
[[noreturn]] void outOfRange(const char* what, int n) {
    Log::error(std::string(what) + ": no number " + std::to_string(n));
    std::abort();
}

}  // namespace

std::vector<int32_t>& carRecord(alldata& data, int car) {
    if (!isCarIndex(car)) outOfRange("carRecord", car);
    std::vector<int32_t>& r = data.*kRecords[static_cast<size_t>(car)];
    // The record reads damaged saves back as four numbers; a record made
    // shorter in memory is brought back to four, so the garage's writes
    // always land inside it.
    if (r.size() < 4) r.resize(4, 0);
    return r;
}

// Cannot lengthen a const record, so the result may hold fewer than four numbers, even none; check
// its size before indexing.
const std::vector<int32_t>& carRecord(const alldata& data, int car) {
    if (!isCarIndex(car)) outOfRange("carRecord", car);
    return data.*kRecords[static_cast<size_t>(car)];
}

// Goes through the const lookup, which leaves a short record as it is, hence the test for an empty
// one. Any value other than 1 counts as not owned.
bool carOwned(const alldata& data, int car) {
    if (!isCarIndex(car)) return false;
    const std::vector<int32_t>& r = carRecord(data, car);
    return !r.empty() && r[kOwnedElement] == 1;
}

bool& unlockFlag(alldata& data, int item) {
    if (!isLookItem(item)) outOfRange("unlockFlag", item);
    return data.*kFlags[static_cast<size_t>(item)];
}

}  // namespace mivrel
