// The driving-scene set-up on small scenes made by hand: ten inactive car
// models with bodies and wheels, six opponents, four starting points.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"
#include "racing/gamemanager.h"
#include "test_support.h"

namespace mivrel {
namespace {

// The name is all that tells these one-pixel images apart, so the tests check which texture ended
// up on a material by comparing names.
Texture tex(const std::string& name) { return std::make_shared<Image>(1, 1, name); }

// Entry i is named prefix plus i, so an expected name gives the index directly: "tyre12" is entry
// 12 of the table made with the prefix "tyre".
std::vector<Texture> texTable(const std::string& prefix, int n) {
    std::vector<Texture> out;
    for (int i = 0; i < n; ++i) out.push_back(tex(prefix + std::to_string(i)));
    return out;
}

// A renderer with `n` materials, each holding a texture of the model itself.
MeshRenderer& modelRenderer(GameObject& g, int n) {
    auto& r = g.addComponent<MeshRenderer>();
    for (int i = 0; i < n; ++i) {
        Material m;
        // The name comes from the object the renderer sits on, not from the car above it. Each
        // body is called "body", so an untouched one shows "body.model0" whichever car it belongs
        // to.
        m.mainTexture = tex(g.name() + ".model" + std::to_string(i));
        r.materials.push_back(m);
    }
    return r;
}

// No car stands here when the scene is built (they wait at x 0 to 45 with z 0), so a car found at
// this point was moved by the set-up.
const Vec3 kPlayerPos{12, 0.5f, -40};
// Four different points, so an opponent put on the wrong one fails the position check.
const std::vector<Vec3> kGrid{{1, 0, 100}, {2, 0, 100}, {3, 0, 110}, {4, 0, 110}};
const Vec3 kEnemyScenePos{-50, 0, -50};

// Half a second of silence: long enough to be seen playing.
AudioClipPtr testClip() {
    auto c = std::make_shared<AudioClip>();
    c->name = "test";
    c->samples.assign(22050, 0);
    return c;
}

// The constructor registers the scenes and opens "boot", which makes the progress record. A test
// then writes settings and record, and calls open(), whose scene builder refills gm, cars and
// enemies. Those pointers belong to the scene just built, so they must not be followed once
// another scene has replaced it.
struct SetupTest : testing::EngineTest {
    AudioClipPtr clip_ = testClip();
    gamemanager* gm = nullptr;
    std::vector<GameObject*> cars, enemies;
    // Copied into gm each time a driving scene is built. It is also the entry of raceprogress that
    // the opponent tests fill, so changing it means moving their progress values too.
    int raceindex = 2;

    SetupTest() {
        SceneManager& sm = engine->scenes();
        // The record made here stays reachable through alldata::Instance after later scenes
        // replace this one, which is why tests can write it both before and between calls of
        // open().
        sm.registerScene("boot", [](Scene& s) { s.createObject("alldata").addComponent<alldata>(); });
        // One builder serves all six names. Apart from the opponents, which only the track scenes
        // get, the scene name is the only difference the set-up can react to.
        for (const char* name : {"freeride1", "track1", "track3", "stunttest", "truckstest", "parkingtest"})
            sm.registerScene(name, [this](Scene& s) { buildDrivingScene(s); });
        // Destinations of the two buttons. They need only exist, and they hold no gamemanager,
        // which the test for a gone scene relies on.
        for (const char* name : {"mainmenu", "transitscene", "loading"})
            sm.registerScene(name, [](Scene& s) { s.createObject("plain"); });
        sm.openNow("boot");
        // The record writes its first file a second after it is made; let
        // that happen now so it cannot be taken for a save of the set-up.
        frames(70);
        // ButtonTest takes the mere existence of this file as proof of a save, so it has to be
        // gone before the test body starts.
        std::filesystem::remove(saveandload::path());
    }

