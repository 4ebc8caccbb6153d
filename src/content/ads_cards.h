// The game's own adverts: one card per car of the garage, each a picture of
// the car on the road with a short line about something to do in the game.
#pragma once

#include <vector>

#include "platform/render/image.h"
#include "platform/services/ads_house.h"

namespace mivrel {

// The picture of car 0..9 on its card (side view, on a road at dusk).
Texture drawAdCarPicture(int car, int width = 512, int height = 256);

// The ten cards, car 0 first (pictures painted when first shown).
std::vector<HouseAdCard> makeHouseAdCards();

// The cards' own words in the player's language.
HouseAdWords houseAdWords();

// Installs the house advertising service with the ten cards for the run.
void installHouseAdvertising();

}  // namespace mivrel
