// The car models and their look textures: the parts the look and the
// physics act on, the tables in the catalogue's order, each model its own.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "content/models/car_models.h"
#include "content/models/vehicle_models.h"
#include "content/models/world_models.h"
#include "content/textures/car_textures.h"
#include "content/yard_props.h"
#include "platform/render/renderer_components.h"
#include "platform/render/static_batcher.h"
#include "test_support.h"

namespace mivrel {
namespace {

// TEST_F needs a class derived from gtest's Test, so the engine fixture is a member, made anew for
// every test. Inside mivrel the plain name `testing` means mivrel::testing, which is why gtest's
// own is written with leading colons.
struct ModelFixture : ::testing::Test {
    testing::EngineFixture fx;
    Scene& scene() { return fx.engine->scenes().activeScene(); }
};

// Null means either that the part is missing or that it has no MeshRenderer. `part` may also be a
// path, such as "head/cabglass" for the truck.
MeshRenderer* rendererOf(GameObject& root, const char* part) {
    Transform* t = root.transform().find(part);
    return t ? t->gameObject().getComponent<MeshRenderer>() : nullptr;
}

TEST_F(ModelFixture, EveryCarHasThePartsItsLookAndItsPhysicsUse) {
    for (int i = 0; i < kCarModelCount; ++i) {
        // Puts the car's number into any failure message of this turn of the loop.
        SCOPED_TRACE("car " + std::to_string(i));
        GameObject& car = makeCarModel(scene(), i);
        const CarModelInfo& info = carModelInfo(i);
        MeshRenderer* body = rendererOf(car, "body");
        ASSERT_NE(body, nullptr);
        // The six cars are written out here and not taken from carModelInfo, so that a wrong entry
        // in the table shows up.
        const bool style = i == 2 || i == 3 || i == 4 || i == 5 || i == 7 || i == 8;
        EXPECT_EQ(info.takesStyle, style);
        EXPECT_EQ(body->materials.size(), style ? 2u : 1u);
        // One submesh per material: the first is the paint and, on cars that take a style, the
        // second is the style layer.
        EXPECT_EQ(body->mesh->submeshes.size(), body->materials.size());
        EXPECT_TRUE(body->materials[0].mainTexture) << "the paint is a texture";
        for (const char* part : {"cabin", "windows", "bumpers"}) EXPECT_NE(rendererOf(car, part), nullptr) << part;
        for (const char* light : {"light1", "light2"}) {
            Transform* l = car.transform().find(light);
            ASSERT_NE(l, nullptr) << light;
            // The lights must exist but be switched off, so find() has to return inactive children
            // too.
            EXPECT_FALSE(l->gameObject().activeSelf()) << "headlights start off";
        }
        const char* wheels[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
        // In the same order as the names above, since the loop uses one index for both.
        const Vec3 where[4] = {info.wheelFL, info.wheelFR, info.wheelRL, info.wheelRR};
        for (int w = 0; w < 4; ++w) {
            MeshRenderer* r = rendererOf(car, wheels[w]);
            ASSERT_NE(r, nullptr) << wheels[w];
            EXPECT_TRUE(r->materials.at(0).mainTexture) << "tyres are a texture";
            EXPECT_EQ(r->transform().localPosition(), where[w]);
            // Round the axle (local x): as tall as it is long, radius as stated.
            const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
            EXPECT_NEAR(hi.y - lo.y, 2 * info.wheelRadius, 1e-3f);
            EXPECT_NEAR(hi.x - lo.x, info.wheelWidth, 1e-3f);
        }
        EXPECT_LT(info.wheelFL.x, 0);
        EXPECT_GT(info.wheelFR.x, 0);
        EXPECT_GT(info.wheelFL.z, info.wheelRL.z) << "front wheels ahead";
        // The centre of the wheel is as high as its radius, so the tyre just touches y = 0.
        EXPECT_NEAR(info.wheelFL.y, info.wheelRadius, 1e-5f) << "standing on the ground";
        const Vec3 bl = body->mesh->boundsMin(), bh = body->mesh->boundsMax();
        // The body mesh is measured alone, with the bumpers as a part of their own, so it has to
        // come only within 0.5 m of the stated length and 0.3 m of the width.
        EXPECT_NEAR(bh.z - bl.z, info.length, 0.5f);
        EXPECT_NEAR(bh.x - bl.x, info.width, 0.3f);
        // The roof, or the roll cage of an open car, stands at the stated height.
        const float top = std::max(bh.y, rendererOf(car, "bumpers")->mesh->boundsMax().y);
        EXPECT_NEAR(top, info.height, 0.4f);
    }
}

TEST_F(ModelFixture, TenDifferentShapes) {
    // A car is left out of the set only if all four measures equal those of another, so ten
    // entries mean that no two cars share the same proportions.
    std::set<std::tuple<float, float, float, float>> sizes;
    std::set<size_t> vertexCounts;
    for (int i = 0; i < kCarModelCount; ++i) {
        const CarModelInfo& c = carModelInfo(i);
        sizes.insert({c.length, c.width, c.height, c.wheelRadius});
        GameObject& car = makeCarModel(scene(), i);
        // The vertices of body and bumpers together stand for the amount of detail. Different
        // shapes may have equal counts by chance, so 8 distinct counts among the ten cars are
        // enough.
        vertexCounts.insert(rendererOf(car, "body")->mesh->positions.size() +
                            rendererOf(car, "bumpers")->mesh->positions.size());
    }
    EXPECT_EQ(sizes.size(), 10u);
    EXPECT_GE(vertexCounts.size(), 8u) << "details differ, not only proportions";
}

TEST_F(ModelFixture, TwoCopiesOfACarOwnTheirMaterials) {
    // Car 3 takes a style, so materials[1] exists on both copies.
    GameObject& a = makeCarModel(scene(), 3);
    GameObject& b = makeCarModel(scene(), 3);
    // The changes go to the first copy alone; the second must keep its own paint, style 0 and tyre
    // 0. Shared materials would make the new look appear on both.
    rendererOf(a, "body")->materials[0].mainTexture = carColorTextures(3)[5];
    rendererOf(a, "body")->materials[1].mainTexture = styleTextures()[4];
    rendererOf(a, "wheelRL")->materials[0].mainTexture = tyreTextures()[7];
    EXPECT_NE(rendererOf(b, "body")->materials[0].mainTexture, carColorTextures(3)[5]);
    EXPECT_EQ(rendererOf(b, "body")->materials[1].mainTexture, styleTextures()[0]);
    EXPECT_EQ(rendererOf(b, "wheelRL")->materials[0].mainTexture, tyreTextures()[0]);
    // Only wheelRL was given tyre 7, so the wheel beside it must still have tyre 0.
    EXPECT_EQ(rendererOf(a, "wheelRR")->materials[0].mainTexture, tyreTextures()[0]) << "each wheel its own";
}

// Average colour of a texture, 0..1.
std::array<float, 3> average(Image& lazy) {
    // The pixels are painted on demand, so they are read through painted() and not straight from
    // the image.
    const Image& img = lazy.painted();
    std::array<double, 3> s{};
    for (size_t i = 0; i < img.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k) s[k] += img.rgba[i + k];
    // Four bytes make a pixel, and 255 is the full value. A 64 by 64 image has 16384 bytes, so
    // each channel is divided by 4096 * 255. An empty image gives 0 / 0, and that NaN fails every
    // colour check below.
    const double n = img.rgba.size() / 4 * 255.0;
    return {float(s[0] / n), float(s[1] / n), float(s[2] / n)};
}

TEST(CarTexturesTest, ColoursComeInTheCataloguesOrderForEveryCar) {
    // white, black, red, yellow, green, blue, purple, orange, grey
    auto check = [](int colour, std::array<float, 3> c) {
        const float r = c[0], g = c[1], b = c[2];
        switch (colour) {
            case 0: return r > 0.8f && g > 0.8f && b > 0.8f;
            case 1: return r < 0.15f && g < 0.15f && b < 0.15f;
            case 2: return r > 0.5f && g < 0.2f && b < 0.2f;
            case 3: return r > 0.7f && g > 0.55f && b < 0.25f;
            case 4: return g > 0.4f && r < 0.3f && b < 0.35f;
            case 5: return b > 0.5f && r < 0.25f && g < 0.4f;
            case 6: return r > 0.3f && b > 0.45f && g < 0.25f;
            // Orange may have green up to 0.6 while yellow begins at 0.55, so red must also lead
            // green by more than 0.25. (0.8, 0.58, 0.1) passes as yellow but not as orange.
            case 7: return r > 0.7f && g > 0.3f && g < 0.6f && b < 0.2f && r > g + 0.25f;
            // A middle brightness with red and blue at most 0.08 apart, such as (0.5, 0.5, 0.45).
            case 8: return r > 0.35f && r < 0.65f && std::fabs(r - b) < 0.08f;
        }
        return false;
    };
    for (int car = 0; car < kCarModelCount; ++car) {
        const auto& t = carColorTextures(car);
        // Stops the test here if the list is short, because the loop below indexes nine entries.
        ASSERT_EQ(t.size(), 9u);
        for (int c = 0; c < 9; ++c) {
            const auto avg = average(*t[c]);
            EXPECT_TRUE(check(c, avg)) << "car " << car << " colour " << c << " is (" << avg[0] << ", " << avg[1]
                                       << ", " << avg[2] << ")";
        }
    }
    // Both are the red of their car, yet the pixels must differ.
    EXPECT_NE(carColorTextures(2)[2]->painted().rgba, carColorTextures(5)[2]->painted().rgba)
        << "each car has its own shades";
}

TEST(CarTexturesTest, TyresAndStylesAreAllDifferent) {
    const auto& tyres = tyreTextures();
    const auto& styles = styleTextures();
    ASSERT_EQ(tyres.size(), 19u);
    ASSERT_EQ(styles.size(), 11u);
    for (const auto* set : {&tyres, &styles})
        for (const Texture& t : *set) {
            // Every texture is painted in this loop because the comparisons further down read rgba
            // directly.
            t->painted();
            EXPECT_EQ(t->rgba.size(), size_t(t->width) * t->height * 4) << t->name;
        }
    // Each pair is compared once, 19 * 18 / 2 = 171 pairs for the tyres.
    for (size_t i = 0; i < tyres.size(); ++i)
        for (size_t j = i + 1; j < tyres.size(); ++j) EXPECT_NE(tyres[i]->rgba, tyres[j]->rgba) << i << " and " << j;
    // The share of pixels that are at least half opaque. It starts at byte 3, the first alpha, and
    // moves on by four, so 1 such pixel in 4 gives 0.25.
    auto coverage = [](const Image& img) {
        size_t n = 0;
        for (size_t i = 3; i < img.rgba.size(); i += 4) n += img.rgba[i] >= 128;
        return double(n) / double(img.rgba.size() / 4);
    };
    EXPECT_EQ(coverage(*styles[0]), 0.0) << "style 0 leaves the paint bare";
    // Starts at 1, since style 0 is empty. The others cover between 3 and 70 percent, so they
    // differ from style 0 already and are compared among themselves.
    for (size_t i = 1; i < styles.size(); ++i) {
        EXPECT_GT(coverage(*styles[i]), 0.03) << "style " << i;
        EXPECT_LT(coverage(*styles[i]), 0.7) << "style " << i << " leaves paint showing";
        for (size_t j = i + 1; j < styles.size(); ++j) EXPECT_NE(styles[i]->rgba, styles[j]->rgba);
    }
}

TEST_F(ModelFixture, TheTrucksHeadTurnsWithoutTheTrailer) {
    GameObject& truck = makeTruckModel(scene());
    Transform* head = truck.transform().find("head");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->localPosition(), truckModelInfo().headPivot);
    Transform* cab = head->find("cab");
    Transform* trailer = truck.transform().find("trailer");
    ASSERT_TRUE(cab && trailer);
    ASSERT_TRUE(head->find("light1") && head->find("light2")) << "its lights turn with it";
    for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"})
        EXPECT_NE(truck.transform().find(w), nullptr) << w;
    // The same point on the cab is measured before and after the turn, so the difference comes
    // from the head's rotation alone.
    const Vec3 cabFront = cab->transformPoint({0, 2, 5.3f});
    // A point d metres ahead of the pivot moves sideways by d * sin 30, that is d / 2. The nose
    // must therefore lie more than 2 m ahead of the pivot to pass the 1 m check.
    head->setLocalEulerAngles({0, 30, 0});
    const Vec3 turned = cab->transformPoint({0, 2, 5.3f});
    EXPECT_GT(turned.x - cabFront.x, 1.0f) << "the cab's nose swings to the right";
    // The trailer hangs on the truck's root beside the head, so turning the head leaves it exactly
    // at the origin.
    EXPECT_EQ(trailer->position(), Vec3{});
}

TEST_F(ModelFixture, ThePoliceCarCarriesItsLightBar) {
    GameObject& police = makePoliceCarModel(scene());
    EXPECT_NE(police.transform().find("beaconRed"), nullptr);
    EXPECT_NE(police.transform().find("beaconBlue"), nullptr);
    // Two materials, as on the cars that take a style: paint first, livery second.
    EXPECT_EQ(rendererOf(police, "body")->materials.size(), 2u) << "its livery is the style layer";
    EXPECT_NE(police.transform().find("wheelFL"), nullptr);
}

TEST_F(ModelFixture, PlacesAreStaticAndLieWhereTheyAreAsked) {
    // From the origin to (30, 0, 40) the road is 50 m long. Its mesh runs along local z, so the
    // far end of the mesh, taken through the transform, must land on the second point.
    GameObject& road = makeRoad(scene(), {0, 0, 0}, {30, 0, 40}, 8);
    MeshRenderer* r = road.getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isStatic);
    const Vec3 end = road.transform().transformPoint({0, 0, r->mesh->boundsMax().z});
    EXPECT_NEAR(end.x, 30, 1e-3f);
    EXPECT_NEAR(end.z, 40, 1e-3f);
    GameObject& b = makeBuilding(scene(), {10, 0, 10}, {8, 30, 16}, 2);
    MeshRenderer* br = b.getComponent<MeshRenderer>();
    EXPECT_TRUE(br->isStatic);
    // 30 m of wall plus 0.6 m of parapet.
    EXPECT_NEAR(br->mesh->boundsMax().y, 30.6f, 1e-3f) << "walls and the roof's parapet";
    EXPECT_NEAR(br->mesh->boundsMax().x - br->mesh->boundsMin().x, 8, 1e-3f);
    EXPECT_EQ(b.transform().position(), (Vec3{10, 0, 10}));
    GameObject& coin = makeCoin(scene(), {0, 1, 0});
    // A static mesh would be drawn in place with the scenery, which does not suit an object that
    // moves and disappears.
    EXPECT_FALSE(coin.getComponent<MeshRenderer>()->isStatic) << "coins turn and go";
}

// The coarser meshes of the props seen from afar stand where the near one
// does and take its materials: each level has the near mesh's submeshes,
// fewer triangles than the level before, and fills about the same box.
TEST_F(ModelFixture, CoarserMeshesOfPropsStandInForTheNearOnes) {
    struct Case {
        const char* what;
        GameObject* prop;
        // Counts the coarser meshes without the near one. The car cabin has none: it keeps its
        // near mesh until it is culled.
        size_t levels;
        bool culled;
    };
    const Case cases[] = {
        {"round tree", &makeTree(scene(), {0, 0, 0}, 7, TreeKind::Round), 2, true},
        {"pine", &makeTree(scene(), {0, 0, 0}, 9, TreeKind::Pine), 2, true},
        {"office", &makeBuilding(scene(), {0, 0, 0}, {14, 30, 16}, 1, 90), 1, false},
        {"lamp post", &makeStreetLamp(scene(), {0, 0, 0}, 45), 1, true},
        {"car wheel", &rendererOf(makeCarModel(scene(), 3), "wheelRL")->gameObject(), 2, false},
        {"car cabin", &rendererOf(makeCarModel(scene(), 5), "cabin")->gameObject(), 0, true},
    };
    // Every three indices of a submesh make one triangle.
    auto triangles = [](const Mesh& m) {
        size_t n = 0;
        for (const auto& s : m.submeshes) n += s.size() / 3;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MeshRenderer& r = *c.prop->getComponent<MeshRenderer>();
        ASSERT_EQ(r.lods.size(), c.levels);
        EXPECT_EQ(r.cullDistance > 0, c.culled);
        const Vec3 lo = r.mesh->boundsMin(), hi = r.mesh->boundsMax();
        // The diagonal of the near mesh's box, used as the scale for how far a coarser mesh may
        // stray.
        const float size = (hi - lo).length();
        // Moves on to the level just checked, so each mesh must have fewer triangles than the one
        // before it and not merely fewer than the near one.
        const Mesh* before = r.mesh.get();
        float from = 0;
        for (const MeshLod& l : r.lods) {
            ASSERT_NE(l.mesh, nullptr);
            // The switching distances have to rise strictly, and the first must be above 0 to
            // leave room for the near mesh.
            EXPECT_GT(l.fromDistance, from);
            from = l.fromDistance;
            EXPECT_EQ(l.mesh->submeshes.size(), r.mesh->submeshes.size());
            // Submesh k is drawn with material k on every level. One that is empty on one side
            // only would make a material appear or vanish at the switch.
            for (size_t k = 0; k < l.mesh->submeshes.size(); ++k)
                EXPECT_EQ(l.mesh->submeshes[k].empty(), r.mesh->submeshes[k].empty()) << "submesh " << k;
            EXPECT_LT(triangles(*l.mesh), triangles(*before));
            before = l.mesh.get();
            // The corners may move by 15 percent of the diagonal. For the office of 14 by 30 by 16
            // m, about 37 m across, that is some 5.5 m.
            EXPECT_LT((l.mesh->boundsMin() - lo).length(), size * 0.15f);
            EXPECT_LT((l.mesh->boundsMax() - hi).length(), size * 0.15f);
        }
        if (c.culled) {
            // The cull distance lies beyond the last switch, so the coarsest mesh gets its turn
            // before the prop disappears.
            EXPECT_GT(r.cullDistance, from);
        }
    }
    GameObject& shop = makeBuilding(scene(), {0, 0, 0}, {10, 9, 10}, 0);
    EXPECT_TRUE(shop.getComponent<MeshRenderer>()->lods.empty()) << "a low shop has no roof detail to leave out";
}

// Cars and trucks left standing in car parks and yards are scenery: drawn
// in the static batches, their glass solid and still there, nothing left
// behind it to draw. Only the soft shadow under them stays blended.
TEST_F(ModelFixture, ParkedVehiclesAreDrawnWithTheScenery) {
    // Each vehicle comes with the path of its glass, because the truck's hangs under its head.
    std::vector<std::pair<GameObject*, const char*>> parked;
    // The cars stand 4 m apart in the order of their models, and the wheel check below works the
    // model number out from that position.
    for (int i = 0; i < kCarModelCount; ++i)
        parked.push_back({&makeParkedCar(scene(), i, {4.f * i, 0, 0}, 0), "windows"});
    parked.push_back({&makeParkedTruck(scene(), {0, 0, 20}, 90), "head/cabglass"});
    for (auto [vehicle, glassPart] : parked) {
        SCOPED_TRACE(vehicle->name() + " " + std::to_string(vehicle->transform().position().x));
        MeshRenderer* glass = rendererOf(*vehicle, glassPart);
        ASSERT_NE(glass, nullptr);
        EXPECT_TRUE(glass->gameObject().activeInHierarchy() && glass->enabled) << "the windows still show";
        // The three channels together stay below 1, so white glass, which would add up to 3,
        // fails.
        for (const Material& m : glass->materials) EXPECT_LT(m.color.r + m.color.g + m.color.b, 1.0f) << "dark glass";
        // Asked only where the vehicle has a part of this name; one without it passes.
        if (Transform* inside = vehicle->transform().find("cabin")) {
            EXPECT_FALSE(inside->gameObject().activeInHierarchy()) << "the seats behind solid glass are not drawn";
        }
        if (vehicle->name() == "parkedcar") {
            // Undoes the spacing used when the cars were parked: x = 12 gives 12 / 4 = 3, car 3. A
            // new spacing has to be changed in both places.
            const CarModelInfo& info = carModelInfo(int(std::lround(vehicle->transform().position().x / 4)));
            for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
                MeshRenderer* r = rendererOf(*vehicle, w);
                ASSERT_NE(r, nullptr) << w;
                // Standing on the ground and filling the arch like the driven car's.
                const Vec3 lo = r->mesh->boundsMin(), hi = r->mesh->boundsMax();
                // The height may be off by 4 percent of the radius, 14 mm for a wheel of 0.35 m,
                // while the width has to match to a millimetre.
                EXPECT_NEAR(hi.y - lo.y, 2 * info.wheelRadius, 0.04f * info.wheelRadius) << w;
                EXPECT_NEAR(hi.x - lo.x, info.wheelWidth, 1e-3f) << w;
                EXPECT_TRUE(r->materials.at(0).mainTexture) << "the tyre's tread";
            }
        }
        for (MeshRenderer* r : vehicle->getComponentsInChildren<MeshRenderer>()) {
            // Hidden parts are not drawn and the shadow is meant to stay blended, so neither has
            // to be fit for the static batches.
            if (!r->gameObject().activeInHierarchy() || r->gameObject().name() == "shadow") continue;
            EXPECT_TRUE(StaticBatcher::batchable(*r)) << r->gameObject().name();
        }
    }
}

}  // namespace
}  // namespace mivrel
