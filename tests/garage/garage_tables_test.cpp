// The garage's ratings must tell the truth about how the cars drive: a car
// rated higher than another on a quality is tuned better on it too.
#include <gtest/gtest.h>

#include <functional>

#include "content/car_tuning.h"
#include "content/garage_tables.h"
#include "garage/car_catalogue.h"

namespace mivrel {
namespace {

// Walks the full grid of car pairs for each quality and requires the tuning figures to stand in
// the same order as the ratings.
TEST(GarageTables, EachRatingOrdersTheCarsAsTheirTuningDoes) {
    struct Quality {
        const char* name;
        std::function<int32_t(const GarageCar&)> rating;
        std::function<float(const CarTuning&)> figure;
    };
    const Quality qualities[] = {
        {"speed", [](const GarageCar& c) { return c.speed; }, [](const CarTuning& t) { return t.topSpeed; }},
        {"acceleration", [](const GarageCar& c) { return c.acceleration; },
         [](const CarTuning& t) { return accelerationFigure(t); }},
        {"brakes", [](const GarageCar& c) { return c.brakes; }, [](const CarTuning& t) { return brakingFigure(t); }},
        {"steering", [](const GarageCar& c) { return c.steering; }, [](const CarTuning& t) { return t.maxSteerAngle; }},
    };
    // Both orders of a pair come up, so ra < rb needs no branch: the pass with a and b swapped
    // sees it as ra > rb.
    for (const Quality& q : qualities)
        for (int a = 0; a < kCarCount; ++a)
            for (int b = 0; b < kCarCount; ++b) {
                // One index serves both tables, so they must list the cars in the same order.
                int32_t ra = q.rating(garageCars()[a]), rb = q.rating(garageCars()[b]);
                float fa = q.figure(carTuning(a)), fb = q.figure(carTuning(b));
                if (ra > rb) {
                    EXPECT_GT(fa, fb) << q.name << ": car " << a << " rated above car " << b;
                } else if (ra == rb) {
                    // Equality is exact: two cars both rated 3 with figures 40.0 and 40.5 fail
                    // here.
                    EXPECT_EQ(fa, fb) << q.name << ": cars " << a << " and " << b << " rated alike";
                }
            }
}

}  // namespace
}  // namespace mivrel
