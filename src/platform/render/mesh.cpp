/*
 * Scans every position on each call to find the corners of a mesh's bounding box; without
 * positions, both corners are a value-initialised Vec3.
 */
#include "platform/render/mesh.h"

#include <algorithm>

namespace mivrel {

Vec3 Mesh::boundsMin() const {
    if (positions.empty()) return {};
    Vec3 r = positions.front();
    for (const Vec3& p : positions) r = {std::min(r.x, p.x), std::min(r.y, p.y), std::min(r.z, p.z)};
    return r;
}

Vec3 Mesh::boundsMax() const {
    if (positions.empty()) return {};
    Vec3 r = positions.front();
    for (const Vec3& p : positions) r = {std::max(r.x, p.x), std::max(r.y, p.y), std::max(r.z, p.z)};
    return r;
}

}  // namespace mivrel
