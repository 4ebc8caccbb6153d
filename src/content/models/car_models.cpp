/*
 * Builds the car models from a table of proportions, so a car is one row of numbers plus a set of
 * optional parts. The two make functions at the end choose the paint and style textures and run a
 * builder over one row. Its steps add boxes, quads and cylinders to four shared mesh builders
 * (paint, glass, trim, cabin), and only the last step turns these into scene parts, so geometry
 * must be added before it. The lamp step also stores the lamp positions that the last step needs
 * for the lights. The wheel positions come from the same measures that callers can ask for, so the
 * model and its reported sizes agree.
 */
#include "content/models/car_models.h"

#include <algorithm>
#include <array>
#include <string>

#include "content/models/model_kit.h"
#include "content/textures/car_textures.h"
#include "content/textures/world_textures.h"

namespace mivrel {

using kit::rgb;

namespace {

// One bit per optional part, so a row can combine them with | and each building step tests its own
// with &. A new part needs a bit of its own.
enum Extra : unsigned {
    kLipSpoiler = 1u << 0,
    kWing = 1u << 1,
    kBigWing = 1u << 2,
    kHoodScoop = 1u << 3,
    kRoofScoop = 1u << 4,
    kFogLights = 1u << 5,
    kMudFlaps = 1u << 6,
    kBed = 1u << 7,
    kSpareWheel = 1u << 8,
    kRoofRails = 1u << 9,
    kBullBar = 1u << 10,
    kSideVents = 1u << 11,
    kOpenTop = 1u << 12,
    kFenderFlares = 1u << 13,
    kSplitter = 1u << 14,
    kExposedEngine = 1u << 15,
    kDucktail = 1u << 16,
    kRoofSpoiler = 1u << 17,
};

// The proportions of a car. Lengths in metres; z runs from the back (-) to
// the front (+), the body centred on z = 0.
struct Shape {
    const char* name;
    float L, W;                  // body length and width
    float sill, belt, roof;      // heights: bottom of the body, waist, roof
    float cabBack, cabFront;     // the cabin's base, along z
    // Both rakes are lengths in metres, not angles: the front edge of the roof moves back by
    // rakeFront and the rear edge forward by rakeBack.
    float rakeFront, rakeBack;   // how far the roof's edges sit in from the base
    float cabInsetX;             // the roof is this much narrower each side
    float nose, tail;            // the waist line sits in this much at each end
    float tumble;                // the body narrows this much each side up to the waist
    float wheelBase, axleShift;  // axle spacing; its centre's offset along z
    float wheelR, wheelW;
    // An index into the list that carColorTextures returns for this car.
    int paint;  // the colour it is shown in before a look is put on
    unsigned extras;
};

// The row number is the car index used everywhere else: takesStyle, infoOf and makePoliceCarModel
// name rows by number, so moving a row means changing those too. The values are positional and
// must follow the order of the fields in Shape; swapping two floats still compiles.
const Shape kShapes[kCarModelCount] = {
    {"hatchback", 3.80f, 1.72f, 0.30f, 0.92f, 1.48f, -1.72f, 0.55f, 0.60f, 0.12f,
     0.10f,       0.28f, 0.06f, 0.04f, 2.42f, 0.05f, 0.30f,  0.20f, 2,     kRoofSpoiler},
    {"saloon", 4.50f, 1.78f, 0.30f, 0.90f, 1.42f, -1.25f, 0.72f, 0.60f, 0.50f,
     0.12f,    0.22f, 0.10f, 0.05f, 2.70f, 0.05f, 0.31f,  0.22f, 5,     0},
    {"coupe", 4.35f, 1.80f, 0.26f, 0.80f, 1.24f,  -1.30f, 0.35f, 0.75f, 0.70f,
     0.16f,   0.32f, 0.08f, 0.05f, 2.56f, -0.05f, 0.32f,  0.24f, 3,     kLipSpoiler},
    {"muscle car", 4.75f, 1.88f, 0.28f, 0.88f, 1.30f,  -1.45f, 0.05f, 0.62f, 0.60f,
     0.14f,        0.12f, 0.06f, 0.03f, 2.80f, -0.10f, 0.34f,  0.28f, 1,     kHoodScoop | kDucktail | kFenderFlares},
    {"rally hatch", 3.95f,  1.76f, 0.34f, 0.94f,
     1.46f,         -1.60f, 0.48f, 0.55f, 0.18f,
     0.10f,         0.26f,  0.06f, 0.04f, 2.46f,
     0.05f,         0.31f,  0.22f, 0,     kRoofScoop | kRoofSpoiler | kFogLights | kMudFlaps},
    {"supercar", 4.50f, 1.96f, 0.20f, 0.70f, 1.10f,  -0.95f, 0.55f, 0.95f, 0.75f,
     0.22f,      0.75f, 0.10f, 0.06f, 2.66f, -0.15f, 0.34f,  0.30f, 7,     kWing | kSideVents | kSplitter},
    {"pickup", 5.10f, 1.92f, 0.48f, 1.12f, 1.86f, -0.35f, 1.05f, 0.38f, 0.04f,
     0.08f,    0.12f, 0.00f, 0.02f, 3.10f, 0.15f, 0.39f,  0.28f, 4,     kBed | kBullBar | kFogLights},
    {"four-by-four", 4.65f, 1.90f, 0.46f, 1.10f, 1.86f, -2.05f, 0.82f, 0.45f, 0.08f,
     0.08f,          0.14f, 0.02f, 0.03f, 2.80f, 0.00f, 0.37f,  0.26f, 8,     kRoofRails | kSpareWheel | kBullBar},
    {"GT racer", 4.65f,  2.00f, 0.20f, 0.76f,
     1.16f,      -1.05f, 0.45f, 0.85f, 0.80f,
     0.20f,      0.50f,  0.05f, 0.06f, 2.72f,
     -0.10f,     0.34f,  0.32f, 6,     kBigWing | kSideVents | kSplitter | kFenderFlares},
    {"buggy", 3.60f, 1.84f, 0.46f, 0.86f, 1.68f, -1.20f, 0.55f, 0.35f, 0.10f,
     0.10f,   0.20f, 0.15f, 0.05f, 2.40f, 0.00f, 0.40f,  0.32f, 3,     kOpenTop | kExposedEngine | kMudFlaps},
};

// The coupe, muscle car, rally hatch, supercar, four-by-four and GT racer. The police car is a
// saloon, row 1, and gets its style layer from makePoliceCarModel instead.
bool takesStyle(int i) { return i == 2 || i == 3 || i == 4 || i == 5 || i == 7 || i == 8; }

// Materials of the trim mesh, by submesh.
enum Trim { kPlastic, kChrome, kHeadLens, kTailLens, kPlate, kBlack, kTrimCount };

// The order must match the Trim enum, because a submesh takes the material at its own position:
// kHeadLens is 2, so the third entry colours the head lamps.
std::vector<Material> trimMaterials() {
    return {
        kit::glossy(rgb(34, 34, 36), 0.15f), kit::glossy(rgb(200, 202, 206), 0.9f), kit::glowing(rgb(255, 248, 220)),
        kit::glowing(rgb(210, 24, 24)),      kit::matte(rgb(236, 236, 230)),        kit::glossy(rgb(14, 14, 16), 0.3f),
    };
}

// A point of a four-cornered face: s runs from corner a to d, t from a to b.
Vec3 onFace(const std::array<Vec3, 4>& q, float s, float t) {
    // Blends along the bottom edge and the top edge by s, then between those two points by t. On a
    // face that narrows towards the roof, lines of equal s lean in with its sides, so pillars
    // follow the slope.
    const Vec3 bottom = lerp(q[0], q[3], s), top = lerp(q[1], q[2], s);
    return lerp(bottom, top, t);
}

// A patch of the face in shares from 0 to 1. Its corners go round in the same order as the face's
// own, so the patch faces the same way.
void quadOf(MeshBuilder& b, const std::array<Vec3, 4>& q, float s0, float s1, float t0, float t1) {
    b.quad(onFace(q, s0, t0), onFace(q, s0, t1), onFace(q, s1, t1), onFace(q, s1, t0));
}

// A window in a face: the frame (pillars) into `frame`, the glass into
// `glass`. `split` > 0 puts a middle pillar at that share of the width.
void framedFace(MeshBuilder& frame, MeshBuilder& glass, const std::array<Vec3, 4>& q, float side, float bottom,
                float top, float split = 0, float splitWidth = 0) {
    // The margins are shares of the face, not metres. With side 0.07, bottom 0.05 and top 0.07 the
    // glass covers s from 0.07 to 0.93 and t from 0.05 to 0.93. The side strips take the full
    // height and the other two fit between them, so no two strips overlap.
    const float s0 = side, s1 = 1 - side, t0 = bottom, t1 = 1 - top;
    quadOf(frame, q, 0, s0, 0, 1);
    quadOf(frame, q, s1, 1, 0, 1);
    quadOf(frame, q, s0, s1, 0, t0);
    quadOf(frame, q, s0, s1, t1, 1);
    if (split > 0) {
        // The pillar is centred at `split` of the glass width, not of the whole face. With side
        // 0.04, split 0.55 and width 0.06 it runs from 0.04 + 0.92 * 0.55 - 0.03 = 0.516 to 0.576.
        const float a = s0 + (s1 - s0) * split - splitWidth / 2, c = a + splitWidth;
        quadOf(glass, q, s0, a, t0, t1);
        quadOf(frame, q, a, c, t0, t1);
        quadOf(glass, q, c, s1, t0, t1);
    } else {
        quadOf(glass, q, s0, s1, t0, t1);
    }
}

struct Corners {
    // Bottom then top, each back-left, back-right, front-right, front-left.
    Vec3 b[4], t[4];
};

// A box whose top is pulled in: insetX on both sides, insetF at the front edge and insetB at the
// back edge. The corner order here is what the four face functions below rely on.
Corners frustumCorners(float x0, float x1, float y0, float y1, float zb, float zf, float insetX, float insetF,
                       float insetB) {
    Corners c;
    c.b[0] = {x0, y0, zb};
    c.b[1] = {x1, y0, zb};
    c.b[2] = {x1, y0, zf};
    c.b[3] = {x0, y0, zf};
    c.t[0] = {x0 + insetX, y1, zb + insetB};
    c.t[1] = {x1 - insetX, y1, zb + insetB};
    c.t[2] = {x1 - insetX, y1, zf - insetF};
    c.t[3] = {x0 + insetX, y1, zf - insetF};
    return c;
}

// The four side faces of a cabin, each corner list seen from outside
// (bottom-left, top-left, top-right, bottom-right).
std::array<Vec3, 4> rightFace(const Corners& c) { return {c.b[1], c.t[1], c.t[2], c.b[2]}; }
// Seen from the left the front of the car is at the viewer's left, so this face starts at the
// front corner while the right one starts at the back. A share s therefore counts from opposite
// ends on the two sides.
std::array<Vec3, 4> leftFace(const Corners& c) { return {c.b[3], c.t[3], c.t[0], c.b[0]}; }
std::array<Vec3, 4> frontFace(const Corners& c) { return {c.b[2], c.t[2], c.t[3], c.b[3]}; }
std::array<Vec3, 4> backFace(const Corners& c) { return {c.b[0], c.t[0], c.t[1], c.b[1]}; }

// What a model wears besides its shape.
struct Livery {
    Texture paint;
    bool styleLayer = false;
    // Read only when styleLayer is set.
    Texture style;
    bool lightBar = false;
};

class CarBuilder {
public:
    // The index must already be in range, as it is used on the table unchecked; both make
    // functions see to that. The paint mesh has a second submesh only with a style layer, which
    // matches the number of materials finish() hands over.
    CarBuilder(Scene& s, int index, const std::string& name, Livery livery, Transform* parent)
        : s_(s),
          i_(index),
          k_(kShapes[index]),
          livery_(std::move(livery)),
          paint_(livery_.styleLayer ? 2 : 1),
          glass_(1),
          trim_(kTrimCount),
          cabin_(2) {
        root_ = &s.createObject(name, parent);
    }

