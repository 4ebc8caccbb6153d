// The trucks test, on the delivery area (a trigger volume). Level n puts n
// trucks at the first n truck places and gives n x 120 s to bring each into
// the delivery area: the player drives up to a truck, takes it (the camera,
// and with it the driving controls, moves onto the truck), and a truck that
// stays in the area for more than 2 s is delivered. All delivered in time
// pays n x 3000 and stores the next level.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene.h"

namespace mivrel {

class Text;

class trucktestmanager : public Behaviour {
public:
    std::vector<Vec3> poss;  // truck places in world coordinates; level n uses 0..n-1
    std::vector<Vec3> rots;  // their rotations, Euler angles in degrees
    Template onetruck;       // the truck copied for every truck
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
    GameObject* startbutton = nullptr;    // hidden when the level starts
    Text* testtimetext = nullptr;         // whole seconds left
    Text* truckscounttext = nullptr;      // trucks still to deliver
    GameObject* targettruck = nullptr;    // the truck last offered to the player
    GameObject* reloadbutton = nullptr;   // shown when the time runs out
    GameObject* nextlvlbutton = nullptr;  // shown when the level is passed
    GameObject* usethisbutton = nullptr;  // the take-this-truck button, shared by all trucks

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Buttons.
    void starttrucktest();
    void usetargettruck();
    void reloadlvl();
    // Called by name, delayed: the camera's damping back to normal.
    void camretain();

    // The stored level as a number of trucks this scene has places for: a
    // damaged or older settings file may hold any number there.
    int32_t storedLevel() const;

    // What the level stands at (tests and the HUD read them).
    bool running() const { return teststarted; }
    float timeLeft() const { return testtime; }
    int32_t trucksLeft() const { return truckscount; }
    int32_t level() const { return levelnum; }
    GameObject* playerCar() const { return originalcar; }
    float deliveryWait() const { return count; }

private:
    void generateLevel();
    void deliverTruck();
    // Lifts the camera 30 m and sends it, at damping 1, to a new target.
    void sweepCameraTo(GameObject* target);

    float testtime = 0;
    int32_t truckscount = 0;
    bool teststarted = false;
    GameObject* originalcar = nullptr;
    float count = 0;
    int32_t levelnum = 0;
};

}  // namespace mivrel
