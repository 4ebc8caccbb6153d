/*
 * Holds the fixed price table of the look items and hands out its entries by item number. An entry
 * is found by direct indexing, without a search, so the order of the rows matters as much as their
 * content. Checks at compile time stop the build when a row is out of place or when the ranges of
 * the three kinds no longer join up.
 */
#include "garage/car_catalogue.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/log.h"

namespace mivrel {

namespace {

using K = LookKind;

// The first item of each kind costs nothing but must still be bought once.
constexpr std::array<LookItem, kLookItemCount> kItems{{
    {0, K::Colour, 0, "whitecolor", "whitecolorbrice", 0},
    {1, K::Colour, 1, "blackcolor", "blackcolorbrice", 5000},
    {2, K::Colour, 2, "redcolor", "redcolorbrice", 5000},
    {3, K::Colour, 3, "yellowcolor", "yellowcolorbrice", 5000},
    {4, K::Colour, 4, "greencolor", "greencolorbrice", 5000},
    {5, K::Colour, 5, "bluecolor", "bluecolorbrice", 5000},
    {6, K::Colour, 6, "purblecolor", "purblecolorbrice", 10000},
    {7, K::Colour, 7, "orangecolor", "orangecolorbrice", 10000},
    {8, K::Colour, 8, "graycolor", "graycolorbrice", 10000},
    {9, K::Tyres, 0, "tire1", "tire1brice", 0},
    {10, K::Tyres, 1, "tire2", "tire2brice", 10000},
    {11, K::Tyres, 2, "tire3", "tire3brice", 10000},
    {12, K::Tyres, 3, "tire4", "tire4brice", 10000},
    {13, K::Tyres, 4, "tire5", "tire5brice", 10000},
    {14, K::Tyres, 5, "tire6", "tire6brice", 10000},
    {15, K::Tyres, 6, "tire7", "tire7brice", 10000},
    {16, K::Tyres, 7, "tire8", "tire8brice", 10000},
    {17, K::Tyres, 8, "tire9", "tire9brice", 10000},
    {18, K::Tyres, 9, "tire10", "tire10brice", 10000},
    {19, K::Tyres, 10, "tire11", "tire11brice", 10000},
    {20, K::Tyres, 11, "tire12", "tire12brice", 10000},
    {21, K::Tyres, 12, "tire13", "tire13brice", 10000},
    {22, K::Tyres, 13, "tire14", "tire14brice", 15000},
    {23, K::Tyres, 14, "tire15", "tire15brice", 15000},
    {24, K::Tyres, 15, "tire16", "tire16brice", 15000},
    {25, K::Tyres, 16, "tire17", "tire17brice", 15000},
    {26, K::Tyres, 17, "tire18", "tire18brice", 15000},
    {27, K::Tyres, 18, "tire19", "tire19brice", 15000},
    {28, K::Style, 0, "style0", "style0", 0},
    {29, K::Style, 1, "style1", "style1", 15000},
    {30, K::Style, 2, "style2", "style2", 15000},
    {31, K::Style, 3, "style3", "style3", 15000},
    {32, K::Style, 4, "style4", "style4", 15000},
    {33, K::Style, 5, "style5", "style5", 15000},
    {34, K::Style, 6, "style6", "style6", 20000},
    {35, K::Style, 7, "style7", "style7", 20000},
    {36, K::Style, 8, "style8", "style8", 20000},
    {37, K::Style, 9, "style9", "style9", 20000},
    {38, K::Style, 10, "style10", "style10", 20000},
}};

// The table must stay in item order: the buttons pass the number, the
// lookups index by it.
constexpr bool inItemOrder() {
    // This also catches a missing row: the array has 39 slots however many rows are written, and
    // the rest are filled with zeros. Without the last style, slot 38 would hold number 0 and the
    // check would fail.
    for (int i = 0; i < kLookItemCount; ++i)
        if (kItems[i].number != i) return false;
    return true;
}
static_assert(inItemOrder());
// Each kind begins where the one before it ends: 0 + 9 = 9, 9 + 19 = 28 and 28 + 11 = 39. The
// garage relies on these starts to turn an item into a record value, so item 12 becomes tyre 12 -
// 9 = 3.
static_assert(kFirstColourItem + kColourItems == kFirstTyreItem);
static_assert(kFirstTyreItem + kTyreItems == kFirstStyleItem);
static_assert(kFirstStyleItem + kStyleItems == kLookItemCount);

}  // namespace

const LookItem& lookItem(int item) {
    // There is no fallback entry, so a caller whose number may be out of range tests it with
    // isLookItem first, as garage::buyitem does.
    if (!isLookItem(item)) {
        Log::error("lookItem: no look item " + std::to_string(item));
        std::abort();
    }
    // The reference points into a static table and stays valid for the whole run.
    return kItems[static_cast<size_t>(item)];
}

}  // namespace mivrel
