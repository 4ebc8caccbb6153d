// Textures of the places: roads and their markings, ground, buildings,
// props, the sky. Each is made once and shared.
#pragma once

#include "platform/render/image.h"

namespace mivrel {

// Ground and roads. Road textures run along v; one repeat is one road
// length of kRoadTileMetres.
constexpr float kRoadTileMetres = 10.0f;
Texture asphaltTexture();
Texture roadTexture();      // two lanes: edge lines and a dashed centre line
Texture roadWideTexture();  // four lanes
Texture crossingTexture();  // a junction with a zebra crossing band
Texture grassTexture();
Texture sandTexture();
Texture sidewalkTexture();  // paving slabs
Texture concreteTexture();
Texture checkerTexture();     // start and finish lines
Texture parkingBayTexture();  // white bay outline on asphalt, one bay per repeat
Texture hazardTexture();      // yellow and black chevrons (ramps, barriers)
Texture barrierTexture();     // red and white blocks

// Buildings: one repeat is one floor of kFloorMetres and one window bay.
constexpr float kFloorMetres = 3.2f;
constexpr int kFacadeCount = 6;
Texture facadeTexture(int variant);  // 0..kFacadeCount-1
Texture roofTexture();
Texture shopFrontTexture();

// Props.
Texture barkTexture();
Texture leavesTexture();
Texture coinTexture();
Texture glowTexture();  // soft round light (head lights, beacons)

// The sky: a gradient with clouds, wrapping round the horizon.
Texture skyTexture();

}  // namespace mivrel
