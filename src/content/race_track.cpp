/*
 * Turns a plan's control points into a closed ring of evenly spaced samples, then builds the scene
 * from that ring. layOutTrack does the geometry and needs no scene; the TrackLayout queries accept
 * distances beyond a lap or below zero and wrap them. buildTrack fixes the ground height, then
 * runs TrackBuilder, where the ground comes first because it measures the bounds that the scenery
 * is scattered in. A drawnOnly plan gets the same drawing but no road, barrier or ground colliders
 * and no waypoints.
 */
#include "content/race_track.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/models/model_kit.h"
#include "content/scenery_dice.h"
#include "content/textures/world_textures.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_builder.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

using kit::rgb;

namespace {

constexpr float kBarrierHeight = 1.1f;  // drawn
constexpr float kBarrierSolid = 1.6f;   // held: a little taller than drawn, so no car hops it
constexpr float kBarrierThick = 0.6f;
constexpr float kKerbWidth = 1.3f;
constexpr int kChunk = 16;  // samples per drawn piece (culled piece by piece)

struct Dice : SceneryDice {
    explicit Dice(uint64_t seed) : SceneryDice(seed, 7) {}
};

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the curve between. The slope at
// p1 is (p2 - p0) / 2, which the piece before also ends with, so the pieces join without a corner.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 + (p1 * 3 - p0 - p2 * 3 + p3) * t3) * 0.5f;
}

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }

// Degrees from a to b seen from above, heights ignored. Positive is a turn to the right: from +z
// to +x gives 90.
float signedTurn(Vec3 a, Vec3 b) {
    a = flat(a).normalized();
    b = flat(b).normalized();
    const float s = cross(a, b).y, c = dot(a, b);
    return std::atan2(s, c) * kRad2Deg;
}

Quat along(Vec3 from, Vec3 to) { return Quat::lookRotation((to - from).normalized(), Vec3::up()); }

}  // namespace

// ------------------------------------------------------------------ layout

const TrackSample& TrackLayout::at(float d) const {
    // Picks the nearest sample, without blending. With 50 samples over 100 m, d = -4 wraps to 96
    // and gives sample 48, while 99.5 rounds up to 50 and the modulo brings it back to sample 0.
    // The layout must have samples, since their number is a divisor here.
    const float spacing = length / float(samples.size());
    float w = std::fmod(d, length);
    if (w < 0) w += length;
    size_t i = size_t(std::lround(w / spacing)) % samples.size();
    return samples[i];
}

// Blends the two samples around d, so the result moves smoothly where `at` jumps: at 2 m spacing,
// d = 5 lies halfway between samples 2 and 3. `across` is measured along the banked road, positive
// to the right; the blended direction is normalised again so that it stays in metres.
Vec3 TrackLayout::point(float d, float across) const {
    const float spacing = length / float(samples.size());
    float w = std::fmod(d, length);
    if (w < 0) w += length;
    const size_t i = size_t(w / spacing) % samples.size();
    const TrackSample& a = samples[i];
    const TrackSample& b = samples[(i + 1) % samples.size()];
    const float t = clampf((w - float(i) * spacing) / spacing, 0, 1);
    return lerp(a.position, b.position, t) + lerp(a.right, b.right, t).normalized() * across;
}

// 0 looks along +z and 90 along +x. It changes in steps, from sample to sample.
float TrackLayout::yawAt(float d) const {
    const Vec3 f = at(d).forward;
    return std::atan2(f.x, f.z) * kRad2Deg;
}

float TrackLayout::offCentre(Vec3 p) const {
    // Distance to the nearest piece of the centre line, across the ground.
    const Vec3 q = flat(p);
    // Squared distances are compared and the root is taken once at the end. The loop visits the
    // whole ring, so the cost of a call grows with the number of samples.
    float best = 1e30f;
    const size_t n = samples.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3 a = flat(samples[i].position), b = flat(samples[(i + 1) % n].position);
        const Vec3 ab = b - a;
        // The nearest point is kept within the piece by the clamp. The lower bound on the divisor
        // covers two samples that lie at the same place on the ground.
        const float t = clampf(dot(q - a, ab) / std::max(1e-6f, ab.sqrLength()), 0, 1);
        best = std::min(best, (q - (a + ab * t)).sqrLength());
    }
    return std::sqrt(best);
}