    // lamps() must come before finish(), which reads the lamp positions, and lightBar() too, since
    // the bar itself goes into the trim mesh. Steps that share a mesh builder leave their last
    // submesh selected, so a new step should select its own first.
    GameObject& build() {
        lowerBody();
        if (k_.extras & kOpenTop) openCabin();
        else cabin();
        bumpers();
        lamps();
        interior();
        extras();
        if (livery_.styleLayer) styleLayer();
        if (livery_.lightBar) lightBar();
        wheels();
        shadow();
        finish();
        return *root_;
    }

private:
    float halfW() const { return k_.W / 2; }
    float waistHalfW() const { return k_.W / 2 - k_.tumble; }
    // The body is upright up to its shoulder; from there the nose, the tail
    // and the sides lean in up to the waist.
    float shoulder() const { return k_.sill + 0.55f * (k_.belt - k_.sill); }
    // 0 up to the shoulder, 1 at the waist and above, linear between. The belt must be higher than
    // the sill, or this divides by zero. On the hatchback the shoulder is at 0.30 + 0.55 * 0.62 =
    // 0.641, so at 0.79 the lean is about 0.53 and the nose sits 5 cm back. Parts placed with
    // noseZ, tailZ and sideX stay on the leaning surface this way.
    float lean(float y) const { return clampf((y - shoulder()) / (k_.belt - shoulder()), 0, 1); }
    float noseZ(float y) const { return k_.L / 2 - k_.nose * lean(y); }
    float tailZ(float y) const { return -k_.L / 2 + k_.tail * lean(y); }
    float sideX(float y) const { return halfW() - k_.tumble * lean(y); }

