// What the garage shows of each car: its price and four ratings.
//
// The ratings are the garage's own 0..100 scale, read off each car's drive
// tuning (content/car_tuning.h): a faster car rates higher on speed, and so
// on. A test keeps the two tables in the same order.
#pragma once

#include <array>
#include <cstdint>

namespace mivrel {

struct GarageCar {
    int32_t price;         // in score; car 0 is owned from the start
    int32_t speed;         // top speed
    int32_t acceleration;  // how quickly it gets there
    int32_t brakes;        // how quickly it stops
    int32_t steering;      // how sharply it turns
};

// Car 0 to car 9.
const std::array<GarageCar, 10>& garageCars();

}  // namespace mivrel
