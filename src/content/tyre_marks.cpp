/*
 * Turns wheel slip into fading marks on the road and smoke behind the car. In lateUpdate, CarTyres
 * compares each wheel's contact point with the last one it kept and hands finished pieces to the
 * scene's SkidMarks. That module stores them as flat quads and rebuilds its single mesh in
 * frameEnd, so pieces added by several cars in a frame cost one rebuild. Positions are stored once
 * and never move; only the alpha changes with age.
 */
#include "content/tyre_marks.h"

#include <algorithm>
#include <cmath>

#include "content/models/model_kit.h"
#include "platform/physics/wheel.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

namespace {
constexpr float kLift = 0.025f;        // above the road, under nothing else
constexpr float kMinPiece = 0.3f;      // metres a wheel moves before a new piece
constexpr float kMaxPiece = 3.0f;      // a longer jump (a teleport, a leap) starts a new mark
constexpr float kRebuildEvery = 0.5f;  // seconds between fading steps
const Color kRubber{0.06f, 0.06f, 0.065f, 0.7f};
}  // namespace

// --------------------------------------------------------------- SkidMarks

SkidMarks::SkidMarks(Scene& s) : mesh_(std::make_shared<Mesh>()) {
    GameObject& g = s.createObject("skid marks");
    // rebuild writes to submeshes[0], so it has to exist from the start.
    mesh_->submeshes.resize(1);
    auto& r = g.addComponent<MeshRenderer>();
    r.mesh = mesh_;
    Material m;
    m.color = kRubber;
    m.transparent = true;
    r.materials = {m};
    r.castShadows = false;
    r.enabled = false;  // until there is a mark
    renderer_ = &r;
}

void SkidMarks::add(Vec3 a, Vec3 b, Vec3 normal, float strength) {
    Vec3 along = b - a;
    Vec3 side = cross(normal, along);
    // The cross product vanishes when a and b coincide or the piece runs along the normal. Without
    // this test the normalising below would have no direction to work with.
    if (side.sqrLength() < 1e-8f) return;
    side = side.normalized() * (kWidth / 2);
    const Vec3 lift = normal * kLift;
    Segment seg;
    seg.corners[0] = a - side + lift;
    seg.corners[1] = a + side + lift;
    seg.corners[2] = b + side + lift;
    seg.corners[3] = b - side + lift;
    seg.strength = std::clamp(strength, 0.0f, 1.0f);
    seg.born = gameTime().time;
    if (segments_.size() < size_t(kMaxSegments)) {
        segments_.push_back(seg);
    } else {
        // Segments were appended in order of age, so next_ = 0 is the oldest when the budget is
        // first reached, and stepping round the ring keeps it so.
        segments_[next_] = seg;
        next_ = (next_ + 1) % segments_.size();
    }
    dirty_ = true;
}

