// The stunt course: where the car starts, where the coins and the end point
// are, for the scene builder, tests and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace mivrel {

struct StuntCoinPlan {
    std::string name;  // the coin's object, and its settings key
    Vec3 center;
};

Vec3 stunttestStartPoint();
float stunttestStartYaw();
const std::vector<StuntCoinPlan>& stunttestCoins();
Vec3 stunttestEndPoint();
// Score for reaching the end point, and for each coin.
int stunttestPrize();
int stunttestCoinPrize();

}  // namespace mivrel