    void lowerBody() {
        paint_.setSubmesh(0);
        const float sh = shoulder();
        // The top face is left out because the leaning upper half stands exactly on it and hides
        // it.
        paint_.box({0, (k_.sill + sh) / 2, 0}, {k_.W, sh - k_.sill, k_.L}, BoxUv::perFace(),
                   MeshBuilder::kAll & ~MeshBuilder::kPosY);
        paint_.taperedBox({0, (sh + k_.belt) / 2, 0}, {k_.W, k_.belt - sh, k_.L}, k_.tumble, k_.nose, k_.tail);
        // Door mirrors.
        if (!(k_.extras & kOpenTop)) {
            // The mirror's inner face is 2 cm outside the waist line (0.09 less half of 0.14),
            // close to the foot of the windscreen. Open cars go without.
            const float y = k_.belt + 0.08f, z = k_.cabFront - 0.15f;
            paint_.box({waistHalfW() + 0.09f, y, z}, {0.14f, 0.1f, 0.12f});
            paint_.box({-waistHalfW() - 0.09f, y, z}, {0.14f, 0.1f, 0.12f});
        }
        if (k_.extras & kFenderFlares) {
            const float zf = k_.axleShift + k_.wheelBase / 2, zr = k_.axleShift - k_.wheelBase / 2;
            for (float z : {zf, zr})
                for (float sx : {-1.f, 1.f})
                    paint_.box({sx * (halfW() + 0.02f), k_.wheelR * 2 - 0.02f, z}, {0.1f, 0.16f, k_.wheelR * 2.4f});
        }
    }

    // The cabin stands on the waist, as wide as the body is there. Roof parts and the light bar
    // take their places from these corners too, so they move along when a row changes.
    Corners cabinCorners() const {
        const float x = waistHalfW();
        return frustumCorners(-x, x, k_.belt, k_.roof, k_.cabBack, k_.cabFront, k_.cabInsetX, k_.rakeFront,
                              k_.rakeBack);
    }

    void cabin() {
        const Corners c = cabinCorners();
        paint_.setSubmesh(0);
        paint_.quad(c.t[0], c.t[3], c.t[2], c.t[1]);  // the roof
        const float cabLen = k_.cabFront - k_.cabBack;
        // A pillar 9 cm wide as a share of the cabin's length, about 0.04 on the hatchback's 2.27
        // m. The lower limit of 0.5 m keeps the share at 0.18 or less, so the pillars can't eat up
        // the window of a very short cabin.
        const float sidePillar = 0.09f / std::max(0.5f, cabLen);
        // Long cabins get a middle pillar, making two side windows: the coupe with 1.65 m has one,
        // the muscle car with 1.50 m does not.
        const bool bPillar = cabLen > 1.6f;
        framedFace(paint_, glass_, rightFace(c), sidePillar, 0.06f, 0.08f, bPillar ? 0.55f : 0, 0.06f);
        // 0.45 here is the mirror of 0.55 on the right: this face counts from the front, the other
        // from the back, so both pillars stand at the same z.
        framedFace(paint_, glass_, leftFace(c), sidePillar, 0.06f, 0.08f, bPillar ? 0.45f : 0, 0.06f);
        framedFace(paint_, glass_, frontFace(c), 0.07f, 0.05f, 0.07f);
        framedFace(paint_, glass_, backFace(c), 0.09f, 0.10f, 0.08f);
    }

