// The taxi rides of the city. One starter, chosen at random, is switched on
// when the city starts; driving into it offers the take-taxi button and
// hands over the starter's prize. Taking the taxi puts a destination on the
// far side of the city (marked in the street and on the minimap) and starts
// a clock: reaching the destination in time pays the prize (and a bonus
// when the car had no hard crash on the way), marks the
// starter's taxi as taken and switches on another starter; running out of
// time ends the ride without pay (so does leaving the city).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;
class taxistarter;

class taximissions : public Behaviour {
public:
    static constexpr float kArriveDistance = 9;      // metres from the destination's middle
    static constexpr float kMetresPerSecond = 8.5f;  // the clock: the distance at this speed...
    static constexpr float kSpareSeconds = 25;       // ...and this much to spare
    static constexpr int32_t kNoCrashBonus = 200;    // on top of the prize for a ride without a hard crash
    static constexpr float kPointerReach = 95;       // metres from the car: inside the minimap's edge

    std::vector<GameObject*> taxistarters;
    int32_t prize = 0;
    Text* infotext = nullptr;
    GameObject* infopanel = nullptr;
    // The ride itself.
    std::vector<Vec3> destinations;     // where passengers may want to go, on the streets
    GameObject* destination = nullptr;  // its marker, moved to the ride's destination; hidden between rides
    Text* clocktext = nullptr;          // seconds left, shown during a ride
    // On the minimap, while the destination is off it: a flag at the map's
    // edge in the destination's direction.
    GameObject* pointer = nullptr;
    GameObject* taketaxibutton = nullptr;

    void start() override;
    void update() override;

    // Button.
    void taketaxi();

    // The starter the player's car last entered (set by the starters).
    taxistarter* offering = nullptr;
    bool rideOn() const { return riding_ != nullptr; }
    float timeLeft() const { return timeLeft_; }
    Vec3 rideDestination() const { return to_; }

private:
    taxistarter* riding_ = nullptr;
    float timeLeft_ = 0;
    Vec3 to_{};
    int crashesAtStart_ = 0;  // the player's car's hard crashes when the ride began
    static int playerCrashes();
    void message(const std::string& text);
    void switchOnAnother(const GameObject* except);
    void pointTo(const GameObject* car);
    void endRide();
};

}  // namespace mivrel