TrackLayout layOutTrack(const TrackPlan& plan, float spacing) {
    TrackLayout out;
    out.halfWidth = plan.width / 2;
    out.halfClear = plan.width / 2 + plan.runoff;
    const auto& c = plan.controls;
    const size_t n = c.size();
    // A ring needs three points. With fewer, the widths are set but there are no samples, and the
    // distance queries must not be used on such a layout.
    if (n < 3) return out;

    // A fine polyline through the control points, then even steps along it.
    std::vector<Vec3> fine;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p0 = c[(i + n - 1) % n], p1 = c[i], p2 = c[(i + 1) % n], p3 = c[(i + 2) % n];
        // Steps of about half a metre, at least 8 a piece: control points 30 m apart give 60. The
        // end of a piece is left out, because the next piece begins with it.
        const int steps = std::max(8, int(distance(p1, p2) / 0.5f));
        for (int k = 0; k < steps; ++k) fine.push_back(catmullRom(p0, p1, p2, p3, float(k) / float(steps)));
    }
    // at[i] is the length run up to fine[i]. The extra last entry includes the stretch back to
    // fine[0], which makes it the length of the whole lap.
    std::vector<float> at(fine.size() + 1, 0);
    for (size_t i = 0; i < fine.size(); ++i) at[i + 1] = at[i] + distance(fine[i], fine[(i + 1) % fine.size()]);
    const float total = at.back();
    // The spacing is adjusted so that a whole number of steps closes the lap: 100 m at a spacing
    // of 3 gives 33 steps of about 3.03 m, with no short step at the end.
    const int count = std::max(8, int(std::lround(total / spacing)));
    const float step = total / float(count);
    std::vector<Vec3> pts;
    // j carries over from one k to the next: d only grows, so a single pass through the fine
    // points is enough.
    size_t j = 0;
    for (int k = 0; k < count; ++k) {
        const float d = step * float(k);
        while (j + 1 < fine.size() && at[j + 1] < d) ++j;
        const float t = (d - at[j]) / std::max(1e-6f, at[j + 1] - at[j]);
        pts.push_back(lerp(fine[j], fine[(j + 1) % fine.size()], t));
    }
    out.length = total;

    std::vector<float> turn(count);
    for (int k = 0; k < count; ++k) {
        const Vec3 a = pts[(k + 1) % count] - pts[k], b = pts[(k + 2) % count] - pts[(k + 1) % count];
        // Degrees per metre, so the figure does not depend on the spacing: 3 degrees over a 2 m
        // step is 1.5. Positive bends to the right, as in signedTurn.
        turn[k] = signedTurn(a, b) / step;
    }
    // Smoothed over a few samples either side: kerbs and banking ease in.
    std::vector<float> smooth(count);
    for (int k = 0; k < count; ++k) {
        float sum = 0;
        // Adding count keeps the index from going negative at the start of the ring; count is at
        // least 8, more than the 3 samples looked back.
        for (int o = -3; o <= 3; ++o) sum += turn[(k + o + count) % count];
        smooth[k] = sum / 7;
    }
    // Banking eases in and out over some 80 m either way, so the road's
    // middle rises slowly enough that no car is thrown off it at speed.
    // bankDegrees is the banking of the plan's sharpest bend.
    float sharpest = 0.1f;
    // The 0.1 that `sharpest` starts from keeps a nearly straight course from being banked in
    // full: if its strongest turn is 0.05, the share reaches 0.5 at most. It also rules out a
    // division by zero.
    for (float t : smooth) sharpest = std::max(sharpest, std::fabs(t));
    std::vector<float> bankShare(count);
    // A 2 m step gives 40 samples either way, a window of 81. The average lowers short peaks: a
    // bend that fills half the window at full strength gets about half of the banking.
    const int easeSamples = std::max(1, int(80 / step));
    for (int k = 0; k < count; ++k) {
        float sum = 0;
        for (int o = -easeSamples; o <= easeSamples; ++o) {
            // The window can be longer than the lap, so four laps are added before the modulo.
            // That keeps the index from going negative for laps of 20 m or more.
            const float t = smooth[(k + o + count * 4) % count];
            sum += clampf(t / sharpest, -1, 1);
        }
        bankShare[k] = sum / float(2 * easeSamples + 1);
    }
    for (int k = 0; k < count; ++k) {
        TrackSample s;
        s.distance = step * float(k);
        // Taken from the neighbours on both sides, so the direction at a corner is the mean of the
        // two. It includes the slope of the plan but not the rise added by the banking.
        s.forward = (pts[(k + 1) % count] - pts[(k + count - 1) % count]).normalized();
        const Vec3 r = cross(Vec3::up(), flat(s.forward)).normalized();
        // Banking: the outer edge up; the middle raised so the inner edge
        // stays where the plan puts the road.
        const float bank = plan.bankDegrees * std::fabs(bankShare[k]) * kDeg2Rad;
        const float side = bankShare[k] > 0 ? 1.0f : -1.0f;
        // In a right-hand bend the right side tips down, which lifts the left, outer edge; a
        // left-hand bend mirrors this.
        s.right = (r * std::cos(bank) - Vec3::up() * (std::sin(bank) * side)).normalized();
        // With a halfClear of 10 and 6 degrees of banking the middle rises by about 1.05 m and the
        // outer edge by twice that, while the inner edge of the run-off keeps the plan's height
        // plus the lift.
        s.position = pts[k] + Vec3{0, plan.lift + out.halfClear * std::sin(bank), 0};
        s.turn = smooth[k];
        out.samples.push_back(s);
    }
    return out;
}