    void openCabin() {
        // A roll cage of tubes and a windscreen in its frame.
        const Corners c = cabinCorners();
        // The box is modelled along z about the origin, then turned to point from a to b. A nearly
        // upright bar takes z as its up direction, because an up vector parallel to the bar gives
        // no usable rotation. The transform is reset afterwards, or every later trim part would be
        // moved with the last bar.
        auto bar = [&](Vec3 a, Vec3 b) {
            const Vec3 mid = (a + b) * 0.5f, d = b - a;
            trim_.setSubmesh(kBlack);
            trim_.setTransform(Mat4::trs(
                mid,
                Quat::lookRotation(d.normalized(), std::fabs(d.y) > 0.9f * d.length() ? Vec3{0, 0, 1} : Vec3{0, 1, 0}),
                {1, 1, 1}));
            trim_.box({0, 0, 0}, {0.07f, 0.07f, d.length()});
            trim_.resetTransform();
        };
        // Four posts, then the four edges of the roof; % 4 joins the last corner to the first. One
        // diagonal closes the cage.
        for (int k = 0; k < 4; ++k) bar(c.b[k], c.t[k]);
        for (int k = 0; k < 4; ++k) bar(c.t[k], c.t[(k + 1) % 4]);
        bar(c.t[0], c.t[2]);
        const auto f = frontFace(c);
        // The windscreen fills only the lower 45 % of the front opening.
        std::array<Vec3, 4> screen = {onFace(f, 0, 0), onFace(f, 0, 0.45f), onFace(f, 1, 0.45f), onFace(f, 1, 0)};
        // The frame goes into the trim mesh and takes the black submesh that the last bar
        // selected.
        framedFace(trim_, glass_, screen, 0.04f, 0.1f, 0.1f);
    }

    void bumpers() {
        const float hw = halfW() - 0.04f;
        trim_.setSubmesh(kPlastic);
        // Front and rear bumpers wrap the lowest part of the ends.
        trim_.box({0, k_.sill + 0.1f, k_.L / 2 - 0.04f}, {2 * hw, 0.22f, 0.16f});
        trim_.box({0, k_.sill + 0.1f, -k_.L / 2 + 0.04f}, {2 * hw, 0.22f, 0.16f});
        // Wheel arches: dark bands over each wheel on both sides.
        const float zf = k_.axleShift + k_.wheelBase / 2, zr = k_.axleShift - k_.wheelBase / 2;
        // The band sits just over the tyre but at least 5 cm under the waist. On the GT racer the
        // tyre would give 0.76, so the waist's 0.71 wins.
        const float archTop = std::min(k_.belt - 0.05f, k_.wheelR * 2 + 0.08f);
        for (float z : {zf, zr})
            for (float sx : {-1.f, 1.f}) {
                const float x = sx * (sideX(archTop) + (k_.extras & kFenderFlares ? 0.075f : 0.005f));
                trim_.box({x, archTop - 0.04f, z}, {0.02f, 0.08f, k_.wheelR * 2.3f});
            }
        // Grille and plates.
        trim_.setSubmesh(kBlack);
        const float gy = k_.sill + 0.3f;
        // noseZ at the grille's own height keeps it on the surface where the nose already leans
        // back: on the supercar that is 8 cm behind the foremost point.
        trim_.box({0, gy, noseZ(gy) + 0.01f}, {k_.W * 0.42f, 0.16f, 0.03f});
        trim_.setSubmesh(kPlate);
        // The bumper's face is 4 cm ahead of the body, so the front plate sits just in front of
        // it. The rear plate hangs above the bumper and follows the tail instead.
        trim_.box({0, k_.sill + 0.1f, k_.L / 2 + 0.045f}, {0.5f, 0.11f, 0.02f});
        trim_.box({0, k_.sill + 0.26f, tailZ(k_.sill + 0.26f) - 0.01f}, {0.5f, 0.11f, 0.02f});
        if (k_.extras & kSplitter) {
            trim_.setSubmesh(kBlack);
            trim_.box({0, k_.sill - 0.02f, k_.L / 2 + 0.02f}, {k_.W - 0.1f, 0.03f, 0.3f});
        }
        if (k_.extras & kBullBar) {
            trim_.setSubmesh(kChrome);
            const float z = k_.L / 2 + 0.14f;
            for (float sx : {-0.45f, 0.45f}) trim_.cylinder({sx, k_.sill + 0.35f, z}, {0, 1, 0}, 0.035f, 0.7f, 8);
            trim_.cylinder({0, k_.sill + 0.66f, z}, {1, 0, 0}, 0.035f, 1.0f, 8);
            trim_.cylinder({0, k_.sill + 0.25f, z}, {1, 0, 0}, 0.035f, 1.2f, 8);
        }
    }

