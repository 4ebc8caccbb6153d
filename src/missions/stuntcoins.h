// A coin of the stunt course (a trigger volume with a sound source). The
// first touch of the player's car pays its prize and takes it away for good:
// the settings key named as the coin's object remembers it.
#pragma once

#include <cstdint>

#include "platform/scene/behaviour.h"

namespace mivrel {

class AudioSource;
class Text;

class stuntcoins : public Behaviour {
public:
    int32_t prize = 0;
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;

    void start() override;
    void onTriggerEnter(Collider& other) override;

    bool paid() const { return paid_; }

private:
    void removeKeepingSound(AudioSource* sound);

    bool paid_ = false;
};

}  // namespace mivrel
