// The saved fields of the progress record, declared here once, in their
// order in the save file: the two numbers, the 41 switches and unlock flags,
// the eleven arrays.
//
// Each list calls X(name, start) once per field; `start` is the field's value
// in a new record (for an array, its four numbers in parentheses). The record
// (alldata) and its saved snapshot (alldataformatter) declare their members
// from these lists, and the code that walks every field (snapshot, file,
// take-over, dump) names each one through them, so a field is added or
// renamed here and nowhere else.
#pragma once

// The lists are laid out by hand, a line per group of fields.
// clang-format off
#define MIVREL_SAVED_INT32_FIELDS(X)                                                              \
    X(allscore, 1000) /* the score: the in-game money */                                          \
    X(activecar, 0)   /* index 0 to 9 of the car that is driven and shown */

#define MIVREL_SAVED_BOOL_FIELDS(X)                                                               \
    X(backsound, true) /* background music on */                                                 \
    X(gamesound, true) /* game sound on (global volume 1, else 0) */                              \
    /* unlock flags of the nine colours, look items 0 to 8 */                                     \
    X(whitecolor, false) X(blackcolor, false) X(redcolor, false) X(yellowcolor, false)            \
    X(greencolor, false) X(bluecolor, false) X(purblecolor, false) X(orangecolor, false)          \
    X(graycolor, false)                                                                           \
    /* unlock flags of the nineteen tyres, look items 9 to 27 */                                  \
    X(tire1, false) X(tire2, false) X(tire3, false) X(tire4, false) X(tire5, false)               \
    X(tire6, false) X(tire7, false) X(tire8, false) X(tire9, false) X(tire10, false)              \
    X(tire11, false) X(tire12, false) X(tire13, false) X(tire14, false) X(tire15, false)          \
    X(tire16, false) X(tire17, false) X(tire18, false) X(tire19, false)                           \
    /* unlock flags of the eleven styles, look items 28 to 38 */                                  \
    X(style0, false) X(style1, false) X(style2, false) X(style3, false) X(style4, false)          \
    X(style5, false) X(style6, false) X(style7, false) X(style8, false) X(style9, false)          \
    X(style10, false)

// Per-car records: owned flag, colour, tyres, style (the first car is owned
// from the start). raceprogress: challenges won, in order, on track t (0 to 3
// for "track1" to "track4").
#define MIVREL_SAVED_ARRAY_FIELDS(X)                                                              \
    X(car0, (1, 1, 0, 0)) X(car1, (0, 0, 0, 0)) X(car2, (0, 0, 0, 0)) X(car3, (0, 0, 0, 0))       \
    X(car4, (0, 0, 0, 0)) X(car5, (0, 0, 0, 0)) X(car6, (0, 0, 0, 0)) X(car7, (0, 0, 0, 0))       \
    X(car8, (0, 0, 0, 0)) X(car9, (0, 0, 0, 0)) X(raceprogress, (0, 0, 0, 0))

// clang-format on

// An array's start without its parentheses: std::vector<int32_t> v{MIVREL_SAVED_START (1, 2)}.
#define MIVREL_SAVED_START(...) __VA_ARGS__

namespace mivrel::savedfields {
#define MIVREL_COUNT_ONE(name, start) +1
inline constexpr int kInt32Count = 0 MIVREL_SAVED_INT32_FIELDS(MIVREL_COUNT_ONE);
inline constexpr int kBoolCount = 0 MIVREL_SAVED_BOOL_FIELDS(MIVREL_COUNT_ONE);
inline constexpr int kArrayCount = 0 MIVREL_SAVED_ARRAY_FIELDS(MIVREL_COUNT_ONE);
#undef MIVREL_COUNT_ONE
static_assert(kInt32Count == 2 && kBoolCount == 41 && kArrayCount == 11, "the save file holds 54 fields");
// Every array of the record holds four numbers.
inline constexpr int kArrayLength = 4;
}  // namespace mivrel::savedfields