    void lamps() {
        const float hy = k_.belt - 0.13f;
        const float hx = halfW() - 0.3f;
        // Left lamp first, then right. finish() puts the light objects at these points, so moving
        // a lamp moves its beam as well.
        headlights_[0] = {-hx, hy, noseZ(hy) + 0.01f};
        headlights_[1] = {hx, hy, noseZ(hy) + 0.01f};
        trim_.setSubmesh(kHeadLens);
        for (const Vec3& p : headlights_) trim_.box(p, {0.36f, 0.11f, 0.04f});
        trim_.setSubmesh(kTailLens);
        const float ty = k_.belt - 0.14f;
        for (int k = 0; k < 2; ++k) {
            // Kept for finish(), which lays the brake and reversing lamps over these places.
            taillights_[k] = {(k == 0 ? -1.f : 1.f) * (halfW() - 0.24f), ty, tailZ(ty) - 0.01f};
            trim_.box(taillights_[k], {0.34f, 0.12f, 0.04f});
        }
        if (k_.extras & kFogLights) {
            trim_.setSubmesh(kHeadLens);
            for (float sx : {-1.f, 1.f})
                trim_.box({sx * (halfW() - 0.35f), k_.sill + 0.1f, k_.L / 2 + 0.13f}, {0.14f, 0.1f, 0.02f});
        }
    }

    void interior() {
        const float y = k_.belt;
        // Far enough back that the dashboard stays behind the windscreen.
        const float zDash = k_.cabFront - k_.rakeFront * 0.16f / (k_.roof - k_.belt) - 0.25f;
        cabin_.setSubmesh(1);
        cabin_.box({0, y + 0.08f, zDash}, {2 * waistHalfW() - 0.1f, 0.16f, 0.4f});
        cabin_.cylinder({-0.38f, y + 0.24f, zDash - 0.32f}, Vec3{0, 0.45f, -1}.normalized(), 0.17f, 0.04f, 12);
        cabin_.setSubmesh(0);
        // The seats go 1.05 m behind the windscreen's foot but stay at least 0.45 m ahead of the
        // cabin's back. The pickup's short cab needs the limit: 0.10 instead of 0.
        const float zSeat = std::max(k_.cabBack + 0.45f, k_.cabFront - 1.05f);
        // Seat backs stay well under the roof of the lowest cars.
        const float back = std::min(0.56f, (k_.roof - k_.belt) * 0.62f);
        for (float sx : {-0.38f, 0.38f}) {
            cabin_.box({sx, y + 0.07f, zSeat + 0.1f}, {0.48f, 0.12f, 0.5f});
            cabin_.box({sx, y + back / 2, zSeat - 0.18f}, {0.48f, back, 0.12f});
        }
        // Only a closed cabin over 2 m has room for a rear bench: the hatchback, the rally hatch
        // and the four-by-four. The saloon's 1.97 m just misses.
        if (k_.cabFront - k_.cabBack > 2.0f && !(k_.extras & kOpenTop))
            cabin_.box({0, y + back * 0.4f, k_.cabBack + 0.35f}, {2 * waistHalfW() - 0.2f, back * 0.8f, 0.35f});
    }

    // `height` is the middle of the blade and must lie above the waist, because the posts run from
    // 2 cm under the waist up to it. The GT racer's blade at 1.18 gets posts 0.44 m long.
    void wing(float height, float span, float chord, float z) {
        paint_.setSubmesh(0);
        paint_.box({0, height, z}, {span, 0.05f, chord});
        trim_.setSubmesh(kBlack);
        for (float sx : {-span / 2 + 0.05f, span / 2 - 0.05f}) trim_.box({sx, height, z}, {0.03f, 0.12f, chord * 0.9f});
        const float postBottom = k_.belt - 0.02f;
        for (float sx : {-0.45f, 0.45f})
            trim_.box({sx, (postBottom + height) / 2, z}, {0.05f, height - postBottom, 0.1f});
    }

