// The SDL2_mixer backend, on SDL's file-writing audio driver: what the
// mixer writes is what a speaker would have played.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/scene.h"
#include "test_support.h"

namespace mivrel {
namespace {

AudioClipPtr sineClip(double freq, double seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = "sine";
    c->sampleRate = 44100;
    c->samples.resize(size_t(seconds * 44100));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = int16_t(12000 * std::sin(2 * kPi * freq * double(i) / 44100));
    return c;
}

// Rising zero crossings per second of the left channel, over samples [from, to).
double frequencyOf(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if (stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0) ++crossings;
    return crossings * 44100.0 / double(to - from);
}

void sleepSeconds(double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }

struct DeviceTest : testing::EngineTest {
    testing::TempDir dir;
    std::string file = (dir.path() / "out.raw").string();
    AudioSource* src = nullptr;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        AudioSystem::init(true);
        if (!AudioSystem::hasDevice()) GTEST_SKIP() << "SDL has no file-writing audio driver here";
        engine->scenes().registerScene(
            "a", [this](Scene& s) { src = &s.createObject("speaker").addComponent<AudioSource>(); });
        engine->scenes().openNow("a");
    }
    void afterEngine() override {
        AudioSystem::shutdown();
        SDL_Quit();
        unsetenv("SDL_AUDIODRIVER");
    }
    std::vector<int16_t> written() {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<int16_t> out(bytes.size() / 2);
        std::memcpy(out.data(), bytes.data(), out.size() * 2);
        return out;
    }
};

TEST_F(DeviceTest, LoopingSourceFollowsItsPitchWhilePlaying) {
    src->clip = sineClip(441, 0.5);
    src->loop = true;
    src->play();
    sleepSeconds(0.6);
    EXPECT_TRUE(src->isPlaying());
    src->pitch = 2;
    AudioSystem::update();
    sleepSeconds(0.6);
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    AudioSystem::shutdown();

    std::vector<int16_t> s = written();
    const size_t frames = s.size() / 2;
    ASSERT_GT(frames, 44100u);
    // The first 0.6 s at the clip's own pitch, the last 0.6 s at twice it;
    // windows well inside each, counted from the sound's start and end (the
    // mixer thread may have run a little behind the clock).
    size_t start = 0, end = frames;
    while (start < frames && std::abs(s[2 * start]) < 100) ++start;
    while (end > start && std::abs(s[2 * (end - 1)]) < 100) --end;
    ASSERT_GT(end, start + 40000);
    EXPECT_NEAR(frequencyOf(s, start + 2000, start + 16000), 441, 15);
    EXPECT_NEAR(frequencyOf(s, end - 16000, end - 2000), 882, 30);
}

TEST_F(DeviceTest, OneShotClipEndsByItselfAndStopHalts) {
    src->clip = sineClip(300, 0.1);
    src->play();
    EXPECT_TRUE(src->isPlaying());
    sleepSeconds(0.7);
    AudioSystem::update();
    EXPECT_FALSE(src->isPlaying());
    // Slowed down it lasts longer than the clip, and still ends.
    src->pitch = 0.5f;
    src->play();
    sleepSeconds(0.13);  // past the clip's own length, not yet past twice it
    AudioSystem::update();
    EXPECT_TRUE(src->isPlaying());
    sleepSeconds(0.9);
    AudioSystem::update();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(DeviceTest, AClipMadeLaterIsMadeOffTheMainThreadAndThenHeard) {
    AudioClipPtr sine = sineClip(441, 0.5);
    auto later = std::make_shared<AudioClip>();
    later->sampleRate = 44100;
    later->frames = sine->samples.size();
    std::thread::id makerThread;
    later->make = [&] {
        makerThread = std::this_thread::get_id();
        sleepSeconds(0.1);  // long enough to be seen waiting
        return sine->samples;
    };
    src->clip = later;
    src->loop = true;
    src->play();
    EXPECT_TRUE(src->isPlaying());  // waiting for its samples counts as playing
    EXPECT_EQ(src->channel, -1);
    for (int i = 0; i < 100 && src->channel < 0; ++i) {
        sleepSeconds(0.01);
        AudioSystem::update();
    }
    ASSERT_GE(src->channel, 0);
    EXPECT_NE(makerThread, std::this_thread::get_id());
    sleepSeconds(0.5);
    EXPECT_TRUE(src->isPlaying());
    AudioSystem::shutdown();
    const std::vector<int16_t> s = written();
    size_t start = 0;
    while (start < s.size() / 2 && std::abs(s[2 * start]) < 100) ++start;
    ASSERT_GT(s.size() / 2, start + 16000);
    EXPECT_NEAR(frequencyOf(s, start + 2000, start + 16000), 441, 15);
}

TEST_F(DeviceTest, ADeviceOpenedInTheBackgroundTakesOverWhatPlays) {
    AudioSystem::shutdown();  // opened at once by the fixture
    src->clip = sineClip(441, 0.5);
    src->loop = true;
    src->play();  // the null backend, for now
    AudioSystem::initInBackground();
    EXPECT_TRUE(AudioSystem::finishOpening(true));
    EXPECT_TRUE(AudioSystem::hasDevice());
    EXPECT_GE(src->channel, 0);  // the looping source went on on the device
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(DeviceTest, ManySourcesGetChannelsOfTheirOwn) {
    std::vector<AudioSource*> all;
    engine->scenes().registerScene("b", [&](Scene& s) {
        for (int i = 0; i < 40; ++i) {
            auto& a = s.createObject("s" + std::to_string(i)).addComponent<AudioSource>();
            a.clip = sineClip(200 + i * 10, 2);
            all.push_back(&a);
        }
    });
    engine->scenes().openNow("b");
    for (AudioSource* a : all) a->play();
    for (AudioSource* a : all) EXPECT_TRUE(a->isPlaying());
    all[3]->stop();
    EXPECT_FALSE(all[3]->isPlaying());
    EXPECT_TRUE(all[4]->isPlaying());
    engine->scenes().openNow("a");  // the scene goes: its sources stop and let go of their channels
    src->clip = sineClip(440, 1);
    src->play();
    EXPECT_TRUE(src->isPlaying());
}

}  // namespace
}  // namespace mivrel
