// The race rules on a small scene: three gates on the ground, a probe body
// carried through them, a car index by its tag; then the countdown, the
// release of the cars and the end of the race.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/cars.h"
#include "driving/CarAIControl.h"
#include "driving/CarUserControl.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/vehicle/route_follower.h"
#include "racing/checpoints.h"
#include "racing/TrackOneRaceManager.h"
#include "test_support.h"

namespace mivrel::testing {
namespace {

// Gates 40 m apart along x; a probe is carried into a gate and out again.
struct GateScene : EngineFixture {
    // These pointers are filled by build() while the constructor opens the scene. They point into
    // objects made by the scene, so they hold as long as that scene stays open.
    TrackOneRaceManager* race = nullptr;
    std::vector<GameObject*> lights;
    Text* lap = nullptr;
    Text* note = nullptr;
    GameObject* reload = nullptr;
    GameObject* leave = nullptr;
    AudioSource* countdown = nullptr;
    Car player, rival;

    // The builder keeps `this`, so the fixture has to stay at one address for as long as the
    // engine can open "gates".
    GateScene() {
        engine->scenes().registerScene("gates", [this](Scene& s) { build(s); });
        engine->scenes().openNow("gates");
    }
    void build(Scene& s) {
        GameObject& ground = s.createObject("ground");
        ground.transform().setPosition({0, -0.5f, 0});
        // A slab 1 m thick centred at y = -0.5, so its top lies at y = 0 and it reaches 200 m from
        // the middle each way.
        ground.addComponent<BoxCollider>().size = {400, 1, 400};
        GameObject& rules = s.createObject("racemanager");
        countdown = &rules.addComponent<AudioSource>();
        auto clip = std::make_shared<AudioClip>();
        // 44100 * 5 = 220500 zero samples: silence, yet a real clip, so the countdown test can see
        // the source playing on frame 1 and stopped at the release.
        clip->samples.assign(size_t(44100 * 5), 0);
        countdown->clip = clip;
        countdown->playOnAwake = true;
        race = &rules.addComponent<TrackOneRaceManager>();
        // The later tests hand these same strings to triggerfillter, and their order gives the
        // indices used by gatePos(), C1, C2 and END.
        const char* names[3] = {"checkpoint1", "checkpoint2", "endpoint"};
        for (int k = 0; k < 3; ++k) {
            GameObject& g = s.createObject(names[k], &rules.transform());
            g.transform().setPosition(gatePos(k));
            auto& box = g.addComponent<BoxCollider>();
            box.isTrigger = true;
            // Centred at y = 2, a gate covers y from -1 to 5, z from -110 to -90 and 1.5 m to
            // either side in x. With 40 m between gates a probe cannot touch two at once.
            box.size = {3, 6, 20};
            g.addComponent<checpoints>();
        }
        for (int k = 0; k < 3; ++k) {
            // The fixture and the race share the same light objects, all off at the start, so
            // lights[k] is also race->lapslight[k].
            lights.push_back(&s.createObject("lapslight" + std::to_string(k)));
            lights.back()->setActive(false);
            race->lapslight.push_back(lights.back());
        }
        lap = &s.createObject("curlapnum").addComponent<Text>();
        note = &s.createObject("notificationtext").addComponent<Text>();
        race->curlapnum = lap;
        race->notificationtext = note;
        reload = &s.createObject("reload");
        leave = &s.createObject("leave");
        // Leave starts hidden and reload shown, so the swap after the race is visible to a test.
        leave->setActive(false);
        race->reloadbutton = reload;
        race->gooutbutton = leave;

        CarDescription p;
        p.name = "playercar";
        p.tag = "0";
        p.player = true;
        // 200 m in z from the gates, which stand at z = -100, so the cars themselves pass no gate
        // and the laps come from the probes or from direct calls.
        p.position = {0, 0, 100};
        player = makeCar(s, p);
        // Both cars start with their controls off. That lets the countdown test tell that the
        // release switched them on.
        player.user->setEnabled(false);
        CarDescription r;
        r.name = "autocar3";
        r.tag = "3";
        r.computer = true;
        r.position = {10, 0, 100};
        rival = makeCar(s, r);
        rival.ai->setEnabled(false);
        rival.follower->setEnabled(false);
    }
    static Vec3 gatePos(int k) { return {-40.0f + 40.0f * float(k), 2, -100}; }