    void extras() {
        const unsigned e = k_.extras;
        // The rear edge of the waist. Spoilers and wings are placed forward of it, so they stay on
        // the tail however far it leans in.
        const float rearTop = tailZ(k_.belt);
        if (e & kLipSpoiler) {
            paint_.setSubmesh(0);
            paint_.wedge({0, k_.belt + 0.03f, rearTop + 0.12f}, {k_.W - 0.3f, 0.06f, 0.22f});
        }
        if (e & kDucktail) {
            paint_.setSubmesh(0);
            paint_.wedge({0, k_.belt + 0.05f, rearTop + 0.2f}, {k_.W - 0.2f, 0.1f, 0.4f});
        }
        if (e & kWing) wing(k_.belt + 0.32f, k_.W - 0.2f, 0.36f, rearTop + 0.35f);
        if (e & kBigWing) wing(k_.roof + 0.02f, k_.W + 0.04f, 0.45f, rearTop + 0.3f);
        if (e & kRoofSpoiler) {
            const Corners c = cabinCorners();
            paint_.setSubmesh(0);
            // Reaches from 7 cm ahead of the roof's rear edge to 23 cm behind it, so it overlaps
            // the roof and leaves no gap.
            paint_.box({0, k_.roof - 0.01f, c.t[0].z - 0.08f},
                       {2 * (waistHalfW() - k_.cabInsetX) + 0.02f, 0.04f, 0.3f});
        }
        if (e & kHoodScoop) {
            paint_.setSubmesh(0);
            // Midway between the foot of the windscreen and the front edge of the bonnet.
            const float z = (k_.cabFront + noseZ(k_.belt)) / 2;
            paint_.taperedBox({0, k_.belt + 0.06f, z}, {0.55f, 0.12f, 0.8f}, 0.05f, 0.0f, 0.25f);
            trim_.setSubmesh(kBlack);
            // The scoop's front is at z + 0.4, and this dark sheet, 1 cm thick, lies directly on
            // it as the opening.
            trim_.box({0, k_.belt + 0.07f, z + 0.405f}, {0.44f, 0.08f, 0.01f});
        }
        if (e & kRoofScoop) {
            paint_.setSubmesh(0);
            const Corners c = cabinCorners();
            paint_.taperedBox({0, k_.roof + 0.05f, c.t[2].z - 0.35f}, {0.4f, 0.1f, 0.5f}, 0.04f, 0.0f, 0.2f);
            trim_.setSubmesh(kBlack);
            trim_.box({0, k_.roof + 0.05f, c.t[2].z - 0.095f}, {0.3f, 0.06f, 0.01f});
        }
        if (e & kMudFlaps) {
            trim_.setSubmesh(kBlack);
            const float zf = k_.axleShift + k_.wheelBase / 2, zr = k_.axleShift - k_.wheelBase / 2;
            for (float z : {zf, zr})
                for (float sx : {-1.f, 1.f})
                    trim_.box({sx * (halfW() - 0.14f), k_.wheelR * 0.55f, z - k_.wheelR - 0.1f},
                              {0.24f, k_.wheelR * 0.9f, 0.02f});
        }
        if (e & kSideVents) {
            trim_.setSubmesh(kBlack);
            // The middle of the vent, despite the name: half its length is 0.25, so it starts 20
            // cm ahead of the rear tyre.
            const float zr = k_.axleShift - k_.wheelBase / 2 + k_.wheelR + 0.45f;
            const float y = (k_.sill + k_.belt) / 2 + 0.03f;
            for (float sx : {-1.f, 1.f}) trim_.box({sx * (sideX(y) + 0.005f), y, zr}, {0.02f, 0.16f, 0.5f});
        }
        if (e & kRoofRails) {
            trim_.setSubmesh(kChrome);
            const Corners c = cabinCorners();
            const float x = waistHalfW() - k_.cabInsetX - 0.08f;
            const float len = c.t[2].z - c.t[0].z - 0.1f, z = (c.t[2].z + c.t[0].z) / 2;
            for (float sx : {-x, x}) trim_.box({sx, k_.roof + 0.06f, z}, {0.05f, 0.05f, len});
            for (float zz : {z - len / 2 + 0.2f, z + len / 2 - 0.2f})
                trim_.box({0, k_.roof + 0.06f, zz}, {2 * x, 0.03f, 0.05f});
        }
        if (e & kSpareWheel) {
            trim_.setSubmesh(kPlastic);
            // Part of the trim mesh, not a wheel object, so it never gets the tyre texture that
            // wheels() puts on the other four.
            trim_.cylinder({0, k_.belt + 0.2f, -k_.L / 2 - 0.12f}, {0, 0, 1}, k_.wheelR * 0.95f, 0.22f, 16);
            trim_.setSubmesh(kChrome);
            trim_.cylinder({0, k_.belt + 0.2f, -k_.L / 2 - 0.23f}, {0, 0, 1}, k_.wheelR * 0.5f, 0.02f, 12);
        }
        if (e & kBed) {
            // The load bed behind the cab: side walls, tailgate and a floor.
            const float zb = -k_.L / 2 + 0.02f, zf = k_.cabBack - 0.05f;
            const float top = k_.belt + 0.36f, mid = (k_.belt + top) / 2, len = zf - zb;
            const float x = waistHalfW() - 0.04f;
            paint_.setSubmesh(0);
            for (float sx : {-x, x}) paint_.box({sx, mid, (zb + zf) / 2}, {0.08f, top - k_.belt, len});
            paint_.box({0, mid, zb + 0.04f}, {2 * x, top - k_.belt, 0.08f});
            paint_.box({0, mid, zf - 0.04f}, {2 * x, top - k_.belt, 0.08f});
            trim_.setSubmesh(kPlastic);
            trim_.box({0, k_.belt + 0.02f, (zb + zf) / 2}, {2 * x - 0.08f, 0.04f, len - 0.1f});
        }
        if (e & kExposedEngine) {
            const float z = -k_.L / 2 + 0.45f;
            trim_.setSubmesh(kChrome);
            trim_.box({0, k_.belt + 0.14f, z}, {0.6f, 0.28f, 0.5f});
            trim_.setSubmesh(kBlack);
            trim_.box({0, k_.belt + 0.32f, z}, {0.5f, 0.08f, 0.4f});
            trim_.setSubmesh(kChrome);
            for (float sx : {-0.2f, 0.2f})
                trim_.cylinder({sx, k_.belt + 0.12f, -k_.L / 2 - 0.05f}, {0, 0, 1}, 0.05f, 0.3f, 8);
        }
    }

