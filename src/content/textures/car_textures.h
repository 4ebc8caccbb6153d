// The look items of the cars as textures: per car nine paint colours in the
// catalogue's order (white, black, red, yellow, green, blue, purple, orange,
// grey), nineteen tyre and rim designs, eleven body styles.
//
// Scene builders fill the scripts' texture tables from these, for example
//   gm.car3colors = carColorTextures(3);
//   gm.cartires = tyreTextures();
//   gm.carstyles = styleTextures();
// Every call returns the same shared textures (they are made once).
#pragma once

#include <vector>

#include "platform/render/image.h"

namespace mivrel {

constexpr int kCarColorCount = 9;
constexpr int kTyreCount = 19;
constexpr int kStyleCount = 11;

// The nine paint textures of car `carIndex` (0..9); each car has its own
// shades and finish.
const std::vector<Texture>& carColorTextures(int carIndex);
// Wheel faces: the disc fills the square; the corners hold tread rubber,
// which the tyre's running surface samples (see kTreadUv*).
const std::vector<Texture>& tyreTextures();
// Decals for the body's style layer; texture alpha marks where the style
// covers the paint. Style 0 covers nothing.
const std::vector<Texture>& styleTextures();

// The police car's livery, laid over its style layer: a dark lower band,
// a blue stripe and the emergency number.
Texture policeLiveryTexture();

// The corner of a tyre texture that holds plain tread.
constexpr float kTreadUvMin = 0.01f, kTreadUvMax = 0.09f;

}  // namespace mivrel
