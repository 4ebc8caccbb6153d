#include "content/garage_tables.h"

namespace mivrel {

namespace {

// The player starts with 1000 score; the city's ride for cash pays 1000 and
// a race up to a few thousand, so each step up the row is a few evenings of
// play. Prices rise with the ratings.
constexpr std::array<GarageCar, 10> kCars{{
    //  price   speed accel brakes steer
    {0, 40, 35, 45, 60},       // 0: hatchback, the starter car, owned from the start
    {8000, 48, 42, 50, 62},    // 1: saloon
    {15000, 55, 50, 55, 58},   // 2: coupe, a little slower to turn than the saloons
    {25000, 62, 58, 60, 64},   // 3: muscle car
    {40000, 68, 66, 64, 66},   // 4: rally hatch
    {60000, 74, 72, 70, 70},   // 5: supercar
    {80000, 78, 70, 72, 56},   // 6: pickup, sold as made: heavy, pulls less than car 5, the widest turn
    {110000, 84, 82, 78, 74},  // 7: four-by-four
    {150000, 90, 90, 86, 80},  // 8: GT racer
    {200000, 96, 95, 92, 84},  // 9: buggy, sold as made: the fastest and the sharpest
}};

}  // namespace

const std::array<GarageCar, 10>& garageCars() { return kCars; }

}  // namespace mivrel