    // The style layer: thin sheets just outside both sides and the bonnet.
    void styleLayer() {
        paint_.setSubmesh(1);
        // 8 mm off the paint, so that the two surfaces don't flicker through each other.
        const float lift = 0.008f;
        const float y0 = k_.sill + 0.04f, ym = shoulder(), y1 = k_.belt - 0.03f;
        const float zBack = -k_.L / 2 + k_.tail + 0.3f, zFront = k_.L / 2 - k_.nose - 0.25f;
        // The share of the sheet's height that lies below the shoulder, used as v where the bands
        // meet so the picture runs on without a jump. Coupe: (0.557 - 0.30) / (0.77 - 0.30) =
        // 0.547.
        const float vm = (ym - y0) / (y1 - y0);
        const float xb = sideX(y0) + lift, xm = sideX(ym) + lift, xt = sideX(y1) + lift;
        // Each side is textured as seen from that side (u to the viewer's
        // right), in two bands: upright below the shoulder, leaning above.
        paint_.quad({xb, y0, zBack}, {xm, ym, zBack}, {xm, ym, zFront}, {xb, y0, zFront}, {0, 0}, {1, vm});
        paint_.quad({xm, ym, zBack}, {xt, y1, zBack}, {xt, y1, zFront}, {xm, ym, zFront}, {0, vm}, {1, 1});
        // Front and back change places against the right side, which keeps the picture from being
        // mirrored here.
        paint_.quad({-xb, y0, zFront}, {-xm, ym, zFront}, {-xm, ym, zBack}, {-xb, y0, zBack}, {0, 0}, {1, vm});
        paint_.quad({-xm, ym, zFront}, {-xt, y1, zFront}, {-xt, y1, zBack}, {-xm, ym, zBack}, {0, vm}, {1, 1});
        // The bonnet: the texture runs along the car.
        const float hz0 = k_.cabFront + 0.08f, hz1 = noseZ(k_.belt) - 0.06f;
        // A bonnet with 0.3 m or less of room gets no sheet.
        if (hz1 > hz0 + 0.3f) {
            const float x = waistHalfW() - 0.1f, y = k_.belt + lift;
            paint_.quad({x, y, hz0}, {-x, y, hz0}, {-x, y, hz1}, {x, y, hz1});
        }
    }

    // A wheel of twenty sides near by; from a few car lengths on, a tyre is
    // a few pixels across and fewer sides show the same.
    void wheels() {
        auto wheel = [&](int sides) {
            MeshBuilder w;
            // Centred on the origin with its axle along x, so the wheel object can be turned about
            // its own position.
            w.cylinder({0, 0, 0}, {1, 0, 0}, k_.wheelR, k_.wheelW, sides, {kTreadUvMin, kTreadUvMin},
                       {kTreadUvMax, kTreadUvMax});
            return w.build();
        };
        MeshPtr mesh = wheel(20);
        const std::vector<MeshLod> lods = {{wheel(10), kWheelCoarseFrom}, {wheel(6), kWheelCoarsestFrom}};
        // Taken from the public measures rather than worked out again, so wheels are where callers
        // are told they are.
        const CarModelInfo& info = carModelInfo(i_);
        const Vec3 pos[4] = {info.wheelFL, info.wheelFR, info.wheelRL, info.wheelRR};
        const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
        for (int k = 0; k < 4; ++k) {
            GameObject& g = kit::part(s_, names[k], &root_->transform(), mesh,
                                      {kit::glossy({1, 1, 1, 1}, 0.15f, tyreTextures()[0])});
            g.getComponent<MeshRenderer>()->lods = lods;
            g.transform().setLocalPosition(pos[k]);
        }
    }

    void shadow() {
        MeshBuilder b;
        // A sheet larger than the car, 2.13 by 4.26 m for the hatchback, so that the soft edge
        // shows around it. It lies 3 cm up to keep clear of the ground.
        b.quad({k_.W * 0.62f, 0.03f, -k_.L * 0.56f}, {-k_.W * 0.62f, 0.03f, -k_.L * 0.56f},
               {-k_.W * 0.62f, 0.03f, k_.L * 0.56f}, {k_.W * 0.62f, 0.03f, k_.L * 0.56f});
        Material m = kit::beam({0, 0, 0, 1}, glowTexture(), 0.55f);
        m.doubleSided = false;
        kit::part(s_, "shadow", &root_->transform(), b.build(), {m});
    }

    void finish() {
        Transform* rt = &root_->transform();
        std::vector<Material> paint = {kit::glossy({1, 1, 1, 1}, 0.6f, livery_.paint)};
        // The second material belongs to submesh 1 and must be added under the same condition as
        // that submesh in the constructor.
        if (livery_.styleLayer) paint.push_back(kit::decal(livery_.style));
        kit::part(s_, "body", rt, paint_.build(), paint);
        // Submesh 0 is the seats, 1 the dashboard and steering wheel. The interior is a part of
        // its own so that it can stop being drawn at a shorter distance than the body.
        kit::part(s_, "cabin", rt, cabin_.build(), {kit::matte(rgb(52, 52, 56)), kit::glossy(rgb(20, 20, 22), 0.2f)})
            .getComponent<MeshRenderer>()
            ->cullDistance = kCabinDrawnTo;
        kit::part(s_, "windows", rt, glass_.build(), {kit::glass(rgb(40, 60, 80), 0.55f)});
        kit::part(s_, "bumpers", rt, trim_.build(), trimMaterials());
        // Headlight beams: a glow on the lamp and a pool of light on the road.
        for (int k = 0; k < 2; ++k) {
            // Glow and pool are children of the light object, so switching that one object turns
            // both on or off. They start switched off.
            GameObject& light = s_.createObject(k == 0 ? "light1" : "light2", rt);
            light.transform().setLocalPosition(headlights_[k]);
            MeshBuilder glow;
            glow.quad({-0.35f, -0.3f, 0.04f}, {-0.35f, 0.3f, 0.04f}, {0.35f, 0.3f, 0.04f}, {0.35f, -0.3f, 0.04f});
            kit::part(s_, "glow", &light.transform(), glow.build(),
                      {kit::beam(rgb(255, 245, 210), glowTexture(), 0.9f)});
            MeshBuilder pool;
            // The pool hangs from the lamp, so the lamp's height is taken off again: at 0.79 m
            // this is -0.75, which puts it 4 cm above the ground, just over the shadow.
            const float y = -headlights_[k].y + 0.04f;
            pool.quad({1.6f, y, 1.0f}, {-1.6f, y, 1.0f}, {-1.6f, y, 9.0f}, {1.6f, y, 9.0f});
            kit::part(s_, "pool", &light.transform(), pool.build(),
                      {kit::beam(rgb(255, 240, 200), glowTexture(), 0.3f)});
            light.setActive(false);
        }
        // Lit by the drive model: brake lamps over the tail lamps, reversing
        // lamps on their inner half.
        kit::rearLamps(s_, rt, "brakelights", taillights_, rgb(255, 40, 30), {0.62f, 0.3f}, false);
        kit::rearLamps(s_, rt, "reverselights", taillights_, rgb(255, 255, 240), {0.26f, 0.18f}, true);
    }

