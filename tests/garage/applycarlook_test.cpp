// applycarlook on plain objects: what each car takes, and what a damaged
// record or incomplete content does.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "garage/applycarlook.h"
#include "garage/car_catalogue.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "test_support.h"

namespace mivrel {
namespace {

// The tests tell textures apart by name alone, so one pixel is enough and each call can make a
// fresh image.
Texture tex(const std::string& name) { return std::make_shared<Image>(1, 1, name); }

// The index goes into the name so that a test can read back which entry was used: entry 7 of the
// tyre table is named tire7.
std::vector<Texture> textures(const std::string& prefix, int n) {
    std::vector<Texture> v;
    for (int i = 0; i < n; ++i) v.push_back(tex(prefix + std::to_string(i)));
    return v;
}

// A material without a texture reads as "none", so a failed comparison prints a word instead of
// following a null pointer.
std::string nameOf(const Material& m) { return m.mainTexture ? m.mainTexture->name : "none"; }

// Ten cars as a scene would hold them: a body with one material (cars 0, 1)
// or two (the cars that carry a style) or three (6, 9: made as they are),
// four wheels, and the look tables a script would carry.
struct LookScene : testing::EngineTest {
    Scene scene{"look"};
    // Wheels are indexed by wheel first and car second: wheels[2][5] is the third wheel of car 5.
    std::vector<GameObject*> bodies, wheels[4];
    // The loops fill this up to kCarCount, so its size has to stay at least that large.
    std::vector<Texture> colours[10];
    std::vector<Texture> tires = textures("tire", kTyreItems);
    std::vector<Texture> styles = textures("style", kStyleItems);
    // Holds addresses of the vectors above, not copies. A test that clears colours[7] or nulls a
    // wheel therefore changes what applycarlook sees without setting the tables up again.
    CarLookTables tables;

    LookScene() {
        for (int car = 0; car < kCarCount; ++car) {
            GameObject& body = scene.createObject("body" + std::to_string(car));
            auto& r = body.addComponent<MeshRenderer>();
            // Style is asked about first because the cars with a style also take a colour. Car 3
            // gets 2 materials, car 0 falls through to 1, and car 6, which takes neither, gets 3.
            size_t materials = carTakesStyle(car) ? 2 : (carTakesColour(car) ? 1 : 3);
            r.materials.resize(materials);
            // "made" marks a slot nobody has written to; finding it later proves that applycarlook
            // left the material alone.
            for (auto& m : r.materials) m.mainTexture = tex("made");
            bodies.push_back(&body);
            for (auto& w : wheels) {
                GameObject& wheel = scene.createObject("wheel", &body.transform());
                wheel.addComponent<MeshRenderer>().materials.resize(1);
                wheel.getComponent<MeshRenderer>()->materials[0].mainTexture = tex("made");
                w.push_back(&wheel);
            }
            colours[car] = textures("car" + std::to_string(car) + "colour", kColourItems);
        }
        tables.bodies = &bodies;
        for (int i = 0; i < 4; ++i) tables.wheels[i] = &wheels[i];
        for (int car = 0; car < kCarCount; ++car) tables.colours[car] = &colours[car];
        tables.tires = &tires;
        tables.styles = &styles;
    }

    MeshRenderer& body(int car) { return *bodies[car]->getComponent<MeshRenderer>(); }
    // The arguments are car then wheel, the reverse of the storage order. The wheel must exist, so
    // a test that nulls an entry must not ask for it here.
    std::string wheelTex(int car, int w) { return nameOf(wheels[w][car]->getComponent<MeshRenderer>()->materials[0]); }
};

TEST_F(LookScene, EveryCarTakesWhatItAccepts) {
    for (int car = 0; car < kCarCount; ++car) {
        SCOPED_TRACE(car);
        // Owned flag, colour, tyre, style. The three look values differ from each other, so
        // reading an element from the wrong place would give a wrong number in the texture name.
        const std::vector<int32_t> record{1, 3, 7, 5};
        applycarlook(tables, car, record);
        std::string c = std::to_string(car);
        if (car == 6 || car == 9) {
            for (auto& m : body(car).materials) EXPECT_EQ(nameOf(m), "made");
            for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelTex(car, w), "made");
            continue;
        }
        EXPECT_EQ(nameOf(body(car).materials[0]), "car" + c + "colour3");
        for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelTex(car, w), "tire7");
        if (car == 0 || car == 1) {
            // The record does ask for style 5, so this also proves that no second material is
            // added to hold it.
            EXPECT_EQ(body(car).materials.size(), 1u);
        } else {
            EXPECT_EQ(nameOf(body(car).materials[1]), "style5");
        }
    }
}