// Even slots stand left, odd ones right and 3 m further back, with 8 m between rows: slot 3 is 11
// m behind slot 0. The distances are negative, before the line, and wrap to the end of the lap.
// The offset is 0.45 of the half width, at most 3.5 m: a half width of 6 gives 2.7.
Vec3 trackGridSlot(const TrackLayout& layout, int slot) {
    const int row = slot / 2;
    const float across = (slot % 2 == 0 ? -1.0f : 1.0f) * std::min(3.5f, layout.halfWidth * 0.45f);
    return layout.point(-kGridSetBack - 8.0f * float(row) - (slot % 2) * 3.0f, across);
}

// One yaw for the whole grid, taken at slot 0's distance, so it suits the rows behind only where
// the run to the line is straight.
float trackGridYaw(const TrackLayout& layout) { return layout.yawAt(-kGridSetBack); }

// ------------------------------------------------------------------ building

namespace {

// Holds references to the plan and the result, so both must outlive it. Its parts share `lowest`,
// which buildTrack sets before the first of them runs, and the bounds lo and hi, which ground()
// fills for scenerySpot.
struct TrackBuilder {
    Scene& s;
    const TrackPlan& plan;
    TrackBuilt& out;
    const TrackLayout& L;
    // A single sequence serves the crowd, the trees, the rocks and the rest, so an added or
    // removed draw shifts what is placed after it.
    Dice dice;
    float lowest = 0;

    TrackBuilder(Scene& sc, const TrackPlan& p, TrackBuilt& o) : s(sc), plan(p), out(o), L(o.layout), dice(p.seed) {}

    size_t count() const { return L.samples.size(); }
    // Wraps round, so asking for i + 1 or i + 2 at the last sample reaches the start and closes
    // the ring.
    const TrackSample& sample(size_t i) const { return L.samples[i % count()]; }
    // `across` follows the banked surface, while `lift` goes straight up.
    Vec3 edge(size_t i, float across, float lift = 0) const {
        const TrackSample& t = sample(i);
        return t.position + t.right * across + Vec3{0, lift, 0};
    }
    // A strip along samples [i0, i1) between two offsets across, seen from above.
    void strip(MeshBuilder& b, size_t i, float a0, float a1, float lift, float v0, float v1) const {
        // The face points up only if a0 lies left of a1; swapped offsets would turn the strip
        // over.
        b.quad(edge(i, a0, lift), edge(i + 1, a0, lift), edge(i + 1, a1, lift), edge(i, a1, lift), {0, v0}, {1, v1});
    }

    Color runoffColor() const {
        switch (plan.runoffSurface) {
            case Surface::Sand: return rgb(206, 182, 132);
            case Surface::Concrete: return rgb(150, 150, 146);
            case Surface::Asphalt: return rgb(84, 85, 88);
            case Surface::Grass: break;
        }
        return rgb(86, 130, 52);
    }

