// Batching of static geometry. Renderers marked static are merged, in world
// space, into one vertex buffer per city cell and material look; the GPU
// then draws a cell's buildings, roads and trees in a handful of calls, and
// whole cells are culled at once.
//
// The batcher notices by itself when a static renderer appears, goes, is
// hidden, changes its mesh or material, or is moved, and rebuilds only the
// cells concerned.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/render/gl_math.h"
#include "platform/render/renderer_components.h"

namespace mivrel {

// What a batch looks like: everything of a material but its colour, which
// is baked into the vertices. Matte textured materials whose pictures have
// the same size share one look: their pictures become the layers of a
// texture array, each vertex naming its layer, so that a cell's facades,
// roofs and shop fronts go in one draw.
struct BatchLook {
    Texture texture;             // the one picture of a look without layers
    int layerW = 0, layerH = 0;  // the pictures' size in a look with layers
    bool unlit = false;
    bool doubleSided = false;
    float specular = 0;
    bool cutout = false;
    int drawOrder = 0;
    bool layered() const { return layerW > 0; }
    bool operator==(const BatchLook& o) const {
        return texture == o.texture && layerW == o.layerW && layerH == o.layerH && unlit == o.unlit &&
               doubleSided == o.doubleSided && specular == o.specular && cutout == o.cutout && drawOrder == o.drawOrder;
    }
};

struct BatchVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    uint8_t r, g, b, a;
    float layer;  // into the batch's `layers` (0 without layers)
};

// The indices one renderer put into a batch at one level of detail: the
// renderer culls each piece on its own and draws the runs of visible pieces,
// so a batch costs no more triangles than drawing its renderers one by one
// would. A renderer with coarser meshes (MeshRenderer::lods) has a piece per
// level, each drawn over its own span of distances; a batch holds its
// pieces level by level, so that neighbours at the same level still make
// one run.
struct BatchPiece {
    uint32_t first = 0, count = 0;  // into the batch's indices
    Aabb bounds;                    // the renderer's, at every level
    float radius = 0;               // half the bounds' diagonal
    // Drawn by a perspective camera whose distance to the middle of the
    // bounds is in [nearDistance, farDistance).
    float nearDistance = 0, farDistance = kNoFarLimit;
    bool coarsest = true;  // the level orthographic cameras draw
    static constexpr float kNoFarLimit = 3.4e38f;
    bool sameLevel(const BatchPiece& o) const {
        return nearDistance == o.nearDistance && farDistance == o.farDistance && coarsest == o.coarsest;
    }
};

struct Batch {
    BatchLook look;
    std::vector<Texture> layers;  // a layered look's pictures, by vertex layer
    std::vector<BatchVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<BatchPiece> pieces;  // in index order
    Aabb bounds;
};

struct BatchCell {
    int64_t key = 0;
    std::vector<Batch> batches;
    Aabb bounds;
    uint64_t version = 0;  // grows on every rebuild (the GPU copy follows it)
    // What the cell was built from.
    uint64_t hash = 0;
    size_t memberCount = 0;
};

// The batcher's notes on one renderer.
struct MeshRendererCache {
    uint64_t poseVersion = ~0ull;
    Mat4 world;
    Aabb worldBounds;
    int64_t cell = 0;
    const Mesh* mesh = nullptr;
    uint64_t meshVersion = ~0ull;
    uint64_t lodKey = 0;  // of the coarser meshes the bounds were made with
    // As of the last full pass: whether the renderer is in a cell, and the
    // hash of what it put there.
    bool inCell = false;
    uint64_t hash = 0;
};

class StaticBatcher {
public:
    explicit StaticBatcher(float cellSize = 96) : cellSize_(cellSize) {}

    // Whether a renderer is drawn through a batch (static, and nothing of it
    // transparent).
    static bool batchable(const MeshRenderer& r);
    // Whether the last update put the renderer in a cell (so it is drawn
    // through a batch): cheaper to ask than batchable(), as the update has
    // just looked at the same note.
    static bool inCell(const MeshRenderer& r) { return r.cache_ && r.cache_->inCell; }
    // The look a material's submeshes are batched under.
    static BatchLook lookOf(const Material& m);

    // Brings the cells up to date with the renderers of the registry; the
    // ones that are not batchable are left for the caller to draw.
    void update(const std::vector<MeshRenderer*>& renderers);

    const std::unordered_map<int64_t, BatchCell>& cells() const { return cells_; }
    // Number of cells rebuilt by the last update.
    int rebuiltLastUpdate() const { return rebuilt_; }
    // Whether the last update may have rebuilt, made or dropped a cell
    // (false: every cell is as it was before it).
    bool cellsMayHaveChanged() const { return fullPass_; }
    float cellSize() const { return cellSize_; }

private:
    void rebuild(BatchCell& cell, const std::vector<MeshRenderer*>& members);
    // One level of a renderer: its triangles into the cell's batches by look.
    void addPieces(BatchCell& cell, MeshRenderer& r, const Mesh& mesh, const BatchPiece& span);
    MeshRendererCache& cacheOf(MeshRenderer& r);
    // Whether the renderers are those of the last full pass, in its order,
    // each as it was then: one walk over them, no cell touched.
    bool unchangedSinceLastPass(const std::vector<MeshRenderer*>& renderers) const;

    float cellSize_;
    std::unordered_map<int64_t, BatchCell> cells_;
    std::unordered_map<int64_t, std::vector<MeshRenderer*>> members_;  // reused each update
    std::vector<uint64_t> lastSerials_;                                // the renderers of the last full pass, in order
    std::vector<MeshRenderer*> ordered_;                               // a cell's members as rebuild() takes them
    bool passed_ = false;
    bool fullPass_ = true;  // the last update walked the cells
    uint64_t nextVersion_ = 1;
    int rebuilt_ = 0;
};

// Bounds of a mesh as a box (empty mesh: an invalid box).
Aabb meshBounds(const Mesh& m);

}  // namespace mivrel
