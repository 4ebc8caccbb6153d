// Triangle meshes built in code. A mesh has one or more submeshes; a
// renderer draws submesh i with its material i.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/text.h"

namespace mivrel {

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;                     // optional, one per position: multiplies the material's colour
    std::vector<std::vector<uint32_t>> submeshes;  // triangle index lists
    uint64_t version = 0;                          // bump after changing the data

    // Axis-aligned bounds of the positions, in the mesh's own frame.
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace mivrel