    void road() {
        GameObject& root = s.createObject("track");
        const float hw = L.halfWidth, hc = L.halfClear;
        // The submesh numbers used below are places in the material list given to kit::part: 0
        // asphalt, 1 paint, 2 plain colour, 3 barrier. The list and the setSubmesh calls have to
        // change together.
        const Material asphalt = kit::matte({1, 1, 1, 1}, asphaltTexture());
        const Material paint = kit::matte(rgb(236, 236, 228));
        const Material plain = kit::matte({1, 1, 1, 1});
        const Material barrier = kit::matte({1, 1, 1, 1}, barrierTexture());
        for (size_t c0 = 0; c0 < count(); c0 += kChunk) {
            // The last piece may be shorter: 100 samples make six pieces of 16 and one of 4. A
            // piece also reaches the first sample of the next, so there is no gap between them.
            const size_t c1 = std::min(count(), c0 + kChunk);
            MeshBuilder b(4);
            std::vector<Vec3> verts;
            std::vector<uint32_t> tris;
            for (size_t i = c0; i < c1; ++i) {
                const float v0 = sample(i).distance / kRoadTileMetres;
                // Worked out from v0 rather than read from the next sample, whose distance is 0
                // again where the lap closes; the texture would run backwards over that last step.
                const float v1 = v0 + (L.length / float(count())) / kRoadTileMetres;
                b.setSubmesh(0);
                strip(b, i, -hw, hw, 0, v0, v1);
                // Edge lines.
                b.setSubmesh(1);
                // Raised 12 mm above the asphalt, and the kerbs below 30 mm, so that faces in the
                // same plane do not flicker.
                strip(b, i, -hw + 0.25f, -hw + 0.55f, 0.012f, 0, 1);
                strip(b, i, hw - 0.55f, hw - 0.25f, 0.012f, 0, 1);
                // Run-off, and red and white kerbs on the bends.
                b.setSubmesh(2);
                b.setColor(runoffColor());
                // Runs 0.3 m past the barrier's face, to the middle of its thickness, so no slit
                // shows at its foot.
                strip(b, i, -hc - 0.3f, -hw, 0, 0, 1);
                strip(b, i, hw, hc + 0.3f, 0, 0, 1);
                // 0.45 degrees per metre is a radius of about 127 m (57.3 / 0.45); tighter bends
                // get kerbs, on both sides of the road.
                if (std::fabs(sample(i).turn) > 0.45f) {
                    // Each step is cut in two along the road, red then white, so the stripes are
                    // half a sample spacing long.
                    for (int half = 0; half < 2; ++half) {
                        b.setColor(half == 0 ? rgb(200, 36, 32) : rgb(240, 240, 236));
                        const Vec3 a = lerp(edge(i, 0), edge(i + 1, 0), half * 0.5f);
                        const Vec3 z = lerp(edge(i, 0), edge(i + 1, 0), half * 0.5f + 0.5f);
                        const Vec3 ra = lerp(sample(i).right, sample(i + 1).right, half * 0.5f);
                        const Vec3 rz = lerp(sample(i).right, sample(i + 1).right, half * 0.5f + 0.5f);
                        const Vec3 up{0, 0.03f, 0};
                        for (float sgn : {-1.0f, 1.0f}) {
                            const float in = sgn * hw, outer = sgn * (hw + kKerbWidth);
                            // On the left the outer edge comes first and on the right the inner
                            // one, so that both kerbs face up.
                            if (sgn < 0)
                                b.quad(a + ra * outer + up, z + rz * outer + up, z + rz * in + up, a + ra * in + up);
                            else b.quad(a + ra * in + up, z + rz * in + up, z + rz * outer + up, a + ra * outer + up);
                        }
                    }
                }
                // Barriers: the face to the road, the top and the back.
                b.setColor({1, 1, 1, 1});
                b.setSubmesh(3);
                const float seg = L.length / float(count());
                const float u0 = sample(i).distance / 2.2f, u1 = u0 + seg / 2.2f;
                for (float sgn : {-1.0f, 1.0f}) {
                    const float in = sgn * hc, back = sgn * (hc + kBarrierThick);
                    const Vec3 i0 = edge(i, in), i1 = edge(i + 1, in), o0 = edge(i, back), o1 = edge(i + 1, back);
                    const Vec3 h{0, kBarrierHeight, 0};
                    // The left barrier is the mirror image of the right, so its corners are listed
                    // the other way round to keep the faces outward. The underside is not drawn.
                    if (sgn > 0) {
                        b.quad(i0, i0 + h, i1 + h, i1, {u0, 0}, {u1, 1});
                        b.quad(o1, o1 + h, o0 + h, o0, {u1, 0}, {u0, 1});
                        b.quad(i0 + h, o0 + h, o1 + h, i1 + h, {u0, 0.9f}, {u1, 1});
                    } else {
                        b.quad(i1, i1 + h, i0 + h, i0, {u1, 0}, {u0, 1});
                        b.quad(o0, o0 + h, o1 + h, o1, {u0, 0}, {u1, 1});
                        b.quad(o0 + h, i0 + h, i1 + h, o1 + h, {u0, 0.9f}, {u1, 1});
                    }
                    // Where the road stands above the ground, an earth bank under the barrier.
                    const float drop0 = o0.y - lowest, drop1 = o1.y - lowest;
                    // Measured at the foot of the barrier's back, so a banked outer edge can get a
                    // bank where the inner edge has none. Drops up to 0.4 m at both ends are left
                    // open.
                    if (drop0 > 0.4f || drop1 > 0.4f) {
                        b.setSubmesh(2);
                        b.setColor(rgb(120, 104, 80));
                        // The bank runs out about 1.4 m for each metre of drop: 2 m down lands 2.8
                        // m out. Inside this block `out` is that direction and hides the member of
                        // the same name.
                        const Vec3 out = sample(i).right * (sgn * 1.4f);
                        const Vec3 g0{o0.x + out.x * drop0, lowest, o0.z + out.z * drop0};
                        const Vec3 g1{o1.x + out.x * drop1, lowest, o1.z + out.z * drop1};
                        if (sgn > 0) b.quad(o0, g0, g1, o1);
                        else b.quad(o1, g1, g0, o0);
                        // Colour and submesh go back to the barrier's, because the loop may still
                        // have the other side to draw.
                        b.setColor({1, 1, 1, 1});
                        b.setSubmesh(3);
                    }
                }
                // The surface that holds the cars: road and run-off in one.
                const uint32_t base = uint32_t(verts.size());
                // Reaches 1 m beyond the barrier's face, past its 0.6 m thickness, so the solid
                // surface continues under the whole barrier.
                verts.push_back(edge(i, -hc - 1));
                verts.push_back(edge(i, hc + 1));
                verts.push_back(edge(i + 1, -hc - 1));
                verts.push_back(edge(i + 1, hc + 1));
                // Four corners a step: left and right here, then left and right at the next
                // sample. Both triangles go round in the same direction as the drawn strip, so
                // they face up as well.
                tris.insert(tris.end(), {base, base + 2, base + 3, base, base + 3, base + 1});
            }
            GameObject& piece =
                kit::part(s, "trackpiece", &root.transform(), b.build(), {asphalt, paint, plain, barrier}, true);
            if (plan.drawnOnly) continue;
            auto& surface = piece.addComponent<MeshCollider>();
            surface.vertices = std::move(verts);
            surface.indices = std::move(tris);
            surface.friction = 1.0f;
            ++out.colliders;
        }
    }

