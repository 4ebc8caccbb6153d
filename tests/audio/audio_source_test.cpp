// Play state of sound sources on the null backend, and the game's clips.
#include <gtest/gtest.h>

#include <cmath>

#include "content/sounds/sounds.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/scene/scene.h"
#include "test_support.h"

namespace mivrel {
namespace {

// At 1000 samples a second one sample lasts a millisecond, so 0.5 s makes 500 samples. Tests that
// play it depend on its length, not on its constant sample value.
AudioClipPtr silentClip(float seconds) {
    auto c = std::make_shared<AudioClip>();
    c->name = "test";
    c->sampleRate = 1000;
    c->samples.assign(size_t(seconds * 1000), 100);
    return c;
}

// Runs one source without a sound device, so a test moves the clip along by stepping frames and
// never has to sleep. The scene's builder fills in src and obj, which makes them valid only once
// openNow has run.
struct AudioFixture : testing::EngineTest {
    AudioSource* src = nullptr;
    GameObject* obj = nullptr;
    void SetUp() override {
        ASSERT_FALSE(AudioSystem::hasDevice());
        engine->scenes().registerScene("a", [this](Scene& s) {
            obj = &s.createObject("speaker");
            src = &obj->addComponent<AudioSource>();
        });
        engine->scenes().openNow("a");
    }
    // The listener's volume is global and outlives the engine, so a test that leaves it at 0 would
    // mute the ones after it.
    void afterEngine() override { AudioListener::setVolume(1); }
};

TEST_F(AudioFixture, NonLoopingClipPlaysForItsLengthInGameTime) {
    src->clip = silentClip(0.5f);
    // Moves the clock to 0.1 first, so that startedAt can be told apart from a field that was left
    // at zero.
    frames(1, 0.1f);
    src->play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->playCount, 1);
    EXPECT_NEAR(src->startedAt, 0.1, 1e-6);
    frames(4, 0.1f);  // t = 0.5: 0.4 s in
    EXPECT_TRUE(src->isPlaying());
    frames(1, 0.1f);  // 0.5 s in: over
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, PitchShortensOrLengthensTheClip) {
    src->clip = silentClip(1.0f);
    // At pitch 2 the 1 s clip lasts 0.5 s: still playing after 4 frames (0.4 s), over after 6 (0.6
    // s).
    src->pitch = 2.0f;
    src->play();
    frames(4, 0.1f);
    EXPECT_TRUE(src->isPlaying());
    frames(2, 0.1f);
    EXPECT_FALSE(src->isPlaying());
    // Half pitch stretches the clip to 2 s, so it still plays at 1.5 s, when it would have ended
    // at its own pitch.
    src->pitch = 0.5f;
    src->play();
    frames(15, 0.1f);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioFixture, PlayRestartsStopEndsAndLoopsGoOn) {
    src->clip = silentClip(0.3f);
    src->play();
    frames(2, 0.1f);
    // Called 0.2 s into a 0.3 s clip, this moves the end from 0.3 s to 0.5 s. The check at 0.4 s
    // would fail if play() let the first run go on.
    src->play();  // from the start again
    frames(2, 0.1f);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->playCount, 2);
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    src->loop = true;
    src->play();
    // 10 s is more than thirty times the clip's length, so only looping can keep it playing.
    frames(100, 0.1f);
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, NothingPlaysWithoutAClipOrOnAHiddenObject) {
    // With no clip the call is still counted in playCount, though nothing starts.
    src->play();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->playCount, 1);
    src->clip = silentClip(10);
    src->play();
    obj->setActive(false);  // sources stop with their object
    EXPECT_FALSE(src->isPlaying());
    // Coming back does not resume what hiding stopped; a source restarts on activation only with
    // playOnAwake, as the next test shows.
    obj->setActive(true);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioFixture, PlayOnAwakeStartsWithTheSceneAndOnActivation) {
    src->clip = silentClip(10);
    src->playOnAwake = true;
    // The flag is set after the scene has opened but before its first frame, and that is early
    // enough to start the source.
    frames(1);
    EXPECT_TRUE(src->isPlaying());
    obj->setActive(false);
    // Activation starts the source at once, with no frame run in between.
    obj->setActive(true);
    EXPECT_TRUE(src->isPlaying());
}

