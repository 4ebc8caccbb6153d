// The city's missions as content: the on-screen parts of the free-ride
// missions (zone buttons, the ride-for-cash button, the police alarm panel,
// the countdown, the info panel) and the mission zones standing on the
// streets, each a trigger volume with its zone script and a marker players
// can see from down the street.
#pragma once

#include <vector>

#include "content/city.h"

namespace mivrel {

class GameObject;
class Scene;
class Text;

// Where the mission places of the city stand, worked out from its plan:
// each zone on a street, in the middle between two junctions.
struct CityMissionPlaces {
    Vec3 raceZone;                       // downtown, on the central avenue
    Vec3 parkingZone;                    // the outskirts, south-west
    Vec3 trucksZone;                     // the harbour strip, east
    Vec3 stuntZone;                      // the outskirts, north-west
    Vec3 speedZone;                      // the east end of the long street along the south edge, heading west
    std::vector<Vec3> taxiStarters;      // on side streets no traffic route takes
    std::vector<Vec3> taxiDestinations;  // where passengers go
    Vec3 harbourTruck;                   // a big truck parked on the quay
};
CityMissionPlaces cityMissionPlaces(const CityPlan& plan);

// The size of a zone's trigger volume: across the street and 20 m along it.
Vec3 cityZoneSize(const CityPlan& plan);

struct CityMissionHud {
    GameObject* canvas = nullptr;
    GameObject* racetracksbutton = nullptr;
    GameObject* parkingtestbutton = nullptr;
    GameObject* truckstestbutton = nullptr;
    GameObject* speedtestbutton = nullptr;
    GameObject* taketaxibutton = nullptr;
    Text* taxiclock = nullptr;
    GameObject* rideforcashbutton = nullptr;
    GameObject* policealarmpanel = nullptr;  // holds the cancel button
    GameObject* cancelbutton = nullptr;
    Text* countdowntext = nullptr;
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
};

// The mission HUD on a canvas of its own above the driving HUD; its buttons
// are bound by the zones and missions that use them.
CityMissionHud makeCityMissionHud(Scene& s, int canvasOrder = 11);

// The four mission zones, the speed-test zone and the taxi starters with
// their manager, bound to the HUD's buttons; the speed test drives
// `speedometer`.
void makeCityZones(Scene& s, const CityPlan& plan, CityMissionHud& hud, Text* speedometer);

// The speed test's stages: rising speeds (km/h) held for rising times (s),
// with rising prizes.
const std::vector<Vec3>& citySpeedTestStages();

}  // namespace mivrel
