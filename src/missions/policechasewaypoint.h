// On the police car's chase target (two levels below the police car),
// switched on only during a chase: every physics step it puts the target
// 1 m above the player's car and, while the police car is driven by its
// navigation agent, sends the agent there too.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class policechasewaypoint : public Behaviour {
public:
    void fixedUpdate() override;
};

}  // namespace mivrel
