// Whole races on the four tracks with computer cars only: the countdown,
// three laps counted for every car through the gates in their order, the
// end when the first car completes its third lap, every car on the road and
// moving, and the same race twice from fresh worlds alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "platform/ui/text.h"
#include "race_field.h"
#include "racing/racestandings.h"

namespace mivrel::testing {
namespace {

struct Outcome {
    int winner = -1;
    int steps = 0;
    std::vector<int> laps;
    std::vector<Vec3> finalPositions;
    std::vector<float> lapSeconds;  // the winner's laps
};

// Runs a race to its end (or 400 s of game time) with the checks that hold
// throughout; returns what the race came to.
Outcome runRace(RaceField& f) {
    Outcome out;
    const size_t n = f.cars.size();
    std::vector<Vec3> lastMoved(n);
    std::vector<float> stillSince(n, 0);
    for (size_t k = 0; k < n; ++k) lastMoved[k] = f.cars[k].car->transform().position();
    std::vector<int> seenLaps(8, 0);
    std::vector<float> lapStart(8, 5.0f);
    std::vector<std::vector<float>> lapTimes(8);
    const int limit = 400 * 50;
    int step = 0;

    // The countdown: nobody moves, the digits run down.
    for (; step < 240; ++step) {
        f.step();
        EXPECT_FALSE(f.race->racestartedNow());
        for (size_t k = 0; k < n; ++k)
            EXPECT_LT(distance(f.cars[k].car->transform().position(), lastMoved[k]), 0.5f)
                << f.cars[k].car->name() << " moved in the countdown";
    }
    EXPECT_EQ(f.race->notificationtext->text, "0");

    while (f.race->winner() < 0 && step < limit) {
        f.step();
        ++step;
        const float now = float(step) * Time::kFixedDeltaTime;
        for (size_t k = 0; k < n; ++k) {
            const int i = f.cars[k].index;
            // Gates in their order: within a lap a car is past none, one or
            // two of them.
            const int c1 = f.race->checkpoint1[size_t(i)], c2 = f.race->checkpoint2[size_t(i)],
                      e = f.race->endpoint[size_t(i)];
            EXPECT_TRUE(c1 - e == 0 || c1 - e == 1) << f.cars[k].car->name() << " gates " << c1 << c2 << e;
            EXPECT_TRUE(c2 == e || c2 == e + 1) << f.cars[k].car->name();
            EXPECT_EQ(f.race->laps[size_t(i)], e);
            if (f.race->laps[size_t(i)] != seenLaps[size_t(i)]) {
                seenLaps[size_t(i)] = f.race->laps[size_t(i)];
                if (f.race->winner() == i) out.lapSeconds = lapTimes[size_t(i)];
                lapTimes[size_t(i)].push_back(now - lapStart[size_t(i)]);
                if (f.race->winner() == i) out.lapSeconds = lapTimes[size_t(i)];
                lapStart[size_t(i)] = now;
            }
            if (step % 10) continue;
            const Vec3 p = f.cars[k].car->transform().position();
            EXPECT_LT(f.layout.offCentre(p), f.layout.halfClear)
                << f.cars[k].car->name() << " off the track at " << now << " at " << p.x << ", " << p.z;
            if (distance(p, lastMoved[k]) > 2) {
                lastMoved[k] = p;
                stillSince[k] = now;
            }
            // The clock starts when the countdown ends.
            EXPECT_LT(now - std::max(stillSince[k], 5.0f), 10.0f) << f.cars[k].car->name() << " stands still";
        }
        if (::testing::Test::HasFailure()) break;
    }
    out.winner = f.race->winner();
    out.steps = step;
    // The readout agrees with the rules about the player's place.
    f.step();
    if (auto* board = f.engine->scene().findObjectOfType<RaceStandings>()) {
        EXPECT_EQ(board->fieldSize(), int(n));
        if (out.winner == 0) EXPECT_EQ(board->playerPosition(), 1);
        else EXPECT_GE(board->playerPosition(), 2);
        EXPECT_EQ(board->positiontext->text,
                  std::to_string(board->playerPosition()) + "/" + std::to_string(board->fieldSize()));
    } else {
        ADD_FAILURE() << "no race readout";
    }
    for (const auto& c : f.cars) {
        out.laps.push_back(f.race->laps[size_t(c.index)]);
        out.finalPositions.push_back(c.car->transform().position());
    }
    return out;
}

struct TrackRace : ::testing::TestWithParam<int> {};

TEST_P(TrackRace, LastChallengeFieldRacesThreeLapsTheSameTwice) {
    Outcome first, second;
    int carsInRace = 0;
    {
        // All six won: challenges 5, 4, 3 and 2 race the player's car.
        RaceField f(GetParam(), 6, false);
        carsInRace = int(f.cars.size());
        first = runRace(f);
        // The race ends at the first car's third lap, the rest short of it.
        ASSERT_GE(first.winner, 0) << "no car finished";
        for (size_t k = 0; k < f.cars.size(); ++k) {
            if (f.cars[k].index == first.winner) EXPECT_EQ(first.laps[k], 3);
            else EXPECT_LE(first.laps[k], 3);
            if (f.cars[k].index < first.winner) {
                EXPECT_LT(first.laps[k], 3);
            }
        }
        EXPECT_EQ(f.engine->settings().getInt("lastracestatus", -1), first.winner == 0 ? 1 : 0);
        std::printf("track%d: winner car %d after %.1f s; its laps:", GetParam() + 1, first.winner,
                    first.steps * Time::kFixedDeltaTime);
        for (float s : first.lapSeconds) std::printf(" %.1f", s);
        std::printf("\n");
    }
    EXPECT_EQ(carsInRace, 5);
    {
        RaceField f(GetParam(), 6, false);
        second = runRace(f);
    }
    EXPECT_EQ(first.winner, second.winner);
    EXPECT_EQ(first.steps, second.steps);
    EXPECT_EQ(first.laps, second.laps);
    ASSERT_EQ(first.finalPositions.size(), second.finalPositions.size());
    for (size_t k = 0; k < first.finalPositions.size(); ++k)
        EXPECT_EQ(first.finalPositions[k], second.finalPositions[k]) << "car " << k;
}

TEST_P(TrackRace, FirstChallengesRaceToTheEnd) {
    // The first two opponents of the ladder, each alone with the player.
    for (int challenge : {0, 1}) {
        RaceField f(GetParam(), challenge, true);
        EXPECT_EQ(f.cars.size(), 2u);
        const Outcome o = runRace(f);
        EXPECT_GE(o.winner, 0) << "challenge " << challenge;
        std::printf("track%d challenge %d: winner car %d after %.1f s; its laps:", GetParam() + 1, challenge, o.winner,
                    o.steps * Time::kFixedDeltaTime);
        for (float s : o.lapSeconds) std::printf(" %.1f", s);
        std::printf("\n");
        EXPECT_EQ(f.engine->settings().getInt("chalangenum", -1), challenge);
    }
}

INSTANTIATE_TEST_SUITE_P(Tracks, TrackRace, ::testing::Values(0, 1, 2, 3),
                         [](const auto& info) { return "track" + std::to_string(info.param + 1); });

}  // namespace
}  // namespace mivrel::testing
