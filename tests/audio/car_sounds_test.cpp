// The cars' sounds on real scenes: a few voices go to the cars nearest the
// camera, follow their speed and slides, and fall silent with the game's
// sound off or the game paused. The second half plays through SDL2_mixer on
// SDL's file-writing driver and reads what a speaker would have played.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "content/cars.h"
#include "content/scenes/scenes.h"
#include "content/scenes/testcircuit.h"
#include "content/sounds/car_sounds.h"
#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer_components.h"
#include "platform/vehicle/car_controller.h"
#include "test_support.h"

namespace mivrel {
namespace {

struct CircuitSounds : ::testing::Test, testing::EngineFixture {
    CarSounds* sounds = nullptr;
    void SetUp() override {
        AudioListener::setVolume(1);
        engine->scenes().registerScene("circuit", [](Scene& s) { buildTestCircuit(s, {true, 8}); });
        engine->scenes().openNow("circuit");
        sounds = engine->scene().findModule<CarSounds>();
        ASSERT_NE(sounds, nullptr);
        frames(10);  // the camera has found the player's car by now
    }
    void TearDown() override {
        AudioListener::setVolume(1);
        gameTime().timeScale = 1;
    }
    int playing() const {
        int n = 0;
        for (const auto& v : sounds->voices()) n += v.engine->isPlaying();
        return n;
    }
    Vec3 ear() { return engine->findWithTag("MainCamera")->transform().position(); }
};

TEST_F(CircuitSounds, EveryCarIsKnownAndTheNearestAreHeard) {
    ASSERT_EQ(sounds->cars().size(), 9u);
    EXPECT_EQ(playing(), CarSounds::kVoices);
    // The voiced cars are the nearest of the nine.
    std::vector<float> d;
    for (CarAudio* c : sounds->cars()) d.push_back((c->transform().position() - ear()).length());
    std::sort(d.begin(), d.end());
    for (const auto& v : sounds->voices()) {
        ASSERT_NE(v.car, nullptr);
        EXPECT_LE((v.car->transform().position() - ear()).length(), d[CarSounds::kVoices - 1] + 1e-3f);
    }
}

TEST_F(CircuitSounds, AVoiceStaysWithItsCarAndItsPitchFollowsTheSpeed) {
    const CarSounds::Voice* mine = nullptr;
    for (const auto& v : sounds->voices())
        if (v.car && v.car->gameObject().tag() == "0") mine = &v;
    ASSERT_NE(mine, nullptr);
    const float idle = mine->engine->pitch;
    const int played = mine->engine->playCount;
    mine->car->gameObject().getComponent<Rigidbody>()->setVelocity({0, 0, 25});
    frames(1);
    EXPECT_EQ(mine->car->gameObject().tag(), "0");
    EXPECT_GT(mine->engine->pitch, idle + 0.3f);
    EXPECT_EQ(mine->engine->playCount, played);  // the hum goes on, it does not restart
}

TEST_F(CircuitSounds, SilentWithTheGameSoundOffOrWhilePaused) {
    struct Case {
        const char* what;
        float volume, timeScale;
    } cases[] = {{"game sound off", 0, 1}, {"paused", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AudioListener::setVolume(c.volume);
        gameTime().timeScale = c.timeScale;
        frames(1);
        EXPECT_EQ(playing(), 0);
        AudioListener::setVolume(1);
        gameTime().timeScale = 1;
        frames(1);
        EXPECT_EQ(playing(), CarSounds::kVoices);
    }
}

TEST_F(CircuitSounds, FarCarsAreNotHeardAndGainFallsWithDistance) {
    EXPECT_FLOAT_EQ(CarSounds::distanceGain(1), 1);
    EXPECT_GT(CarSounds::distanceGain(10), CarSounds::distanceGain(40));
    EXPECT_EQ(CarSounds::distanceGain(CarSounds::kHearingDistance), 0);
    // Every car but one driven far off: one voice left.
    CarAudio* kept = sounds->cars()[0];
    for (CarAudio* c : sounds->cars())
        if (c != kept) c->transform().setPosition(c->transform().position() + Vec3{0, 0, 2000});
    frames(1);
    EXPECT_EQ(playing(), 1);
}

TEST_F(CircuitSounds, TheHornSoundsWhileHeld) {
    playerHorn(engine->scene(), true);
    frames(1);
    EXPECT_TRUE(sounds->hornSource().isPlaying());
    playerHorn(engine->scene(), false);
    frames(1);
    EXPECT_FALSE(sounds->hornSource().isPlaying());
}

// ------------------------------------------------------ on the real mixer

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

struct MixerSounds : ::testing::Test, testing::EngineFixture {
    testing::TempDir dir;
    std::string file = (dir.path() / "out.raw").string();
    Car car;
    Transform* camera = nullptr;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        AudioListener::setVolume(1);
        AudioSystem::init(true);
        if (!AudioSystem::hasDevice()) GTEST_SKIP() << "SDL has no file-writing audio driver here";
        engine->scenes().registerScene("lot", [this](Scene& s) {
            GameObject& cam = s.createObject("Main Camera");
            cam.setTag("MainCamera");
            cam.addComponent<Camera>().isMain = true;
            camera = &cam.transform();
            GameObject& ground = s.createObject("ground");
            ground.transform().setPosition({0, -0.5f, 0});
            ground.addComponent<BoxCollider>().size = {5000, 1, 5000};
            car = makeCar(s, CarDescription{});
        });
        engine->scenes().openNow("lot");
    }
    void TearDown() override {
        AudioSystem::shutdown();
        SDL_Quit();
        unsetenv("SDL_AUDIODRIVER");
    }
    // Plays real time while frames run (the mixer runs on its own clock),
    // the car rolling at `speed` with the camera beside it, 5 m to its left.
    void play(double seconds, float speed) {
        const int n = int(seconds * 60);
        for (int i = 0; i < n; ++i) {
            car.body->setVelocity({0, car.body->velocity().y, speed});
            camera->setPosition(car.root->transform().position() + Vec3{-5, 1, 0});
            frames(1);
            sleepSeconds(1.0 / 60);
        }
    }
    std::vector<int16_t> written() {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }
};

// The period, in frames, of one channel from frame `from` on: the shortest
// lag at which the sound nearly repeats itself (the hum is periodic, with
// grit in it that zero crossings would miscount).
int periodOf(const std::vector<int16_t>& s, size_t from, int channel) {
    const size_t window = 6000;
    auto r = [&](size_t lag) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = from; i < from + window; ++i) {
            const double x = s[2 * i + channel], y = s[2 * (i + lag) + channel];
            xy += x * y, xx += x * x, yy += y * y;
        }
        return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    std::vector<double> c(1700, 0);
    for (size_t lag = 100; lag < c.size(); ++lag) c[lag] = r(lag);
    const double best = *std::max_element(c.begin(), c.end());
    for (size_t lag = 101; lag + 1 < c.size(); ++lag)
        if (c[lag] > 0.95 * best && c[lag] >= c[lag - 1] && c[lag] >= c[lag + 1]) return int(lag);
    return 0;
}
double energy(const std::vector<int16_t>& s, size_t from, size_t to, int channel) {
    double e = 0;
    for (size_t i = from; i < to; ++i) e += double(s[2 * i + channel]) * s[2 * i + channel];
    return e;
}

TEST_F(MixerSounds, TheEngineReachesTheSpeakerPitchedBySpeedAndPannedToItsSide) {
    // The camera looks along +z with the car on its right.
    const CarSounds::Voice& voice = engine->scene().findModule<CarSounds>()->voices()[0];
    play(0.8, 0);
    ASSERT_TRUE(voice.engine->isPlaying());
    const float idlePitch = voice.engine->pitch;
    play(0.8, 30);  // 67 mph
    const float fastPitch = voice.engine->pitch;
    ASSERT_GT(fastPitch, idlePitch * 1.5f);
    voice.engine->stop();
    AudioSystem::shutdown();

    const std::vector<int16_t> s = written();
    const size_t frames = s.size() / 2;
    size_t start = 0, end = frames;
    while (start < frames && std::abs(s[2 * start + 1]) < 50) ++start;
    while (end > start && std::abs(s[2 * (end - 1) + 1]) < 50) --end;
    ASSERT_GT(end, start + 50000) << "the engine was not heard";
    // Windows well inside the slow and the fast part.
    const double slow = periodOf(s, start + 4000, 1), fast = periodOf(s, end - 12000, 1);
    ASSERT_GT(fast, 0);
    EXPECT_NEAR(slow / fast, fastPitch / idlePitch, 0.1 * fastPitch / idlePitch);
    EXPECT_GT(energy(s, start, end, 1), 4 * energy(s, start, end, 0));  // right louder than left
}

}  // namespace
}  // namespace mivrel
