#include "content/garage_tables.h"

namespace mivrel {

namespace {

// The player starts with 1000 score; the city's ride for cash pays 1000 and
// a race up to a few thousand, so each step up the row is a few evenings of
// play. Prices rise with the ratings.
constexpr std::array<GarageCar, 10> kCars{{
    //  price  speed accel brakes steer
    {0, 40, 35, 45, 60},           // 0: small hatchback, the starter car, owned from the start
    {8000, 48, 42, 50, 62},        // 1: compact saloon
    {15000, 55, 50, 55, 58},       // 2: family saloon
    {25000, 62, 58, 60, 64},       // 3: hot hatch
    {40000, 68, 66, 64, 66},       // 4: sports coupe
    {60000, 74, 72, 70, 70},       // 5: muscle car
    {80000, 78, 70, 72, 56},       // 6: luxury cruiser, sold as made
    {110000, 84, 82, 78, 74},      // 7: grand tourer
    {150000, 90, 90, 86, 80},      // 8: supercar
    {200000, 96, 95, 92, 84},      // 9: hypercar, sold as made
}};

}  // namespace

const std::array<GarageCar, 10>& garageCars() { return kCars; }

}  // namespace mivrel
