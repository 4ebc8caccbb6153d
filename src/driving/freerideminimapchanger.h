// On the trigger volume of one area of the city: the player's car entering
// it turns this area's minimap camera on and the others' off, and tells the
// free-ride manager, so a police chase carries on with the police of the
// new area.
#pragma once

#include <vector>

#include "platform/scene/behaviour.h"

namespace mivrel {

class freerideminimapchanger : public Behaviour {
public:
    GameObject* myereacam = nullptr;
    std::vector<GameObject*> otherereacam;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace mivrel