    void barriers() {
        GameObject& root = s.createObject("barriers");
        const float hc = L.halfClear;
        // One box spans two steps on each side. With an odd number of samples the last box runs on
        // over the first step, which gives an overlap instead of a hole.
        for (size_t i = 0; i < count(); i += 2) {
            for (float sgn : {-1.0f, 1.0f}) {
                const float mid = sgn * (hc + kBarrierThick / 2);
                const Vec3 a = edge(i, mid), b = edge(i + 2, mid);
                GameObject& w = s.createObject("barrier", &root.transform());
                // The centre is 0.6 above the edge and the box 2.0 tall, so it reaches from 0.4
                // below the road to kBarrierSolid above it, and nothing can slip under.
                w.transform().setPositionAndRotation((a + b) * 0.5f + Vec3{0, kBarrierSolid / 2 - 0.2f, 0},
                                                     along(a, b));
                auto& box = w.addComponent<BoxCollider>();
                // Longer than the chord by one thickness, so neighbouring boxes overlap where the
                // barrier bends.
                box.size = {kBarrierThick, kBarrierSolid + 0.4f, distance(a, b) + kBarrierThick};
                // Low beside the road's 1.0, so that a car slides along the barrier instead of
                // sticking to it.
                box.friction = 0.1f;
                ++out.colliders;
            }
        }
    }

