// On a car driven by its navigation agent alone: every physics step, while
// the agent is on, it sends the agent to where Target is now.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class aicarnavmeshonly : public Behaviour {
public:
    GameObject* Target = nullptr;

    void fixedUpdate() override;
};

}  // namespace mivrel
