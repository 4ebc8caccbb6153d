/*
 * Spreads a waiting scene's GPU work over many calls. The first advance() with a new scene sorts
 * its renderers into cells, and later calls hand out more of them at a pace noteCost() sets. After
 * the last cell, nextToUpload() walks the single renderers, and complete() also waits for
 * markWarmedUp().
 */
#include "platform/render/staged_batches.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/render/render_registry.h"
#include "platform/render/static_batcher.h"

namespace mivrel {

// The returned list is cumulative: cells given earlier stay in it, so the batcher keeps them.
// Renderers are gathered once per scene, so their pointers must stay valid until another scene or
// nullptr is passed.
const std::vector<MeshRenderer*>& StagedBatches::advance(Scene* staged, float cellSize, double budgetMs) {
    if (staged != scene_) {
        scene_ = staged;
        groups_.clear();
        given_.clear();
        groupsGiven_ = 0;
        others_.clear();
        othersDone_ = 0;
        step_ = 1;
        costNoted_ = false;
        warmedUp_ = false;
        if (staged) {
            // Grouped by the batcher's cells, so that no cell is made twice.
            std::map<int64_t, std::vector<MeshRenderer*>> byCell;
            for (MeshRenderer* r : staged->findObjectsOfType<MeshRenderer>()) {
                if (!r->enabled || !r->mesh) continue;
                others_.push_back(r);  // its textures, and its mesh if not batched
                if (!StaticBatcher::batchable(*r)) continue;
                const Mat4 world = worldMatrix(r->transform());
                const Aabb b = transformAabb(meshBounds(*r->mesh), world);
                const Vec3 c = b.valid ? b.center() : world.transformPoint({});
                const int64_t cx = static_cast<int64_t>(std::floor(c.x / cellSize));
                const int64_t cz = static_cast<int64_t>(std::floor(c.z / cellSize));
                // The mask stops a negative cz from flipping the cx half: cx 1, cz -1 gives
                // 0x1FFFFFFFF.
                byCell[(cx << 32) ^ (cz & 0xffffffff)].push_back(r);
            }
            for (auto& [key, list] : byCell) groups_.push_back(std::move(list));
        }
    }
    budgetMs_ = budgetMs;
    if (!staged) return given_;
    const size_t upTo = std::min(groups_.size(), groupsGiven_ + step_);
    for (; groupsGiven_ < upTo; ++groupsGiven_)
        given_.insert(given_.end(), groups_[groupsGiven_].begin(), groups_[groupsGiven_].end());
    // Holds uploaded() back until noteCost() has followed this call.
    costNoted_ = false;
    return given_;
}

// With a budget of 10, 4 ms doubles the step, 7 keeps it and 12 halves it, never below one cell.
void StagedBatches::noteCost(double ms) {
    costNoted_ = true;
    // More cells next time while there is room, fewer when over.
    if (ms < budgetMs_ * 0.5) step_ *= 2;
    else if (ms > budgetMs_) step_ = std::max<size_t>(1, step_ / 2);
}

// A renderer counts as done once returned; nullptr means either cells still wait or none are left.
MeshRenderer* StagedBatches::nextToUpload() {
    if (!scene_ || groupsGiven_ < groups_.size() || othersDone_ >= others_.size()) return nullptr;
    return others_[othersDone_++];
}

bool StagedBatches::uploaded() const {
    return scene_ && groupsGiven_ == groups_.size() && costNoted_ && othersDone_ == others_.size();
}

bool StagedBatches::complete(const Scene& s) const { return &s == scene_ && uploaded() && warmedUp_; }

}  // namespace mivrel