    // Runs again on every opening, a reload included. The lists are emptied first because their
    // old entries point into the previous scene.
    void buildDrivingScene(Scene& s) {
        cars.clear();
        enemies.clear();
        GameObject& sound = s.createObject("sound");
        sound.setTag("sound");
        // The order of the five sources matters: click() takes the one at index 1.
        for (int i = 0; i < 5; ++i) sound.addComponent<AudioSource>().clip = clip_;

        GameObject& root = s.createObject("gamemanager");
        gm = &root.addComponent<gamemanager>();
        // These fields and the lists below can be filled after the component is added because
        // start runs only with the frame that open() adds.
        gm->raceindex = raceindex;
        gm->playerpos = kPlayerPos;
        gm->trackspos = kGrid;
        // Indexed by car number. Cars 6 and 9 have no colour table, so their entries are null and
        // the fill further down skips them.
        std::vector<Texture>* colours[10] = {&gm->car0colors, &gm->car1colors, &gm->car2colors, &gm->car3colors,
                                             &gm->car4colors, &gm->car5colors, nullptr,         &gm->car7colors,
                                             &gm->car8colors, nullptr};
        for (int i = 0; i < 10; ++i) {
            GameObject& car = s.createObject("car" + std::to_string(i));
            car.transform().setPosition({float(i) * 5, 0, 0});
            // Everything begins switched off, so a car that is active after open() was switched on
            // by the set-up.
            car.setActive(false);
            GameObject& body = s.createObject("body", &car.transform());
            // Two materials are needed: the stored colour goes to the first and the style to the
            // second.
            modelRenderer(body, 2);
            gm->allcarsbody.push_back(&body);
            // Four parallel lists, one per wheel position. Entry i of each must be a wheel of car
            // i, so exactly one wheel per car is pushed to each list, in car order.
            std::vector<GameObject*>* wheels[4] = {&gm->alltires1, &gm->alltires2, &gm->alltires3, &gm->alltires4};
            for (int w = 0; w < 4; ++w) {
                GameObject& wheel = s.createObject("wheel" + std::to_string(w), &car.transform());
                modelRenderer(wheel, 1);
                wheels[w]->push_back(&wheel);
            }
            if (colours[i]) *colours[i] = texTable("car" + std::to_string(i) + "colour", 9);
            gm->allplayercars.push_back(&car);
            cars.push_back(&car);
        }
        gm->cartires = texTable("tyre", 19);
        gm->carstyles = texTable("style", 11);
        // A prefix test: "track1" and "track3" match, "truckstest" does not. In the other scenes
        // allenemys stays empty.
        if (s.name().rfind("track", 0) == 0) {
            for (int i = 0; i < 6; ++i) {
                GameObject& e = s.createObject("enemy" + std::to_string(i));
                // All six share one position but each has its own heading, 0 to 150 degrees in
                // steps of 30, so a set-up that also changed the rotation would be noticed.
                e.transform().setPositionAndRotation(kEnemyScenePos, Quat::euler(0, 30.0f * i, 0));
                e.setActive(false);
                gm->allenemys.push_back(&e);
                enemies.push_back(&e);
            }
        }
    }

    SettingsStore& settings() { return engine->settings(); }
    alldata& record() { return *alldata::Instance; }

    // Settings and record values that the set-up should see must be written before this call,
    // since the set-up has already run when it returns.
    void open(const std::string& scene) {
        engine->scenes().openNow(scene);
        frames(1);  // start runs before the first frame's updates
    }

    // Car numbers in ascending order, so a result of {3} proves both that car 3 is on and that the
    // other nine are off.
    std::vector<int> activeCars() const {
        std::vector<int> out;
        for (size_t i = 0; i < cars.size(); ++i)
            if (cars[i]->activeSelf()) out.push_back(int(i));
        return out;
    }