    // The grid boxes, the chequered line and the gantry over it.
    void startLine() {
        const TrackSample& f = sample(0);
        const float yawDeg = std::atan2(f.forward.x, f.forward.z) * kRad2Deg;
        MeshBuilder b;
        const float hw = L.halfWidth;
        // Built around the origin and moved into place below, 2 cm above the road to stay clear of
        // the asphalt. The texture repeats once every 2 m across: a half width of 6 gives 6
        // repeats over 12 m.
        b.quad({-hw, 0.02f, -1.2f}, {-hw, 0.02f, 1.2f}, {hw, 0.02f, 1.2f}, {hw, 0.02f, -1.2f}, {0, 0}, {hw, 1});
        GameObject& line =
            kit::part(s, "finishline", nullptr, b.build(), {kit::matte({1, 1, 1, 1}, checkerTexture())}, true);
        line.transform().setPositionAndRotation(f.position, Quat::lookRotation(f.forward, Vec3::up()));
        makeGate(s, f.position, yawDeg, 2 * L.halfClear + 1.5f, "startgantry");
        for (int slot = 0; slot < 6; ++slot) {
            const Vec3 p = trackGridSlot(L, slot);
            // The same distance as in trackGridSlot, needed here for the directions; the two
            // formulas have to change together or the boxes turn away from their slots.
            const float d = -kGridSetBack - 8.0f * float(slot / 2) - (slot % 2) * 3.0f;
            const Vec3 r = L.at(d).right, fw = L.at(d).forward;
            // The front line is 2.8 m ahead of the slot's point and 2.6 m wide, with two arms
            // running 2 m back from its ends.
            const Vec3 front = p + fw * 2.8f;
            makePaintedLine(s, front - r * 1.3f, front + r * 1.3f, 0.25f)
                .transform()
                .setPosition(front + Vec3{0, 0.0f, 0});
            makePaintedLine(s, front - r * 1.3f, front - r * 1.3f - fw * 2.0f, 0.2f);
            makePaintedLine(s, front + r * 1.3f, front + r * 1.3f - fw * 2.0f, 0.2f);
        }
    }

    // A covered stand of tiers, the crowd as specks of colour on the seats.
    void grandstand(Vec3 base, float yawDeg, float length) {
        MeshBuilder b(2);
        b.setSubmesh(0);
        const int tiers = 7;
        for (int t = 0; t < tiers; ++t) {
            // The front is at z = 0 and the tiers climb towards +z: the last, t = 6, is 4.9 high
            // and starts at 7.8. Each box stands on the ground, so its bottom face is left out.
            const float h = 0.7f * float(t + 1), z = 1.3f * float(t);
            b.setColor(rgb(150, 152, 156));
            b.box({0, h / 2, z + 0.65f}, {length, h, 1.3f}, BoxUv::perFace(), MeshBuilder::kAll & ~MeshBuilder::kNegY);
            const int people = int(length / 1.1f);
            for (int p = 0; p < people; ++p) {
                // Leaves about two seats in ten empty. The draw for the shirt must stay within the
                // seven colours of the table.
                if (dice.below(10) < 2) continue;
                static const Color shirts[] = {rgb(200, 40, 40),   rgb(240, 200, 40), rgb(40, 90, 200),
                                               rgb(240, 240, 240), rgb(30, 150, 70),  rgb(230, 120, 30),
                                               rgb(120, 60, 160)};
                b.setColor(shirts[dice.below(7)]);
                const float x = -length / 2 + 0.55f + 1.1f * float(p);
                // Seen from the road a spectator is the side facing it:
                // the tops of the heads would be slivers a pixel high.
                b.box({x, h + 0.35f, z + 0.45f}, {0.5f, 0.7f, 0.4f}, BoxUv::perFace(), MeshBuilder::kNegZ);
            }
        }
        b.setColor(rgb(90, 94, 102));
        const float top = 0.7f * tiers + 3.2f, depth = 1.3f * tiers;
        b.box({0, top / 2, depth + 0.2f}, {length, top, 0.4f});
        // Five posts at the quarters of the length; the extra 0.1 keeps rounding from dropping the
        // last.
        for (float x = -length / 2; x <= length / 2 + 0.1f; x += length / 4)
            b.box({x, top / 2, 0.3f}, {0.3f, top, 0.3f});
        b.setSubmesh(1);
        b.setColor({1, 1, 1, 1});
        b.box({0, top + 0.15f, depth / 2}, {length + 1, 0.3f, depth + 1.6f});
        GameObject& g = kit::part(s, "grandstand", nullptr, b.build(),
                                  {kit::matte({1, 1, 1, 1}), kit::matte(rgb(200, 40, 40))}, true);
        g.transform().setPositionAndRotation(base, Quat::euler(0, yawDeg, 0));
    }

    // Grandstands facing the road along the run to the line, on the side
    // with more room.
    void stands(int number, float length, float firstAt) {
        for (int k = 0; k < number; ++k) {
            // Each further stand is placed back along the lap, 6 m clear of the one before.
            const float d = firstAt - float(k) * (length + 6);
            const TrackSample& t = L.at(d);
            // In a right-hand bend the stand goes to the left, the outside; otherwise it goes to
            // the right.
            const float side = t.turn > 0.1f ? -1.0f : 1.0f;
            const Vec3 base = L.point(d, side * (L.halfClear + 4));
            // Turns the stand's +z away from the road, so the crowd, drawn on the -z side, looks
            // at it.
            const float yawDeg = std::atan2(t.forward.x, t.forward.z) * kRad2Deg + (side > 0 ? 90 : -90);
            grandstand({base.x, lowest, base.z}, yawDeg, length);
        }
    }

