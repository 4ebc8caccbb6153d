// What sliding tyres leave behind: dark marks on the road and a puff of
// smoke at the rear wheels.
//
// The marks of all the cars of a scene share one mesh with a fixed budget
// of segments: when it is full the oldest segment makes room, and every
// mark fades out over kFadeSeconds. Each car made with makeCar carries a
// CarTyres, which lays its wheels' marks while they slide and plays its
// smoke while the rear tyres slide hard.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/mesh.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/scene.h"

namespace mivrel {

class CarController;
class MeshRenderer;
class ParticleSystem;

class SkidMarks : public SceneModule {
public:
    static constexpr int kMaxSegments = 1500;
    static constexpr float kFadeSeconds = 25;
    static constexpr float kWidth = 0.24f;

    explicit SkidMarks(Scene& s);

    // A piece of mark from a to b on ground with this normal; `strength` 0..1.
    void add(Vec3 a, Vec3 b, Vec3 normal, float strength);
    int segmentCount() const { return int(segments_.size()); }
    const Mesh& mesh() const { return *mesh_; }

    void frameEnd() override;

private:
    struct Segment {
        Vec3 corners[4];
        float strength = 1;
        double born = 0;
    };
    void rebuild(double now);

    std::vector<Segment> segments_;  // a ring once full
    size_t next_ = 0;                // where the next segment goes once full
    std::shared_ptr<Mesh> mesh_;
    MeshRenderer* renderer_ = nullptr;
    bool dirty_ = false;
    double lastRebuild_ = -1;
};

class CarTyres : public Behaviour {
public:
    // Tyre slip (m/s) from which a wheel leaves marks, and the rear wheels smoke.
    static constexpr float kMarkSlip = 3.0f;
    static constexpr float kSmokeSlip = 5.0f;

    CarController* car = nullptr;
    ParticleSystem* smoke = nullptr;

    void lateUpdate() override;

private:
    Vec3 last_[4]{};
    bool marking_[4] = {};
};

// The tyres' marks and smoke of a car (makeCar does this for every car).
CarTyres& addCarTyres(GameObject& car, CarController& controller);

}  // namespace mivrel
