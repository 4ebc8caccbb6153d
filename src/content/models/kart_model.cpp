/*
 * Builds the kart as a tree of visual parts under one root and supplies the figures physics needs
 * to drive it. Wheel radius, track and wheel base are shared constants, so the tuning record and
 * the drawn wheels agree. makeKartModel gathers boxes, cylinders and a sphere into meshes by part,
 * then passes each mesh with its list of materials to kit::part. Wheels are objects of their own
 * so that they can move apart from the frame.
 */
#include "content/models/kart_model.h"

#include "content/car_tuning.h"
#include "content/models/model_kit.h"
#include "content/textures/car_textures.h"
#include "content/textures/world_textures.h"
#include "platform/render/mesh_builder.h"
#include "platform/scene/scene.h"

namespace mivrel {

using kit::rgb;

namespace {

// The tuning, the wheel meshes and the wheel positions read these values, so a change here moves
// physics and picture together.
constexpr float kWheelR = 0.18f;
constexpr float kTrack = 1.1f, kBase = 1.2f;

const PlayerCarTuning kKart{"kart",
                            // Only the body and the wheels matter: the wheel controller sets the
                            // torques. Light and low, so it stays on its wheels in a tight turn.
                            {.topSpeed = 45,
                             .engineBraking = 0,
                             .downforce = 10,
                             .airDrag = 0.05f,
                             .antiRoll = 3000,
                             .mass = 220,
                             .centreOfMassHeight = 0.22f,
                             .wheelRadius = kWheelR,
                             .suspensionDistance = 0.08f,
                             .spring = 18000,
                             .damper = 1400,
                             .grip = 1.25f,
                             .slideGrip = 0.7f,
                             .rollInfluence = 0.05f},
                            // length, width, sill, belt, roof, wheel base, axle shift, track
                            {1.9f, 1.3f, 0.08f, 0.36f, 0.8f, kBase, 0.0f, kTrack}};

}  // namespace

const PlayerCarTuning& kartTuning() { return kKart; }

GameObject& makeKartModel(Scene& s, Transform* parent) {
    GameObject& root = s.createObject("kart", parent);
    Transform* rt = &root.transform();
    {
        // Frame, side pods, nose and the rear bumper.
        MeshBuilder b(3);
        // The submesh number picks the entry in the material list given to part below, so the
        // numbers, the builder's count of 3 and the order of that list must stay in step.
        b.setSubmesh(0);
        b.box({0, 0.12f, 0}, {0.7f, 0.05f, 1.7f});
        for (float x : {-0.3f, 0.3f}) b.cylinder({x, 0.14f, 0}, {0, 0, 1}, 0.025f, 1.75f, 8);
        b.cylinder({0, 0.2f, -0.95f}, {1, 0, 0}, 0.03f, 1.2f, 8);  // rear bumper bar
        b.setSubmesh(1);
        // The pods reach from x = 0.36 to 0.58 and so overlap the tyres sideways. Their length
        // keeps them clear: they end at z = -0.4 and 0.3, while the tyres begin 0.42 from the
        // middle.
        for (float sx : {-1.f, 1.f}) b.box({sx * 0.47f, 0.2f, -0.05f}, {0.22f, 0.14f, 0.7f});  // side pods
        b.box({0, 0.2f, 0.85f}, {0.8f, 0.14f, 0.28f});                                         // nose cone
        b.box({0, 0.3f, 0.58f}, {0.5f, 0.1f, 0.3f});                                           // front fairing
        b.setSubmesh(2);
        b.box({0, 0.3f, -0.72f}, {0.42f, 0.3f, 0.3f});                   // the engine
        b.cylinder({0.28f, 0.32f, -0.78f}, {0, 0, 1}, 0.05f, 0.35f, 8);  // its exhaust
        kit::part(s, "frame", rt, b.build(),
                  {kit::glossy(rgb(60, 62, 68), 0.5f), kit::glossy(rgb(255, 196, 20), 0.6f),
                   kit::glossy(rgb(70, 70, 76), 0.8f)});
    }
    {
        // Seat, driver and steering wheel.
        MeshBuilder b(3);
        b.setSubmesh(0);
        b.box({0, 0.25f, -0.32f}, {0.42f, 0.1f, 0.4f});
        b.box({0, 0.45f, -0.5f}, {0.42f, 0.36f, 0.08f});
        b.setSubmesh(1);
        b.box({0, 0.55f, -0.3f}, {0.36f, 0.42f, 0.26f});                                      // body
        for (float sx : {-1.f, 1.f}) b.box({sx * 0.14f, 0.3f, 0.05f}, {0.12f, 0.12f, 0.5f});  // legs
        b.setSubmesh(2);
        b.sphere({0, 0.9f, -0.28f}, 0.15f, 10, 8);  // helmet
        kit::part(s, "driver", rt, b.build(),
                  {kit::matte(rgb(30, 30, 34)), kit::matte(rgb(36, 90, 200)), kit::glossy(rgb(230, 40, 36), 0.8f)});
        MeshBuilder w;
        // The disc's axis points back and up, which tilts the wheel towards the driver. The
        // direction is written as a slope, hence the normalized().
        w.cylinder({0, 0.55f, 0.18f}, Vec3{0, 0.5f, -1}.normalized(), 0.14f, 0.03f, 12);
        w.cylinder({0, 0.42f, 0.3f}, Vec3{0, 1, 0.6f}.normalized(), 0.02f, 0.35f, 6);
        kit::part(s, "steeringwheel", rt, w.build(), {kit::matte(rgb(24, 24, 26))});
    }
    const char* names[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    for (int k = 0; k < 4; ++k) {
        // k follows the order of names: k < 2 is the front pair and even k is the left side. For k
        // = 2 the result is a 0.24 m wide wheel at (-0.55, 0.18, -0.6).
        const bool front = k < 2, left = k % 2 == 0;
        const float width = front ? 0.18f : 0.24f;
        MeshBuilder b;
        // Built round its own origin with the axle along x, so turning the object about x rolls
        // the wheel in place.
        b.cylinder({0, 0, 0}, {1, 0, 0}, kWheelR, width, 16, {kTreadUvMin, kTreadUvMin}, {kTreadUvMax, kTreadUvMax});
        GameObject& wheel =
            kit::part(s, names[k], rt, b.build(), {kit::glossy({1, 1, 1, 1}, 0.15f, tyreTextures()[0])});
        wheel.transform().setLocalPosition(
            {(left ? -1.f : 1.f) * kTrack / 2, kWheelR, (front ? 1.f : -1.f) * kBase / 2});
    }
    for (int k = 0; k < 2; ++k) {
        GameObject& light = s.createObject(k == 0 ? "light1" : "light2", rt);
        light.transform().setLocalPosition({(k == 0 ? -1.f : 1.f) * 0.25f, 0.3f, 1.0f});
        MeshBuilder glow, pool;
        glow.quad({-0.15f, -0.1f, 0.01f}, {-0.15f, 0.1f, 0.01f}, {0.15f, 0.1f, 0.01f}, {0.15f, -0.1f, 0.01f});
        kit::part(s, "glow", &light.transform(), glow.build(), {kit::beam(rgb(255, 245, 210), glowTexture(), 0.9f)});
        // The light sits 0.3 m up, so y = -0.27 lays the pool 3 cm above the ground instead of in
        // it.
        pool.quad({1.0f, -0.27f, 0.8f}, {-1.0f, -0.27f, 0.8f}, {-1.0f, -0.27f, 6.0f}, {1.0f, -0.27f, 6.0f});
        kit::part(s, "pool", &light.transform(), pool.build(), {kit::beam(rgb(255, 240, 200), glowTexture(), 0.3f)});
        // Glow and pool hang under this object, so one switch governs both.
        light.setActive(false);
    }
    return root;
}

}  // namespace mivrel