    // Starts inside out, so that the first sample replaces both ends. Until ground() has run,
    // these bounds are of no use to scenerySpot.
    Vec3 lo{1e9f, 0, 1e9f}, hi{-1e9f, 0, -1e9f};

    void ground() {
        for (const TrackSample& t : L.samples) {
            lo.x = std::min(lo.x, t.position.x);
            lo.z = std::min(lo.z, t.position.z);
            hi.x = std::max(hi.x, t.position.x);
            hi.z = std::max(hi.z, t.position.z);
        }
        const Vec3 centre{(lo.x + hi.x) / 2, lowest, (lo.z + hi.z) / 2};
        makeGround(s, centre, {hi.x - lo.x + 500, hi.z - lo.z + 500}, plan.ground);
        if (plan.drawnOnly) return;
        GameObject& slab = s.createObject("groundslab");
        // The slab is 2 thick and its centre 1 lower, which puts its top level with the drawn
        // ground. It extends 30 m past the bounds of the road's middle.
        slab.transform().setPosition(centre + Vec3{0, -1, 0});
        slab.addComponent<BoxCollider>().size = {hi.x - lo.x + 60, 2, hi.z - lo.z + 60};
        ++out.colliders;
    }

    // A random point of the ground `near`..`far` metres from the road's middle.
    bool scenerySpot(float nearest, float farthest, Vec3& p) {
        // Draws points in the widened bounds and keeps the first whose distance fits. After 30
        // misses it gives up and p holds a rejected point, so callers place something only on true
        // and may end up with fewer items than they asked for.
        for (int tries = 0; tries < 30; ++tries) {
            p = {dice.range(lo.x - farthest, hi.x + farthest), lowest, dice.range(lo.z - farthest, hi.z + farthest)};
            const float d = L.offCentre(p);
            if (d > nearest && d < farthest) return true;
        }
        return false;
    }

    void cactus(Vec3 base, float h) {
        MeshBuilder b;
        b.setColor(rgb(70, 130, 60));
        b.cylinder({0, h / 2, 0}, {0, 1, 0}, 0.28f, h, 7);
        // The arms scale with the height but keep their distance from the trunk: at h = 4 this one
        // leaves at 2.2, and its upright end runs from 2.1 to 3.5.
        b.cylinder({0.55f, h * 0.55f, 0}, {1, 0, 0}, 0.18f, 0.8f, 6);
        b.cylinder({0.85f, h * 0.7f, 0}, {0, 1, 0}, 0.18f, h * 0.35f, 6);
        b.cylinder({-0.5f, h * 0.45f, 0}, {1, 0, 0}, 0.16f, 0.7f, 6);
        b.cylinder({-0.75f, h * 0.58f, 0}, {0, 1, 0}, 0.16f, h * 0.28f, 6);
        GameObject& g = kit::part(s, "cactus", nullptr, b.build(), {kit::matte({1, 1, 1, 1})}, true);
        g.transform().setPositionAndRotation(base, Quat::euler(0, dice.range(0, 360), 0));
    }

    void rock(Vec3 base, float size, Color c) {
        MeshBuilder b;
        b.setColor(c);
        // The centre is only 0.3 of the size above the ground, so the lower part is buried and the
        // rock does not seem to balance on a point.
        b.sphere({0, size * 0.3f, 0}, size, 5, 3);
        GameObject& g = kit::part(s, "rock", nullptr, b.build(), {kit::matte({1, 1, 1, 1})}, true);
        g.transform().setPositionAndRotation(base, Quat::euler(0, dice.range(0, 360), 0));
        g.transform().setLocalScale({1, dice.range(0.4f, 0.8f), dice.range(0.7f, 1.2f)});
    }

    void dune(Vec3 base, float radius, float height) {
        MeshBuilder b;
        b.setColor(rgb(214, 186, 132));
        b.cone({0, 0, 0}, radius, height, 9);
        GameObject& g = kit::part(s, "dune", nullptr, b.build(), {kit::matte({1, 1, 1, 1})}, true);
        g.transform().setPositionAndRotation(base, Quat::euler(0, dice.range(0, 360), 0));
        g.transform().setLocalScale({1, 1, dice.range(0.6f, 1.4f)});
    }