    const std::string& activeScene() { return engine->scenes().activeSceneName(); }
    bool saveFileExists() { return std::filesystem::exists(saveandload::path()); }
    // Works only while a driving scene is open, because the plain scenes have no object with this
    // tag.
    AudioSource& click() { return *engine->findWithTag("sound")->getComponents<AudioSource>().at(1); }
};

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// --- opponents on a race track ---------------------------------------------

struct GridCase {
    // Also turned into the name of the test case, so it must differ between rows.
    const char* what;
    int racetype;
    int progress;
    // The position in the list is the starting point: with {5, 4, 3, 2}, opponent 5 stands on
    // kGrid[0] and opponent 2 on kGrid[3].
    std::vector<int> opponents;      // active afterwards, in starting-point order
    std::optional<int> chalangenum;  // nothing: the key keeps its old value
};

class GridTest : public SetupTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, PlacesTheOpponentsOfTheChallenge) {
    const GridCase& c = GetParam();
    settings().setInt("racetype", c.racetype);
    settings().setInt("chalangenum", 77);  // a stale value from an earlier race
    // Only entry 2, the scene's raceindex, carries the progress. Reading another track's entry
    // would give 0 and fail the rows whose result differs from that of progress 0.
    record().raceprogress = {0, 0, c.progress, 0};
    open("track3");

