// The navigation mesh of a scene: where a car can drive, built with Recast
// from the scene's static solid colliders, searched with Detour.
//
//   NavMesh& mesh = scene.module<NavMesh>();
//
// The mesh is built once, when the scene has been built (or, for a mesh
// first asked for later, before the next physics step): tiles of
// `tileCells` cells, each rasterized from only the triangles over it, so
// a city of thousands of boxes builds in well under a second. Moving bodies
// are not part of it.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/scene.h"

namespace mivrel {

struct NavMeshSettings {
    float cellSize = 0.4f;      // m, across
    float cellHeight = 0.2f;    // m, up
    float agentHeight = 1.6f;   // m of clearance a car needs
    float agentRadius = 1.2f;   // m kept from walls
    float agentMaxClimb = 0.45f;  // m of step a car drives up
    float agentMaxSlope = 40;   // degrees
    int tileCells = 128;        // cells per tile side
    float maxEdgeLength = 12;   // m
    float maxSimplificationError = 1.3f;  // cells
    int minRegionCells = 64;    // smaller islands are dropped
    int mergeRegionCells = 400;
};

class NavMesh : public SceneModule {
public:
    explicit NavMesh(Scene& scene);
    ~NavMesh() override;

    NavMeshSettings settings;  // read by build()

    void sceneBuilt() override;
    // In a background load the mesh is built on the loading worker, from the
    // static colliders the scene's builder made.
    void prepareOffThread() override;
    void fixedStep(float dt) override;  // builds a mesh not built yet

    // Builds (or rebuilds) from the static geometry now; false when there is
    // nothing to drive on.
    bool build();
    bool built() const { return built_; }
    bool empty() const;
    int tileCount() const;
    int polygonCount() const;
    double buildSeconds() const { return buildSeconds_; }

    // The nearest point of the mesh within `reach` metres across (and
    // twice that up and down).
    bool nearestPoint(Vec3 p, Vec3& onMesh, float reach = 4.0f) const;
    // Corners of the shortest path from `from` to `to` (both put on the
    // mesh first), the start and the end included. When `to` cannot be
    // reached the path ends at the nearest reachable point.
    bool findPath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Scene& scene_;
    bool built_ = false;
    double buildSeconds_ = 0;
};

}  // namespace mivrel