    void scenery() {
        const float hc = L.halfClear;
        Vec3 p;
        switch (plan.scenery) {
            case TrackScenery::Street:
                // Blocks of the town the circuit runs through, lamps along the barriers.
                for (int k = 0; k < 46; ++k)
                    if (scenerySpot(hc + 16, hc + 70, p))
                        makeBuilding(s, p, {dice.range(12, 22), dice.range(10, 38), dice.range(12, 20)}, dice.below(6),
                                     dice.range(0, 4) * 90);
                for (size_t i = 0; i < count(); i += 9) {
                    // Every ninth sample gets a lamp, on alternate sides, 1 m behind the back of
                    // the barrier.
                    const float sgn = (i / 9) % 2 ? 1.0f : -1.0f;
                    const Vec3 at = edge(i, sgn * (hc + 1.6f));
                    const Vec3 f = sample(i).forward;
                    makeStreetLamp(s, {at.x, lowest, at.z}, std::atan2(f.x, f.z) * kRad2Deg + (sgn > 0 ? -90 : 90));
                }
                for (int k = 0; k < 24; ++k)
                    if (scenerySpot(hc + 5, hc + 14, p)) makeTree(s, p, dice.range(5, 8));
                stands(2, 36, -kGridSetBack - 10);
                break;
            case TrackScenery::Oval:
                // Stands 46 m apart going back from 120: at 120, 74, 28 and -18, so they reach
                // across the line. The next call puts three more around the far half of the lap.
                stands(4, 40, 120);
                stands(3, 40, L.length / 2 + 100);
                for (int k = 0; k < 40; ++k)
                    if (scenerySpot(hc + 10, hc + 90, p)) makeTree(s, p, dice.range(6, 9));
                makeBuilding(s, L.point(-60, -(hc + 18)), {60, 8, 14}, 3, L.yawAt(-60));
                break;
            case TrackScenery::Hill:
                for (int k = 0; k < 110; ++k)
                    if (scenerySpot(hc + 5, hc + 80, p)) makeTree(s, p, dice.range(7, 13), TreeKind::Pine);
                for (int k = 0; k < 24; ++k)
                    if (scenerySpot(hc + 6, hc + 60, p)) rock(p, dice.range(1.2f, 3.5f), rgb(128, 124, 116));
                stands(2, 30, -kGridSetBack - 8);
                break;
            case TrackScenery::Desert:
                for (int k = 0; k < 60; ++k)
                    if (scenerySpot(hc + 5, hc + 70, p)) cactus(p, dice.range(2.2f, 4.2f));
                for (int k = 0; k < 30; ++k)
                    if (scenerySpot(hc + 6, hc + 90, p)) rock(p, dice.range(1.5f, 5), rgb(170, 110, 70));
                for (int k = 0; k < 16; ++k)
                    if (scenerySpot(hc + 25, hc + 160, p)) dune(p, dice.range(18, 40), dice.range(4, 10));
                stands(2, 30, -kGridSetBack - 8);
                break;
        }
    }

    void route() {
        GameObject& root = s.createObject("circuit");
        auto& circuit = root.addComponent<WaypointCircuit>();
        int i = 0;
        // One waypoint every 12 m, in driving order. Stopping 6 m short keeps the last from
        // crowding the first: a 100 m lap ends at 84, and the closing gap is between 6 and 18 m.
        for (float d = 0; d < L.length - 6; d += 12) {
            GameObject& wp = s.createObject("waypoint" + std::to_string(i++), &root.transform());
            wp.transform().setPosition(L.point(d, 0));
            circuit.waypoints.push_back(&wp.transform());
        }
        // The circuit is set here alone, so a drawnOnly plan, which skips this method, does not
        // get one.
        out.circuit = &circuit;
    }
};

}  // namespace

TrackBuilt buildTrack(Scene& s, const TrackPlan& plan) {
    TrackBuilt built;
    built.layout = layOutTrack(plan);
    TrackBuilder b(s, plan, built);
    b.lowest = 1e9f;
    // The ground lies at the lowest point of the road's middle with the lift taken off, so the
    // middle is at least plan.lift above it everywhere.
    for (const TrackSample& t : built.layout.samples) b.lowest = std::min(b.lowest, t.position.y - plan.lift);
    b.ground();
    b.road();
    if (!plan.drawnOnly) b.barriers();
    b.startLine();
    b.scenery();
    if (!plan.drawnOnly) b.route();
    return built;
}

}  // namespace mivrel