    EXPECT_EQ(gm->singlerace, c.racetype == 0);
    EXPECT_EQ(settings().getInt("lastracetrack", -1), raceindex);
    // The fallback -99 appears in no row, so a missing key cannot pass for the expected -1.
    EXPECT_EQ(settings().getInt("chalangenum", -99), c.chalangenum.value_or(77));
    for (size_t e = 0; e < enemies.size(); ++e) {
        auto slot = std::find(c.opponents.begin(), c.opponents.end(), int(e));
        if (slot == c.opponents.end()) {
            EXPECT_FALSE(enemies[e]->activeSelf()) << "opponent " << e;
            continue;
        }
        EXPECT_TRUE(enemies[e]->activeSelf()) << "opponent " << e;
        // The offset in the list picks the point. For {1, 0}, opponent 0 is found at offset 1 and
        // must stand at (2, 0, 100).
        expectNear(enemies[e]->transform().position(), kGrid[slot - c.opponents.begin()]);
        // Opponents keep the rotation they have in the scene.
        EXPECT_NEAR(enemies[e]->transform().eulerAngles().y, 30.0f * e, 1e-3f);
    }
}

// A new challenge brings the one opponent numbered like the progress, and none from 6 upwards. The
// last challenge is progress - 1 and brings that opponent and those below it, four at most:
// progress 6 gives 5, 4, 3, 2, progress 2 gives 1, 0. Its number is written even where no opponent
// matches, so progress 0 stores -1 and progress 40 stores 39.
INSTANTIATE_TEST_SUITE_P(Challenges, GridTest,
                         ::testing::Values(GridCase{"new challenge at progress 2", 0, 2, {2}, 2},
                                           GridCase{"new challenge at progress 0", 0, 0, {0}, 0},
                                           GridCase{"new challenge with every challenge won", 0, 6, {}, std::nullopt},
                                           GridCase{"last challenge at progress 6", 1, 6, {5, 4, 3, 2}, 5},
                                           GridCase{"last challenge at progress 2", 1, 2, {1, 0}, 1},
                                           GridCase{"last challenge before any win", 1, 0, {}, -1},
                                           GridCase{"damaged progress beyond the track", 1, 40, {}, 39},
                                           GridCase{"damaged negative progress", 0, -3, {}, std::nullopt}),
                         [](const auto& info) {
                             // gtest does not accept spaces in a case name, so whatever is not a
                             // letter or digit becomes an underscore.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// --- the player's car ------------------------------------------------------

TEST_F(SetupTest, TheActiveCarAloneIsBroughtInAtTheStartPointOfATrack) {
    record().activecar = 3;
    settings().setFloat("posx", 55);  // the city's return point means nothing on a track
    open("track1");
    EXPECT_EQ(activeCars(), std::vector<int>{3});
    EXPECT_EQ(gm->theplayer, cars[3]);
    expectNear(cars[3]->transform().position(), kPlayerPos);
    EXPECT_EQ(gamemanager::instace, gm);
}

TEST_F(SetupTest, ADamagedActiveCarNumberFallsBackToCarZero) {
    // The values are the first number past the ten cars, one below zero, and one far out of range.
    for (int stored : {10, -1, 1 << 30}) {
        record().activecar = stored;
        open("freeride1");
        EXPECT_EQ(activeCars(), std::vector<int>{0}) << stored;
        EXPECT_EQ(gm->theplayer, cars[0]);
        // Car 0's own look, not another car's.
        EXPECT_EQ(gm->allcarsbody[0]->getComponent<MeshRenderer>()->materials[0].mainTexture->name, "car0colour1");
    }
}

TEST_F(SetupTest, TheCityPutsTheCarAtTheReturnPoint) {
    // Car 6 is one of those without a colour table, so this scene also shows that such a car goes
    // through the set-up unpainted.
    record().activecar = 6;
    settings().setFloat("posx", 140.5f);
    settings().setFloat("posy", 0.25f);
    settings().setFloat("posz", -72);
    open("freeride1");
    EXPECT_EQ(activeCars(), std::vector<int>{6});
    expectNear(cars[6]->transform().position(), {140.5f, 0.25f, -72});
    // Car 6 keeps the look it is modelled with.
    auto* body = gm->allcarsbody[6]->getComponent<MeshRenderer>();
    EXPECT_EQ(body->materials[0].mainTexture->name, "body.model0");
    EXPECT_EQ(body->materials[1].mainTexture->name, "body.model1");
    const std::vector<GameObject*>* wheels[4] = {&gm->alltires1, &gm->alltires2, &gm->alltires3, &gm->alltires4};
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ((*wheels[w])[6]->getComponent<MeshRenderer>()->materials[0].mainTexture->name,
                  "wheel" + std::to_string(w) + ".model0");
}

TEST_F(SetupTest, AReturnPointWhoseXIsExactlyZeroIsIgnored) {
    // An x of zero counts as no return point at all, so the 9s stored for y and z must not reach
    // the car either.
    settings().setFloat("posx", 0);
    settings().setFloat("posy", 9);
    settings().setFloat("posz", 9);
    open("freeride1");
    expectNear(cars[0]->transform().position(), kPlayerPos);
}

TEST_F(SetupTest, TheReturnPointIsOnlyForTheCity) {
    // Nonzero, so the city would use it. These three scenes have to put the car on playerpos
    // regardless.
    settings().setFloat("posx", 30);
    for (const char* scene : {"parkingtest", "stunttest", "truckstest"}) {
        open(scene);
        expectNear(cars[0]->transform().position(), kPlayerPos);
    }
}

TEST_F(SetupTest, TheStoredLookGoesOnTheActiveCar) {
    record().activecar = 4;
    // The checks below tie the second number to the colour (7), the third to the tyre (12) and the
    // fourth to the style (3). All three differ, so swapped fields would show.
    record().car4 = {1, 7, 12, 3};
    open("freeride1");
    auto* body = gm->allcarsbody[4]->getComponent<MeshRenderer>();
    EXPECT_EQ(body->materials[0].mainTexture->name, "car4colour7");
    EXPECT_EQ(body->materials[1].mainTexture->name, "style3");
    EXPECT_EQ(gm->alltires4[4]->getComponent<MeshRenderer>()->materials[0].mainTexture->name, "tyre12");
    // No other model changes.
    EXPECT_EQ(gm->allcarsbody[3]->getComponent<MeshRenderer>()->materials[0].mainTexture->name, "body.model0");
}

TEST_F(SetupTest, NoOpponentsOffTheTracksAndTheTrackIndexIsWrittenEverywhere) {
    // On a track a progress of 3 would bring in an opponent and overwrite chalangenum. Here the 77
    // has to survive.
    record().raceprogress = {3, 3, 3, 3};
    settings().setInt("chalangenum", 77);
    for (const char* scene : {"freeride1", "parkingtest", "truckstest", "stunttest"}) {
        // Put back before each scene, so that every one of them must write the index itself and
        // cannot pass on the value left by the scene before.
        settings().setInt("lastracetrack", -5);
        open(scene);
        EXPECT_EQ(settings().getInt("lastracetrack", 0), raceindex) << scene;
        EXPECT_EQ(settings().getInt("chalangenum", 0), 77) << scene;
    }
}

TEST_F(SetupTest, TheScriptOfAGoneSceneIsNotReachable) {
    open("freeride1");
    EXPECT_EQ(gamemanager::instace, gm);
    open("mainmenu");
    // Only the static pointer is looked at here; gm still holds the address of the component that
    // went away with its scene.
    EXPECT_EQ(gamemanager::instace, nullptr);
}

// --- reload and leave ------------------------------------------------------

struct ButtonCase {
    const char* scene;
    bool reload;       // reloadscene, else goout
    const char* next;  // the scene open afterwards
    // Whether a save file exists right after the press. Only the freeride1 rows expect one.
    bool saves;
    const char* loadingscene;  // written under "loadingscene", or null
};
// Named in failure messages by its fields (gtest would otherwise print the
// struct's bytes, padding included).
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.scene << (c.reload ? " reload" : " goout"); }

class ButtonTest : public SetupTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonTest, LeavesAsTheSceneKindSays) {
    const ButtonCase& c = GetParam();
    // A marker that shows whether the button wrote the key: rows with a null loadingscene expect
    // to find it unchanged.
    settings().setString("loadingscene", "untouched");
    record().allscore = 4321;
    open(c.scene);
    if (c.reload) gm->reloadscene();
    else gm->goout();
    // The sound and the save are checked before the next frame, while the old scene and its audio
    // sources are still there. The scene change itself only shows after frames(1).
    EXPECT_TRUE(click().isPlaying());
    EXPECT_EQ(saveFileExists(), c.saves);
    if (c.saves) {
        auto saved = saveandload::load();
        // Stops the test when the file could not be read, since the next line follows the result.
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->allscore, 4321);
    }
    frames(1);
    EXPECT_EQ(activeScene(), c.next);
    EXPECT_EQ(settings().getString("loadingscene", ""), c.loadingscene ? c.loadingscene : "untouched");
}

