// A place in the city where a taxi ride can be taken: while the player's
// car is inside its trigger volume (and no ride for cash runs) the
// take-taxi button shows and the taxi manager is handed this starter's
// prize. Once its taxi has been taken (the ride delivered) it offers no
// more rides.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace mivrel {

class taximissions;

class taxistarter : public Behaviour {
public:
    GameObject* taketaxibutton = nullptr;
    GameObject* rideforcashbutton = nullptr;
    taximissions* taximissionmain = nullptr;
    int32_t prize = 0;

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    bool taken() const { return taketaxi; }
    void setTaken() { taketaxi = true; }

private:
    bool taketaxi = false;
};

}  // namespace mivrel
