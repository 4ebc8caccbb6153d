// Putting a car's stored colour, tyres and style on its model.
//
// Every script that shows cars (the garage, the main menu, the driving-scene
// set-up) carries its own look tables, filled in its scene: the body object
// and four wheel objects of each car, each car's colour textures, and the
// tyre and style textures shared by all cars. It hands them over as a
// CarLookTables of pointers to its own fields, e.g.
//
//     CarLookTables t;
//     t.bodies = &allcarsbody;
//     t.wheels = {&alltires1, &alltires2, &alltires3, &alltires4};
//     t.colours[0] = &car0colors; ...   // none for cars 6 and 9
//     t.tires = &cartires;
//     t.styles = &carstyles;
//     applycarlook(t, alldata::Instance->activecar);
//
// Only the renderer on the body or wheel object itself is changed (its own
// material instances, so no other object sharing the scene's material
// changes with it): the body's first material takes the colour, its second
// the style (cars 2, 3, 4, 5, 7, 8), each wheel's first material the tyres.
// Cars 6 and 9 are never touched. Nothing else of the model changes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/render/image.h"
#include "platform/scene/game_object.h"

namespace mivrel {

struct CarLookTables {
    const std::vector<GameObject*>* bodies = nullptr;         // entry i: body of car i
    std::array<const std::vector<GameObject*>*, 4> wheels{};  // four arrays, entry i: a wheel of car i
    std::array<const std::vector<Texture>*, 10> colours{};    // per car, by colour number
    const std::vector<Texture>* tires = nullptr;              // by tyre number
    const std::vector<Texture>* styles = nullptr;             // by style number
};

// Puts the look of `record` (owned flag, colour, tyres, style) on car `car`.
//
// A record value outside its table (only a damaged save file holds one)
// shows the table's first entry; a missing table, object, renderer or
// material leaves that part of the model as it is. A car index outside 0..9
// changes nothing.
void applycarlook(const CarLookTables& tables, int car, std::span<const int32_t> record);

// The same with car `car`'s record in the progress record `alldata`; does
// nothing while there is no progress record.
void applycarlook(const CarLookTables& tables, int car);

}  // namespace mivrel
