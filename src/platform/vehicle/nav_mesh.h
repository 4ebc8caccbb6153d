// The navigation mesh of a scene: where a car can drive, built with Recast
// from the scene's static solid colliders, searched with Detour.
//
//   NavMesh& mesh = scene.module<NavMesh>();
//
// The mesh is built once, when the scene has been built (or, for a mesh
// first asked for later, before the next physics step): tiles of
// `tileCells` cells, each rasterized from only the triangles over it.
// Moving bodies are not part of it.
//
// With `background` set, the scene's load only gathers the geometry; the
// tiles are made on worker threads while the scene runs, nearest to
// `firstAround` first, and go into the mesh on a fixed schedule of physics
// steps (all of them within `backgroundSeconds` of game time, waited for if
// the workers are behind), so a big city costs no loading pause, its middle
// is drivable within the first second, and every run sees the same mesh at
// the same step.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/scene.h"

namespace mivrel {

struct NavMeshSettings {
    float cellSize = 0.4f;                // m, across
    float cellHeight = 0.2f;              // m, up
    float agentHeight = 1.6f;             // m of clearance a car needs
    float agentRadius = 1.2f;             // m kept from walls
    float agentMaxClimb = 0.45f;          // m of step a car drives up
    float agentMaxSlope = 40;             // degrees
    int tileCells = 128;                  // cells per tile side
    float maxEdgeLength = 12;             // m
    float maxSimplificationError = 1.3f;  // cells
    int minRegionCells = 64;              // smaller islands are dropped
    int mergeRegionCells = 400;
    // Surfaces wholly above this height are not driven on (pavements,
    // roofs), however flat and however low the step up to them.
    float maxDriveHeight = 1e30f;
    bool background = false;      // tiles made on worker threads while the scene runs
    float backgroundSeconds = 2;  // of game time, for the last tile to go in
    Vec3 firstAround{};           // background tiles nearest this point come first
    // Only the ground plan from areaMin to areaMax (x, z) is meshed; the
    // default (min above max) takes the whole of the geometry.
    Vec2 areaMin{1, 1}, areaMax{0, 0};
    // A baked mesh to load when the scene is built (empty: none).
    std::string bakedFile;
};

class NavMesh : public SceneModule {
public:
    explicit NavMesh(Scene& scene);
    ~NavMesh() override;

    NavMeshSettings settings;  // read by build()

    void sceneBuilt() override;
    // In a background load a mesh built whole is made on the loading worker,
    // from the static colliders the scene's builder made.
    void prepareOffThread() override;
    void fixedStep(float dt) override;  // builds a mesh not built yet; adds background tiles made

    // Builds (or rebuilds) from the static geometry now, every tile before
    // it returns; false when there is nothing to drive on.
    bool build();
    // Gathers the geometry and starts making the tiles in the background.
    bool startBackgroundBuild();
    // Builds the mesh at once and writes it to `path` for `bakedFile`;
    // false when there is nothing to drive on or the file cannot be written.
    bool bake(const std::string& path);
    // Loads `path` when it was baked from this geometry with these
    // settings; false (and no mesh) otherwise.
    bool loadBaked(const std::string& path);
    // The mesh in use came whole from a baked file.
    bool fromBakedFile() const { return fromBaked_; }
    // Of the geometry and settings of the last build or load.
    uint64_t fingerprint() const { return fingerprint_; }
    // Paths can be asked for (in the background: some tiles are in).
    bool built() const { return built_; }
    // Every tile is in.
    bool complete() const { return complete_; }
    bool empty() const;
    int tileCount() const;
    int polygonCount() const;
    // From the start of the build to the last tile in.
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
    struct Plan;
    bool prepare(Plan& plan);
    bool buildWhole(std::vector<std::vector<unsigned char>>& tiles);
    void addReadyTiles();
    std::unique_ptr<Impl> impl_;
    Scene& scene_;
    bool started_ = false;
    bool built_ = false;
    bool complete_ = false;
    bool fromBaked_ = false;
    bool triedBaked_ = false;
    uint64_t fingerprint_ = 0;
    double buildSeconds_ = 0;
};

}  // namespace mivrel