TEST_F(LookScene, OnlyTheCarAskedForChanges) {
    // The tyre and style tables are shared by all the cars, so only the car index keeps this look
    // off the others.
    applycarlook(tables, 3, std::vector<int32_t>{1, 2, 4, 6});
    for (int car = 0; car < kCarCount; ++car) {
        if (car == 3) continue;
        for (auto& m : body(car).materials) EXPECT_EQ(nameOf(m), "made") << car;
        for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelTex(car, w), "made") << car;
    }
}

TEST_F(LookScene, TheNewRecordLookOfCarZero) {
    applycarlook(tables, 0, std::vector<int32_t>{1, 1, 0, 0});
    EXPECT_EQ(nameOf(body(0).materials[0]), "car0colour1");
    for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelTex(0, w), "tire0");
}

// A damaged save can hold any number; the car then shows the first entry of
// the table instead of something read past its end.
TEST_F(LookScene, ValuesOutsideATableShowItsFirstEntry) {
    struct Bad {
        int32_t colour, tyre, style;
    };
    // The second row is the count of each table, one past its last valid index; the others lie
    // further out on both sides, up to the limits of the type.
    const Bad bad[] = {{-1, -1, -1},
                       {kColourItems, kTyreItems, kStyleItems},
                       {1000, 1000, 1000},
                       {INT_MIN, INT_MIN, INT_MIN},
                       {INT_MAX, INT_MAX, INT_MAX}};
    for (int car = 0; car < kCarCount; ++car) {
        if (!carTakesColour(car)) continue;
        for (const Bad& b : bad) {
            SCOPED_TRACE(::testing::Message() << "car " << car << " colour " << b.colour);
            // A valid look goes on first. Without it, entry 0 could be left over from the round
            // before; with it, a call that merely kept the old look would show entry 2 and fail.
            applycarlook(tables, car, std::vector<int32_t>{1, 2, 2, 2});
            applycarlook(tables, car, std::vector<int32_t>{1, b.colour, b.tyre, b.style});
            EXPECT_EQ(nameOf(body(car).materials[0]), "car" + std::to_string(car) + "colour0");
            for (int w = 0; w < 4; ++w) EXPECT_EQ(wheelTex(car, w), "tire0");
            if (carTakesStyle(car)) {
                EXPECT_EQ(nameOf(body(car).materials[1]), "style0");
            }
        }
    }
}

TEST_F(LookScene, ShortRecordReadsMissingElementsAsZero) {
    // Only the owned flag and the colour are present. Car 4 takes a style, so both missing
    // elements can be seen on it as entry 0.
    applycarlook(tables, 4, std::vector<int32_t>{1, 5});
    EXPECT_EQ(nameOf(body(4).materials[0]), "car4colour5");
    EXPECT_EQ(wheelTex(4, 0), "tire0");
    EXPECT_EQ(nameOf(body(4).materials[1]), "style0");
}