TEST_F(AudioFixture, OneShotsAreCountedAndLeaveThePlayStateAlone) {
    // A one-shot needs no clip on the source: src->clip is unset here, and isPlaying() speaks only
    // for what play() started.
    src->playOneShot(sounds::coin(), 0.5f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(src->oneShotCount, 1);
    EXPECT_EQ(src->lastOneShot, sounds::coin());
}

TEST_F(AudioFixture, AClipMadeLaterPlaysForItsLengthWithoutBeingMadeUntilAsked) {
    int made = 0;
    auto c = std::make_shared<AudioClip>();
    c->sampleRate = 1000;
    // The declared frame count gives the length before any sample exists: 500 / 1000 = 0.5 s.
    c->frames = 500;
    c->make = [&made] {
        ++made;
        return std::vector<int16_t>(500, 100);
    };
    EXPECT_FALSE(c->ready());
    EXPECT_FLOAT_EQ(c->seconds(), 0.5f);
    src->clip = c;
    src->play();
    frames(4, 0.1f);
    EXPECT_TRUE(src->isPlaying());
    frames(1, 0.1f);
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(made, 0);  // the null backend only needs the length
    EXPECT_EQ(c->pcm().size(), 500u);
    // The second call has to return the samples kept from the first, or made would reach 2.
    c->pcm();
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(c->ready());
}

TEST_F(AudioFixture, GlobalVolumeIsClamped) {
    AudioListener::setVolume(0);
    EXPECT_EQ(AudioListener::volume(), 0);
    AudioListener::setVolume(3);
    EXPECT_EQ(AudioListener::volume(), 1);
    AudioListener::setVolume(-1);
    EXPECT_EQ(AudioListener::volume(), 0);
}

// Lowest-lag autocorrelation peak: the period of a looping clip's tone.
double dominantPeriodSamples(const AudioClip& c, int minLag, int maxLag) {
    // Low enough for the first lag to win even with a negative sum. An empty lag range returns 0.
    double best = -1e30;
    int bestLag = 0;
    const auto& pcm = c.pcm();
    // Caps the work at 8000 products per lag, or under five million for the 601 lags from 400 to
    // 1000.
    const size_t n = std::min<size_t>(pcm.size(), 8000);
    for (int lag = minLag; lag <= maxLag; ++lag) {
        double sum = 0;
        for (size_t i = 0; i + lag < n; ++i) sum += double(pcm[i]) * pcm[i + lag];
        // The strict comparison keeps the shorter lag on a tie. Longer lags also add up fewer
        // products (7265 at lag 735, 6530 at 1470), which favours the period itself over its
        // multiples.
        if (sum > best) best = sum, bestLag = lag;
    }
    return bestLag;
}

TEST(GameSounds, EveryClipIsMadeAudibleAndWithinRange) {
    const std::vector<std::pair<const char*, AudioClipPtr>> clips = {
        {"click", sounds::click()},       {"crash1", sounds::crash1()},      {"crash2", sounds::crash2()},
        {"siren", sounds::siren()},       {"beep", sounds::countdownBeep()}, {"go", sounds::countdownGo()},
        {"engine", sounds::engineLoop()}, {"coin", sounds::coin()},          {"success", sounds::success()},
        {"music", sounds::music()}};
    for (auto& [name, c] : clips) {
        ASSERT_TRUE(c) << name;
        EXPECT_GT(c->seconds(), 0.02f) << name;
        int peak = 0;
        // Widened to int because the magnitude of -32768 does not fit in 16 bits.
        for (int16_t s : c->pcm()) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 8000) << name << " is too quiet";
        EXPECT_LT(peak, 32000) << name << " clips";
    }
    EXPECT_LT(sounds::click()->seconds(), 0.1f);
    EXPECT_GT(sounds::music()->seconds(), 10.0f);
    EXPECT_EQ(sounds::click(), sounds::click());  // made once
}

TEST(GameSounds, LoopsJoinWithoutAJump) {
    for (AudioClipPtr c : {sounds::engineLoop(), sounds::siren(), sounds::music()}) {
        const auto& s = c->pcm();
        // The step from the last sample to the first is no bigger than the
        // loudest step inside the clip.
        int maxStep = 0;
        // Both samples are promoted to int before subtracting, so even a full swing of 65535 does
        // not overflow.
        for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::abs(s[i] - s[i - 1]));
        EXPECT_LE(std::abs(s.front() - s.back()), maxStep) << c->name;
    }
    // The engine's fundamental is 60 Hz: a period of 735 samples at 44.1 kHz.
    EXPECT_NEAR(dominantPeriodSamples(*sounds::engineLoop(), 400, 1000), 735, 3);
}

TEST(GameSounds, EnginePitchFollowsSpeed) {
    EXPECT_FLOAT_EQ(sounds::enginePitch(0, 100), 0.7f);
    EXPECT_FLOAT_EQ(sounds::enginePitch(100, 100), 2.0f);
    // Beyond top speed the pitch stays at its upper end instead of rising further.
    EXPECT_FLOAT_EQ(sounds::enginePitch(250, 100), 2.0f);
    EXPECT_FLOAT_EQ(sounds::enginePitch(-50, 100), sounds::enginePitch(50, 100));  // reversing
    EXPECT_LT(sounds::enginePitch(30, 100), sounds::enginePitch(60, 100));
    // A top speed of zero gives the idle pitch, not the result of a division by zero.
    EXPECT_FLOAT_EQ(sounds::enginePitch(10, 0), 0.7f);
}

}  // namespace
}  // namespace mivrel
