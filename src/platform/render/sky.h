// The sky dome: a half sphere drawn around the camera, its texture wrapped
// once round the horizon (u = heading, v = height above it). The sky
// material's "_Rotation" turns the dome about the vertical axis.
#pragma once

#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer_components.h"

namespace mivrel {

// The degrees the sky is turned by, read from its material.
float skyRotationDegrees(const Material& sky);
// That turn as a rotation about world up.
Quat skyRotation(const Material& sky);
// Where on the sky texture the sky seen along world direction `dir` comes
// from, with the sky turned by `rotationDegrees` (u 0..1 round, v 0..1 up).
Vec2 skyTexcoord(Vec3 dir, float rotationDegrees);

// A unit dome from a little below the horizon to the zenith.
MeshPtr makeSkyDome(int segments = 32, int rings = 8);
// A plain blue gradient for skies without a texture.
Image defaultSkyImage();

}  // namespace mivrel