// Each gap may cost only the part that depends on it. On car 5 the wheel after the missing one
// still gets tire6, so the loop does not stop at the gap.
TEST_F(LookScene, IncompleteContentChangesWhatIsThere) {
    body(5).materials.resize(1);  // no second material for the style
    wheels[2][5] = nullptr;       // a wheel missing from the table
    // With no entries there is no first entry to fall back on, so the body keeps its texture while
    // the style is still applied.
    colours[7].clear();           // an empty colour table
    tables.colours[8] = nullptr;  // no colour table at all
    applycarlook(tables, 5, std::vector<int32_t>{1, 4, 6, 3});
    EXPECT_EQ(nameOf(body(5).materials[0]), "car5colour4");
    EXPECT_EQ(wheelTex(5, 0), "tire6");
    EXPECT_EQ(wheelTex(5, 3), "tire6");

    applycarlook(tables, 7, std::vector<int32_t>{1, 4, 6, 3});
    EXPECT_EQ(nameOf(body(7).materials[0]), "made");
    EXPECT_EQ(nameOf(body(7).materials[1]), "style3");
    applycarlook(tables, 8, std::vector<int32_t>{1, 4, 6, 3});
    EXPECT_EQ(nameOf(body(8).materials[0]), "made");

    // Nothing is set in these tables, and the car runs from one below the first index to one past
    // the last. There is no expectation to check: returning at all is the result.
    CarLookTables none;
    for (int car = -1; car <= kCarCount; ++car) applycarlook(none, car, std::vector<int32_t>{1, 1, 1, 1});
}

TEST_F(LookScene, CarIndexOutsideTheGarageChangesNothing) {
    // 10 is the first index after the ten cars, so it catches a bound that is off by one.
    for (int car : {-1, 10, INT_MAX}) applycarlook(tables, car, std::vector<int32_t>{1, 1, 1, 1});
    for (int car = 0; car < kCarCount; ++car)
        for (auto& m : body(car).materials) EXPECT_EQ(nameOf(m), "made");
}

TEST(LookCatalogue, ItemsKindsValuesAndPrices) {
    struct Case {
        int item;
        LookKind kind;
        int32_t value;
        const char* flag;
        int32_t price;
    };
    // Rows sit on both sides of each change of kind or price. The value counts from 0 within its
    // kind: item 13 is the fifth tyre, 13 - 9 = 4, though its flag is tire5. Style flags count
    // from 0, so item 33 has value 5 and flag style5.
    const Case cases[] = {
        {0, LookKind::Colour, 0, "whitecolor", 0},    {1, LookKind::Colour, 1, "blackcolor", 5000},
        {5, LookKind::Colour, 5, "bluecolor", 5000},  {6, LookKind::Colour, 6, "purblecolor", 10000},
        {8, LookKind::Colour, 8, "graycolor", 10000}, {9, LookKind::Tyres, 0, "tire1", 0},
        {10, LookKind::Tyres, 1, "tire2", 10000},     {13, LookKind::Tyres, 4, "tire5", 10000},
        {21, LookKind::Tyres, 12, "tire13", 10000},   {22, LookKind::Tyres, 13, "tire14", 15000},
        {27, LookKind::Tyres, 18, "tire19", 15000},   {28, LookKind::Style, 0, "style0", 0},
        {33, LookKind::Style, 5, "style5", 15000},    {34, LookKind::Style, 6, "style6", 20000},
        {38, LookKind::Style, 10, "style10", 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        const LookItem& it = lookItem(c.item);
        EXPECT_EQ(it.kind, c.kind);
        EXPECT_EQ(it.value, c.value);
        // Both sides are C strings here; EXPECT_EQ would compare their addresses. The loops below
        // can use it because one side is a std::string.
        EXPECT_STREQ(it.flag, c.flag);
        EXPECT_EQ(it.price, c.price);
    }
    // The tyre whose flag ends in K is item K + 8; the style ending in K is item K + 28.
    for (int k = 2; k <= 19; ++k) EXPECT_EQ(lookItem(k + 8).flag, "tire" + std::to_string(k));
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(lookItem(k + 28).flag, "style" + std::to_string(k));
}

TEST(LookCatalogue, WhatEachCarAccepts) {
    // The scene above is built from these same three functions, so the car numbers are written out
    // here to pin the answers independently.
    for (int car = 0; car < kCarCount; ++car) {
        bool plain = car == 6 || car == 9;
        EXPECT_EQ(carTakesColour(car), !plain) << car;
        EXPECT_EQ(carTakesTyres(car), !plain) << car;
        EXPECT_EQ(carTakesStyle(car), !plain && car != 0 && car != 1) << car;
    }
}

}  // namespace
}  // namespace mivrel
