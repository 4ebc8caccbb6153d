// On the city's camera: the ride-for-cash mission and the police chase.
//
// Ride for cash: the ride button starts a countdown of 180 s that runs only
// while the player's car is faster than 10 m/s; at its end the ride pays
// 1000. Touching another car once the countdown has started ends the ride
// without pay (the touched car's callpolice asks for that).
//
// Police chase: a touch calls the police; the police car leaves its patrol
// route and chases the player's car until the player escapes (+500), is
// arrested (-500) or calls the chase off with the cancel button (-200).
// Every message goes through the language table into the info panel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class freeridemanager : public Behaviour {
public:
    static constexpr float kRidePrize = 1000, kEscapePrize = 500, kArrestFine = 500, kCancelFine = 200;

    GameObject* policealarmpanel = nullptr;
    GameObject* startridebutton = nullptr;
    Text* countdowntext = nullptr;
    float countdown = 180;
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
    Vec3 policewaypointhome{};  // the chase target's place when no chase is on

    void update() override;

    // Buttons.
    void rideforcash();
    void cancelpolice(int buttonclick);

    void endrideforcash();
    void callpolice();
    void scapepolice();
    void policearrest();
    void recallpolicewhenchangelocation();
    void infomessage(const std::string& message);

    bool chaseOn() const { return policealarmnum != 0; }
    bool rideOn() const;

    // The free-ride manager of the running city, or nullptr.
    static freeridemanager* find();

private:
    int32_t policealarmnum = 0;
    void setPatrol(bool patrol);
};

}  // namespace mivrel
