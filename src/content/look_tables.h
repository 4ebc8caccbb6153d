// Filling the look tables that the scripts which show cars carry (the main
// menu, the driving-scene set-up): body and wheel objects of each model, and
// the colour, tyre and style textures.
#pragma once

#include "content/textures/car_textures.h"
#include "platform/scene/game_object.h"

namespace mivrel {

// Adds one car model's body and four wheels (null where the model has none).
template <class Script>
void addCarLookParts(Script& script, Transform& model) {
    auto part = [&](const char* name) -> GameObject* {
        Transform* t = model.find(name);
        return t ? &t->gameObject() : nullptr;
    };
    script.allcarsbody.push_back(part("body"));
    script.alltires1.push_back(part("wheelFL"));
    script.alltires2.push_back(part("wheelFR"));
    script.alltires3.push_back(part("wheelRL"));
    script.alltires4.push_back(part("wheelRR"));
}

// The colour textures of the cars that take a colour, and the shared tyre
// and style textures (cars 6 and 9 keep their model's look).
template <class Script>
void setCarLookTextures(Script& script) {
    script.car0colors = carColorTextures(0);
    script.car1colors = carColorTextures(1);
    script.car2colors = carColorTextures(2);
    script.car3colors = carColorTextures(3);
    script.car4colors = carColorTextures(4);
    script.car5colors = carColorTextures(5);
    script.car7colors = carColorTextures(7);
    script.car8colors = carColorTextures(8);
    script.cartires = tyreTextures();
    script.carstyles = styleTextures();
}

}  // namespace mivrel