void SkidMarks::rebuild(double now) {
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.colors.clear();
    auto& tris = m.submeshes[0];
    tris.clear();
    for (const Segment& s : segments_) {
        // Fade falls from 1 to 0 over kFadeSeconds, but alpha uses fade * 3 capped at 1, so a mark
        // keeps its full strength for about 16.7 s. At 20 s fade is 0.2 and alpha is 0.6 of the
        // strength.
        const float fade = 1 - float(now - s.born) / kFadeSeconds;
        // Faded segments are left out of the mesh but stay in the ring until overwritten, so
        // segmentCount still includes them.
        if (fade <= 0) continue;
        const uint32_t base = uint32_t(m.positions.size());
        const Vec3 n = cross(s.corners[1] - s.corners[0], s.corners[3] - s.corners[0]).normalized();
        for (const Vec3& c : s.corners) {
            m.positions.push_back(c);
            m.normals.push_back(n.y < 0 ? -n : n);
            m.uvs.push_back({0, 0});
            m.colors.push_back({1, 1, 1, s.strength * std::min(1.0f, fade * 3)});
        }
        // Wound to face up.
        if (n.y >= 0) tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        else tris.insert(tris.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    ++m.version;
    renderer_->enabled = !tris.empty();
    lastRebuild_ = now;
    dirty_ = false;
}

void SkidMarks::frameEnd() {
    const double now = gameTime().time;
    if (segments_.empty()) return;
    // New pieces show in the same frame; otherwise the mesh is refreshed only every half second,
    // which is enough for a slow fade.
    if (dirty_ || now - lastRebuild_ >= kRebuildEvery) rebuild(now);
}

// ---------------------------------------------------------------- CarTyres

void CarTyres::lateUpdate() {
    if (!car) return;
    SkidMarks* marks = nullptr;
    float rearSlip = 0;
    for (int i = 0; i < 4; ++i) {
        Wheel* w = car->wheels[i];
        WheelHit hit;
        if (!w || !w->getGroundHit(hit)) {
            // Losing contact or grip ends the mark, so the next slide starts at a fresh point
            // instead of being joined to the old one across the gap.
            marking_[i] = false;
            continue;
        }
        const float slip = std::hypot(hit.forwardSlip, hit.sidewaysSlip);
        if (i >= 2) rearSlip = std::max(rearSlip, slip);
        if (slip < kMarkSlip) {
            marking_[i] = false;
            continue;
        }
        const float moved = (hit.point - last_[i]).length();
        if (!marking_[i] || moved > kMaxPiece) {
            marking_[i] = true;
            last_[i] = hit.point;
            continue;
        }
        // last_ stays where it is, so short steps add up: at 0.12 m a frame a piece is laid on the
        // third frame.
        if (moved < kMinPiece) continue;
        if (!marks) marks = &gameObject().scene().module<SkidMarks>();
        // Strength starts at 0.4 at the slip threshold and reaches 1 at 6.6 m/s; a slip of 6 gives
        // 0.9.
        marks->add(last_[i], hit.point, hit.normal, std::min(1.0f, 0.4f + (slip - kMarkSlip) / 6));
        last_[i] = hit.point;
    }
    if (!smoke) return;
    const bool smoking = rearSlip > kSmokeSlip;
    if (smoking && !smoke->isPlaying()) smoke->play();
    if (!smoking && smoke->isPlaying()) smoke->stop();
    // The rate grows by 8 for each m/s above kSmokeSlip: 39 at a slip of 8, and the cap of 60 from
    // about 10.6.
    if (smoking) smoke->rate = std::min(60.0f, 15 + (rearSlip - kSmokeSlip) * 8);
}

CarTyres& addCarTyres(GameObject& car, CarController& controller) {
    auto& t = car.addComponent<CarTyres>();
    t.car = &controller;
    // The smoke rises from between the rear wheels, drifting back.
    float rearZ = 0;
    // Counts the rear wheels that exist, so the average is right with one missing and the division
    // is skipped with none.
    int n = 0;
    for (int i = 2; i < 4; ++i)
        if (Wheel* w = controller.wheels[i]) {
            rearZ += car.transform().inverseTransformPoint(w->transform().position()).z;
            ++n;
        }
    GameObject& g = car.scene().createObject("tyre smoke", &car.transform());
    g.transform().setLocalPosition({0, 0.3f, n ? rearZ / float(n) : 0});
    g.transform().setLocalRotation(Quat::euler(0, 180, 0));
    auto& p = g.addComponent<ParticleSystem>();
    p.color = {0.86f, 0.86f, 0.88f, 0.55f};
    p.startSpeed = 1.5f;
    p.startSize = 0.6f;
    p.endSize = 4.0f;
    p.lifetime = 1.4f;
    p.rate = 25;
    p.spreadDegrees = 60;
    p.gravity = -0.04f;  // warm smoke rises a little
    p.looping = true;
    p.maxParticles = 120;
    t.smoke = &p;
    return t;
}

}  // namespace mivrel
