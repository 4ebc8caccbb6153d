// The cars and look items as the progress record keeps them: each car's
// four-number record and each look item's unlock flag, by number.
#pragma once

#include <cstdint>
#include <vector>

namespace mivrel {

class alldata;

// The record of car 0..9 (`car0` .. `car9`); a car index outside that range
// is a programming error and stops the game.
// The writable one is brought to four numbers if something made it shorter.
std::vector<int32_t>& carRecord(alldata& data, int car);
const std::vector<int32_t>& carRecord(const alldata& data, int car);
// Element 0 is exactly 1. A car index outside 0..9 is never owned.
bool carOwned(const alldata& data, int car);
// The unlock flag of look item 0..38 (`whitecolor` .. `style10`); an item
// outside that range is a programming error and stops the game.
bool& unlockFlag(alldata& data, int item);

}  // namespace mivrel
