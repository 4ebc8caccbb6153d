// The GPU copies of a scene that has been built in the background but is
// not shown yet, made a slice a frame while the loading screen goes on
// drawing: first its static batches, a few cells at a time, then the meshes
// and textures of its other renderers. The scene's first frame finds them
// made instead of making them all at once (a long frozen frame in a big
// scene).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

class StagedBatches {
public:
    // The renderers of `staged` (nullptr: no scene waits) whose cells the
    // batcher should make by now, besides the running scenes' own: a few
    // more cells each call, as many as the last call's cost lets fit into
    // `budgetMs`. `cellSize` is the batcher's.
    const std::vector<MeshRenderer*>& advance(Scene* staged, float cellSize, double budgetMs);
    // What the batcher's work on the renderers advance() gave cost.
    void noteCost(double ms);
    // Once every cell is made: each renderer of the scene in turn, for its
    // textures, and its mesh where it is not batched.
    MeshRenderer* nextToUpload();
    // Every cell handed to the batcher and every renderer's copies made.
    bool uploaded() const;
    // The renderers not batched, for the draws that compile ahead.
    const std::vector<MeshRenderer*>& renderers() const { return others_; }
    // The draws that compile the scene's shader states ahead have been made.
    void markWarmedUp() { warmedUp_ = true; }
    bool warmedUp() const { return warmedUp_; }
    // All of the above for `s`: its first frame may come.
    bool complete(const Scene& s) const;

private:
    const Scene* scene_ = nullptr;
    std::vector<std::vector<MeshRenderer*>> groups_;  // one a cell, in key order
    std::vector<MeshRenderer*> given_;
    std::vector<MeshRenderer*> others_;  // every renderer, for its own copies
    size_t othersDone_ = 0;
    size_t groupsGiven_ = 0, step_ = 1;
    double budgetMs_ = 10;
    bool costNoted_ = false;
    bool warmedUp_ = false;
};

}  // namespace mivrel
