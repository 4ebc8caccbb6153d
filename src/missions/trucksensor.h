// On a child of every truck, a trigger volume round the truck: offers the
// truck to the player whose car drives up to it (shows the take-this-truck
// button and makes this truck the manager's target).
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class trucksensor : public Behaviour {
public:
    GameObject* usethisbutton = nullptr;  // set before the first frame from the manager
    GameObject* endpoint = nullptr;       // the delivery area; set before the first frame
    GameObject* mysprite = nullptr;       // the truck's marker, shown once it is taken

    void start() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
};

}  // namespace mivrel
