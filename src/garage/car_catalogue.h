// The ten cars and the 39 look items the garage sells.
//
// Look items are numbered 0..38 across three kinds: colours 0..8, tyres
// 9..27, styles 28..38. Each has one unlock flag in the progress record and
// a fixed price; the value it leaves in a car's record is its number within
// its kind (colour 0..8, tyre 0..18, style 0..10). Prices are part of the
// game itself, not of a scene.
#pragma once

#include <cstdint>

namespace mivrel {

constexpr int kCarCount = 10;
constexpr int kLookItemCount = 39;

enum class LookKind { Colour, Tyres, Style };

// Where each kind starts among the item numbers, and how many it has.
constexpr int kFirstColourItem = 0;
constexpr int kColourItems = 9;
constexpr int kFirstTyreItem = 9;
constexpr int kTyreItems = 19;
constexpr int kFirstStyleItem = 28;
constexpr int kStyleItems = 11;

// The four elements of a car's record (`car0` .. `car9`).
constexpr int kOwnedElement = 0;
constexpr int kColourElement = 1;
constexpr int kTyreElement = 2;
constexpr int kStyleElement = 3;

struct LookItem {
    int number;  // 0..38, what the item buttons pass
    LookKind kind;
    int32_t value;           // what goes into the car's record
    const char* flag;        // the unlock flag's name in the progress record
    const char* priceLabel;  // the garage's label object for its price
    int32_t price;           // in score
};

constexpr bool isLookItem(int item) { return item >= 0 && item < kLookItemCount; }
// The catalogue entry of item 0..38; an item outside that range is a
// programming error and stops the game.
const LookItem& lookItem(int item);

constexpr bool isCarIndex(int car) { return car >= 0 && car < kCarCount; }
// What the garage lets the player change on each car. Cars 6 and 9 always
// look as their models were made; only cars 2, 3, 4, 5, 7 and 8 carry a
// style (the second material of their body).
constexpr bool carTakesColour(int car) { return isCarIndex(car) && car != 6 && car != 9; }
constexpr bool carTakesTyres(int car) { return carTakesColour(car); }
constexpr bool carTakesStyle(int car) { return carTakesColour(car) && car != 0 && car != 1; }

}  // namespace mivrel