// In the city both buttons save and go to the main menu. Elsewhere reload opens the same scene
// again; goout leads from a track to "transitscene", and from the parking, trucks and stunt scenes
// to "loading", with "freeride1" stored as the scene to load.
INSTANTIATE_TEST_SUITE_P(Scenes, ButtonTest,
                         ::testing::Values(ButtonCase{"freeride1", true, "mainmenu", true, nullptr},
                                           ButtonCase{"freeride1", false, "mainmenu", true, nullptr},
                                           ButtonCase{"track1", true, "track1", false, nullptr},
                                           ButtonCase{"track1", false, "transitscene", false, nullptr},
                                           ButtonCase{"parkingtest", true, "parkingtest", false, nullptr},
                                           ButtonCase{"parkingtest", false, "loading", false, "freeride1"},
                                           ButtonCase{"truckstest", false, "loading", false, "freeride1"},
                                           ButtonCase{"stunttest", true, "stunttest", false, nullptr},
                                           ButtonCase{"stunttest", false, "loading", false, "freeride1"}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + (info.param.reload ? "_reload" : "_goout");
                         });

TEST_F(SetupTest, ReloadingATrackRacesTheSameOpponentsAgain) {
    settings().setInt("racetype", 1);
    // Last challenge at progress 4: opponents 3, 2, 1, 0 in starting order, so opponent 3 gets
    // kGrid[0] and chalangenum becomes 3.
    record().raceprogress = {0, 0, 4, 0};  // the scene's raceindex is 2
    open("track1");
    gm->reloadscene();
    // Once the new scene is up, enemies and gm have been refilled by the builder, so the checks
    // below look at the reloaded scene's objects.
    frames(2);
    ASSERT_EQ(activeScene(), "track1");
    // Collected by opponent number, so the expected list is ascending although the starting order
    // is the reverse.
    std::vector<int> active;
    for (size_t e = 0; e < enemies.size(); ++e)
        if (enemies[e]->activeSelf()) active.push_back(int(e));
    EXPECT_EQ(active, (std::vector<int>{0, 1, 2, 3}));
    expectNear(enemies[3]->transform().position(), kGrid[0]);
    EXPECT_EQ(settings().getInt("chalangenum", -1), 3);
}

}  // namespace
}  // namespace mivrel
