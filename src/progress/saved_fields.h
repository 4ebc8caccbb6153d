// The saved fields of the progress record, in their order in the save file:
// the two numbers, the 41 switches and unlock flags, the eleven arrays.
// Each list calls X(name) once per field, so code that walks every field
// (snapshot, file, take-over, dump) names each one in one place only.
#pragma once

#define MIVREL_SAVED_INT32_FIELDS(X) X(allscore) X(activecar)

#define MIVREL_SAVED_BOOL_FIELDS(X)                                                                      \
    X(backsound) X(gamesound)                                                                           \
    X(whitecolor) X(blackcolor) X(redcolor) X(yellowcolor) X(greencolor) X(bluecolor) X(purblecolor)     \
    X(orangecolor) X(graycolor)                                                                         \
    X(tire1) X(tire2) X(tire3) X(tire4) X(tire5) X(tire6) X(tire7) X(tire8) X(tire9) X(tire10) X(tire11) \
    X(tire12) X(tire13) X(tire14) X(tire15) X(tire16) X(tire17) X(tire18) X(tire19)                      \
    X(style0) X(style1) X(style2) X(style3) X(style4) X(style5) X(style6) X(style7) X(style8) X(style9)  \
    X(style10)

#define MIVREL_SAVED_ARRAY_FIELDS(X) \
    X(car0) X(car1) X(car2) X(car3) X(car4) X(car5) X(car6) X(car7) X(car8) X(car9) X(raceprogress)

namespace mivrel::savedfields {
#define MIVREL_COUNT_ONE(name) +1
inline constexpr int kInt32Count = 0 MIVREL_SAVED_INT32_FIELDS(MIVREL_COUNT_ONE);
inline constexpr int kBoolCount = 0 MIVREL_SAVED_BOOL_FIELDS(MIVREL_COUNT_ONE);
inline constexpr int kArrayCount = 0 MIVREL_SAVED_ARRAY_FIELDS(MIVREL_COUNT_ONE);
#undef MIVREL_COUNT_ONE
static_assert(kInt32Count == 2 && kBoolCount == 41 && kArrayCount == 11, "the save file holds 54 fields");
// Every array of the record holds four numbers.
inline constexpr int kArrayLength = 4;
}  // namespace mivrel::savedfields