    // A floating ball with the tag, carried into gate `k` and out again.
    void through(const std::string& tag, int k) {
        // For gate 1 the probe starts at (0, 2, -40), is set to (0, 2, -100) and is then
        // destroyed. The two steps outside come first so that physics knows the body before it
        // enters the trigger.
        GameObject& probe = engine->scene().createObject("probe");
        probe.setTag(tag);
        probe.transform().setPosition(gatePos(k) + Vec3{0, 0, 60});
        auto& rb = probe.addComponent<Rigidbody>();
        // Without this the ball would fall while the steps run instead of staying at gate height.
        rb.useGravity = false;
        probe.addComponent<SphereCollider>().radius = 0.8f;
        frames(2, Time::kFixedDeltaTime);
        probe.transform().setPosition(gatePos(k));
        frames(2, Time::kFixedDeltaTime);
        // The probe leaves by being destroyed. The extra frame gives the world a step without it
        // before the next probe comes, which matters when the same gate is passed twice in a row.
        engine->scene().destroy(probe);
        frames(1, Time::kFixedDeltaTime);
    }
    int lapsOf(int car) const { return race->laps[size_t(car)]; }
    bool lightOn(int k) const { return lights[size_t(k)]->activeSelf(); }
    // The fallback of -1 keeps "never written" apart from 0 for a loss and 1 for a win.
    int status() { return engine->settings().getInt("lastracestatus", -1); }
};

constexpr int C1 = 0, C2 = 1, END = 2;

TEST(RaceRules, LapsCountOnlyGatesPassedInTheirOrder) {
    struct Case {
        const char* what;
        std::vector<int> gates;
        int laps;
    };
    // A gate counts when the one before it has been counted in the same lap. In {C2, C1, END} the
    // early C2 is dropped, C1 counts, and END finds no second gate, so there is no lap.
    const Case cases[] = {
        {"one lap in order", {C1, C2, END}, 1},
        {"finish line with no gate before it", {END}, 0},
        {"second gate before the first", {C2, C1, END}, 0},
        {"first gate twice counts once", {C1, C1, C2, END}, 1},
        {"finish twice in a row counts one lap", {C1, C2, END, END}, 1},
        {"second gate twice, then the lap", {C1, C2, C2, END}, 1},
        {"skipping the first gate on lap two", {C1, C2, END, C2, END}, 1},
        {"two laps", {C1, C2, END, C1, C2, END}, 2},
    };
    for (const Case& c : cases) {
        // A new scene for every case, so the counters start from zero.
        GateScene f;
        // No car in the scene has the tag "5"; the tag on the probe is enough to be counted as car
        // 5.
        for (int g : c.gates) f.through("5", g);
        EXPECT_EQ(f.lapsOf(5), c.laps) << c.what;
        EXPECT_EQ(f.race->endpoint[5], c.laps) << c.what;
        // Tags that are not understood fall to car 0, so a zero here shows that "5" was really
        // read as 5.
        EXPECT_EQ(f.lapsOf(0), 0) << c.what;
    }
}

TEST(RaceRules, TagsOutsideTheRaceCountAsThePlayer) {
    // "8" and "12" are numbers beyond the last car, 7, and the others are no numbers at all; both
    // kinds land on car 0.
    for (const char* tag : {"0", "8", "Untagged", "12", ""}) {
        GateScene f;
        for (int g : {C1, C2, END}) f.through(tag, g);
        EXPECT_EQ(f.lapsOf(0), 1) << "tag '" << tag << "'";
    }
    // The highest tag that still has counters of its own.
    GateScene f;
    for (int g : {C1, C2, END}) f.through("7", g);
    EXPECT_EQ(f.lapsOf(7), 1);
    EXPECT_EQ(f.lapsOf(0), 0);
}

TEST(RaceRules, PlayersLapLightsAndLapNumber) {
    {
        GateScene f;
        f.frames(1, Time::kFixedDeltaTime);
        EXPECT_EQ(f.lap->text, "1");
        // Over the line at the start, before any lap: the first light.
        f.through("0", END);
        EXPECT_TRUE(f.lightOn(0));
        EXPECT_FALSE(f.lightOn(1));
        EXPECT_EQ(f.lap->text, "1");
        // The number shown is the laps done plus one, up to 3: after one lap it reads "2" and the
        // second light is on.
        for (int g : {C1, C2, END}) f.through("0", g);
        EXPECT_TRUE(f.lightOn(1));
        EXPECT_FALSE(f.lightOn(2));
        EXPECT_EQ(f.lap->text, "2");
        for (int g : {C1, C2, END}) f.through("0", g);
        EXPECT_TRUE(f.lightOn(2));
        EXPECT_EQ(f.lap->text, "3");
        for (int g : {C1, C2, END}) f.through("0", g);
        EXPECT_EQ(f.lapsOf(0), 3);
        EXPECT_EQ(f.lap->text, "3");  // stays at the last lap
    }
    // A computer car's lap lights nothing of the player's.
    GateScene g;
    for (int k : {C1, C2, END}) g.through("2", k);
    EXPECT_FALSE(g.lightOn(1));
    EXPECT_EQ(g.lap->text, "1");
}

TEST(RaceRules, CountdownShowsEachDigitForASecondThenReleasesTheField) {
    GateScene f;
    std::vector<std::string> shown;
    int releasedAt = -1;
    // 300 frames are 6 s, so a countdown that never ends leaves releasedAt at -1 and fails below
    // instead of looping forever.
    for (int frame = 1; frame <= 300 && releasedAt < 0; ++frame) {
        f.frames(1, 0.02f);
        // A text is stored when it differs from the last one stored, so fifty frames of "4" leave
        // a single entry.
        if (shown.empty() || shown.back() != f.note->text) shown.push_back(f.note->text);
        if (f.race->racestartedNow()) releasedAt = frame;
        if (frame == 1) {
            EXPECT_TRUE(f.countdown->isPlaying());
            EXPECT_EQ(f.status(), 0);
        }
        if (frame == 200) {
            EXPECT_FALSE(f.rival.ai->enabled()) << "released before the countdown ended";
        }
    }
    // The digits begin at 4 because after the first frame 4.98 s are left, of which 4 are whole
    // seconds; the last second reads "0".
    EXPECT_EQ(shown, (std::vector<std::string>{"4", "3", "2", "1", "0"}));
    // Below 0 on frame 251 (5 s of 0.02 s frames is 250, the count lands on a
    // rounding hair above or below zero); released on the frame after.
    EXPECT_GE(releasedAt, 251);
    EXPECT_LE(releasedAt, 252);
    EXPECT_FALSE(f.countdown->isPlaying());
    EXPECT_FALSE(f.note->gameObject().activeSelf());
    EXPECT_TRUE(f.rival.ai->enabled());
    EXPECT_TRUE(f.rival.follower->enabled());
    EXPECT_TRUE(f.player.user->enabled());
}

TEST(RaceRules, AComputerCarFinishingFirstWinsAndStops) {
    GateScene f;
    // 260 frames are 5.2 s, past the release on frame 251 or 252.
    f.frames(260, 0.02f);
    // Without a car that is driving, the later check that it has stopped would prove nothing.
    ASSERT_TRUE(f.rival.ai->m_Driving);
    // Both cars get two full laps through direct calls, with no probes, so the third lap of car 3
    // decides the race.
    for (int lap = 0; lap < 2; ++lap)
        for (int k : {0, 3})
            for (const char* name : {"checkpoint1", "checkpoint2", "endpoint"}) f.race->triggerfillter(k, name);
    for (const char* name : {"checkpoint1", "checkpoint2", "endpoint"}) f.race->triggerfillter(3, name);
    EXPECT_EQ(f.note->text, "you lost");
    EXPECT_TRUE(f.note->gameObject().activeSelf());
    EXPECT_EQ(f.status(), 0);
    EXPECT_FALSE(f.rival.ai->m_Driving);
    EXPECT_EQ(f.race->winner(), 3);
    // The player's third lap afterwards changes nothing.
    for (const char* name : {"checkpoint1", "checkpoint2", "endpoint"}) f.race->triggerfillter(0, name);
    // Laps are still counted after the end, but the text and the stored status keep the first
    // outcome.
    EXPECT_EQ(f.lapsOf(0), 3);
    EXPECT_EQ(f.note->text, "you lost");
    EXPECT_EQ(f.status(), 0);
    // The outcome shows for 5 s; the reload button gives way to leave.
    f.frames(1, 0.02f);
    EXPECT_FALSE(f.reload->activeSelf());
    EXPECT_TRUE(f.leave->activeSelf());
    // 241 frames since the finish are 4.82 s, still inside the 5 s; the 20 after them make 5.22 s.
    f.frames(240, 0.02f);
    EXPECT_TRUE(f.note->gameObject().activeSelf());
    f.frames(20, 0.02f);
    EXPECT_FALSE(f.note->gameObject().activeSelf());
}

TEST(RaceRules, ThePlayerFinishingFirstWinsAndNoCarIsStopped) {
    GateScene f;
    f.frames(260, 0.02f);
    for (int lap = 0; lap < 3; ++lap)
        for (const char* name : {"checkpoint1", "checkpoint2", "endpoint"}) f.race->triggerfillter(0, name);
    EXPECT_EQ(f.note->text, "you won");
    EXPECT_EQ(f.status(), 1);
    // The rival keeps driving when the player wins, unlike in the test above, where the winning
    // computer car is stopped.
    EXPECT_TRUE(f.rival.ai->m_Driving);
    EXPECT_EQ(f.race->winner(), 0);
    // Names and car numbers the rules do not know are ignored.
    f.race->triggerfillter(9, "checkpoint1");
    // Car numbers 9 and -1 lie outside the counters, so these calls must return without touching
    // them; "gate" comes with a valid car but an unknown name.
    f.race->triggerfillter(-1, "endpoint");
    f.race->triggerfillter(2, "gate");
    EXPECT_EQ(f.race->checkpoint1[2], 0);
}

}  // namespace
}  // namespace mivrel::testing