    // A police light bar on the roof; its two beacons are objects of their
    // own ("beaconRed", "beaconBlue") so a script can flash them.
    void lightBar() {
        const Corners c = cabinCorners();
        const float z = (c.t[0].z + c.t[2].z) / 2, y = k_.roof + 0.06f;
        trim_.setSubmesh(kBlack);
        trim_.box({0, y, z}, {1.2f, 0.1f, 0.3f});
        trim_.setSubmesh(kChrome);
        // The bar floats 1 cm above the roof; this mount reaches 1 cm into the roof and closes the
        // gap.
        trim_.box({0, y - 0.04f, z}, {0.3f, 0.06f, 0.3f});
        const Color colours[2] = {rgb(240, 30, 30), rgb(40, 90, 255)};
        for (int k = 0; k < 2; ++k) {
            GameObject& beacon = s_.createObject(k == 0 ? "beaconRed" : "beaconBlue", &root_->transform());
            beacon.transform().setLocalPosition({k == 0 ? -0.38f : 0.38f, y + 0.1f, z});
            MeshBuilder lens;
            lens.box({0, 0, 0}, {0.42f, 0.12f, 0.26f});
            kit::part(s_, "lens", &beacon.transform(), lens.build(), {kit::glowing(colours[k])});
        }
    }

    Scene& s_;
    int i_;
    // Refers to the row in the constant table, so nothing is copied and it stays valid for the
    // builder's whole life.
    const Shape& k_;
    // Must stay declared above paint_: members are set up in this order, and paint_ reads
    // styleLayer from it.
    Livery livery_;
    GameObject* root_ = nullptr;
    MeshBuilder paint_, glass_, trim_, cabin_;
    Vec3 headlights_[2];
    Vec3 taillights_[2];
};

// Height, body centre and body size come from sill, roof, length and width alone. Wings, bumpers,
// the bull bar and the spare wheel stick out of that box.
CarModelInfo infoOf(int i) {
    const Shape& k = kShapes[i];
    CarModelInfo m{};
    m.name = k.name;
    m.length = k.L;
    m.width = k.W;
    m.height = k.roof;
    m.wheelRadius = k.wheelR;
    m.wheelWidth = k.wheelW;
    // The tyre's outer face sits just outside the body side.
    const float x = k.W / 2 - k.wheelW / 2 + ((k.extras & kFenderFlares) ? 0.06f : 0.02f);
    const float zf = k.axleShift + k.wheelBase / 2, zr = k.axleShift - k.wheelBase / 2;
    // The centre is one radius up, so the tyres touch the ground at y = 0.
    m.wheelFL = {-x, k.wheelR, zf};
    m.wheelFR = {x, k.wheelR, zf};
    m.wheelRL = {-x, k.wheelR, zr};
    m.wheelRR = {x, k.wheelR, zr};
    m.bodyCenter = {0, (k.sill + k.roof) / 2, 0};
    m.bodySize = {k.W, k.roof - k.sill, k.L};
    // The pickup and the buggy keep their own look.
    m.takesColor = !(i == 6 || i == 9);
    m.takesTyres = m.takesColor;
    m.takesStyle = takesStyle(i);
    return m;
}

}  // namespace

// The table is worked out once, on the first call, and the reference stays valid until the program
// ends. An index out of range gives the nearest car instead of failing.
const CarModelInfo& carModelInfo(int carIndex) {
    static const std::array<CarModelInfo, kCarModelCount> all = [] {
        std::array<CarModelInfo, kCarModelCount> a{};
        for (int i = 0; i < kCarModelCount; ++i) a[i] = infoOf(i);
        return a;
    }();
    return all.at(static_cast<size_t>(std::clamp(carIndex, 0, kCarModelCount - 1)));
}

GameObject& makeCarModel(Scene& scene, int carIndex, Transform* parent) {
    // Limited before use, because the tables below are read with it directly.
    carIndex = std::clamp(carIndex, 0, kCarModelCount - 1);
    Livery l;
    l.paint = carColorTextures(carIndex)[kShapes[carIndex].paint];
    l.styleLayer = takesStyle(carIndex);
    // The first style is just the starting picture; cars without a style layer ignore it.
    l.style = styleTextures()[0];
    return CarBuilder(scene, carIndex, "carmodel" + std::to_string(carIndex), l, parent).build();
}

GameObject& makePoliceCarModel(Scene& scene, Transform* parent) {
    Livery l;
    l.paint = carColorTextures(1)[0];  // a white saloon
    // Set directly, since takesStyle would refuse the saloon.
    l.styleLayer = true;
    l.style = policeLiveryTexture();
    l.lightBar = true;
    return CarBuilder(scene, 1, "policecar", l, parent).build();
}

}  // namespace mivrel
