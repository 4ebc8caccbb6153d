// Score arithmetic. The score is a 32-bit signed number with no lower bound
// in the game's rules; at the very ends of its range it stops instead of
// wrapping round, so a huge prize can never turn into a debt (or a huge
// fine into a fortune). Every prize, reward, price and fine goes through here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace mivrel {

// Adds `delta` (negative for prices and fines) to `score`, held within the
// 32-bit range. Returns the new score.
inline int32_t addScore(int32_t& score, int64_t delta) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    // Any delta beyond the width of the range saturates the same way; clamping
    // it first keeps the sum itself from overflowing.
    delta = std::clamp<int64_t>(delta, lo - hi, hi - lo);
    score = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(score) + delta, lo, hi));
    return score;
}

}  // namespace mivrel
