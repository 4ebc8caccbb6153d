#include "platform/audio/audio_system.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/library_messages.h"

namespace mivrel {
namespace {

constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
constexpr int kStartChannels = 32;

float gGlobalVolume = 1.0f;

std::vector<AudioSource*>& sources() {
    static std::vector<AudioSource*> all;
    return all;
}

double gameNow() { return Engine::exists() ? Engine::get().time().time : 0.0; }

float clampedPitch(float p) { return std::clamp(std::fabs(p), 0.05f, 4.0f); }

int mixerVolume(float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

// A balance control: the far side fades out, the near side stays full.
void setChannelPan(int ch, float pan) {
    const float p = std::clamp(pan, -1.0f, 1.0f);
    const auto side = [](float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    Mix_SetPanning(ch, side(1 - p), side(1 + p));
}

// A clip resampled on its channel while it plays. The main thread sets it
// up under the audio lock before the channel starts and afterwards only
// writes `pitch`; the mixer thread writes `finished`.
struct Voice {
    AudioClipPtr clip;
    double pos = 0;
    bool loop = false;
    std::atomic<float> pitch{1.0f};
    std::atomic<bool> finished{false};
};

// Overwrites the channel's own samples (a looping copy of the clip that
// only keeps the channel alive) with the clip read at the voice's pitch.
void resampleEffect(int, void* stream, int len, void* udata) {
    Voice& v = *static_cast<Voice*>(udata);
    auto* out = static_cast<int16_t*>(stream);
    const int frames = len / int(sizeof(int16_t) * kDeviceChannels);
    const std::vector<int16_t>& s = v.clip->pcm();  // made before the channel started
    const double n = double(s.size());
    const double stepBase = double(v.clip->sampleRate) / kDeviceRate;
    const double step = stepBase * v.pitch.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        int16_t value = 0;
        if (!v.finished.load(std::memory_order_relaxed) && n > 0) {
            size_t i0 = size_t(v.pos);
            size_t i1 = i0 + 1 < s.size() ? i0 + 1 : (v.loop ? 0 : i0);
            double f = v.pos - double(i0);
            value = int16_t(std::lround(s[i0] * (1 - f) + s[i1] * f));
            v.pos += step;
            if (v.pos >= n) {
                if (v.loop) v.pos = std::fmod(v.pos, n);
                else v.finished.store(true, std::memory_order_relaxed);
            }
        }
        for (int c = 0; c < kDeviceChannels; ++c) out[i * kDeviceChannels + c] = value;
    }
}

struct Chunk {
    AudioClipPtr clip;  // kept alive: the mixer may read it until shutdown
    std::vector<uint8_t> data;
    Mix_Chunk* chunk = nullptr;
};

struct Device {
    bool open = false;
    std::map<const AudioClip*, std::unique_ptr<Chunk>> chunks;
    std::vector<AudioSource*> owner;  // per channel: the source playing there (null: free or a one-shot)
    std::vector<std::unique_ptr<Voice>> voices;
    std::vector<float> sentVolume;
    std::vector<float> sentPan;

    Mix_Chunk* chunkFor(const AudioClipPtr& clip) {
        auto it = chunks.find(clip.get());
        if (it != chunks.end()) return it->second->chunk;
        auto c = std::make_unique<Chunk>();
        c->clip = clip;
        // Mono at the clip's rate to the device's stereo 44.1 kHz.
        const auto& s = clip->pcm();
        const double ratio = double(clip->sampleRate) / kDeviceRate;
        const size_t frames = s.empty() ? 0 : size_t(std::ceil(s.size() / ratio));
        c->data.resize(std::max<size_t>(frames, 1) * kDeviceChannels * sizeof(int16_t));
        auto* out = reinterpret_cast<int16_t*>(c->data.data());
        for (size_t i = 0; i < frames; ++i) {
            double p = i * ratio;
            size_t i0 = std::min(size_t(p), s.size() - 1), i1 = std::min(i0 + 1, s.size() - 1);
            double f = p - double(i0);
            int16_t v = int16_t(std::lround(s[i0] * (1 - f) + s[i1] * f));
            for (int ch = 0; ch < kDeviceChannels; ++ch) out[i * kDeviceChannels + ch] = v;
        }
        c->chunk = Mix_QuickLoad_RAW(c->data.data(), Uint32(c->data.size()));
        Mix_Chunk* raw = c->chunk;
        chunks[clip.get()] = std::move(c);
        return raw;
    }

    void ensureTables() {
        size_t n = size_t(Mix_AllocateChannels(-1));
        if (owner.size() < n) owner.resize(n, nullptr);
        while (voices.size() < n) voices.push_back(std::make_unique<Voice>());
        if (sentVolume.size() < n) sentVolume.resize(n, -1);
        if (sentPan.size() < n) sentPan.resize(n, 0);
    }

    // A channel with nothing on it; grows the mixer when all are busy.
    int freeChannel() {
        const int n = Mix_AllocateChannels(-1);
        for (int ch = 0; ch < n; ++ch)
            if (!Mix_Playing(ch)) return ch;
        Mix_AllocateChannels(n * 2);
        ensureTables();
        return n;
    }
};

Device gDevice;

bool owns(const AudioSource* s) {
    return gDevice.open && s->channel >= 0 && size_t(s->channel) < gDevice.owner.size() &&
           gDevice.owner[size_t(s->channel)] == s;
}

// Ticks AudioSystem::update once per frame from every scene with sources.
class AudioFrameHook : public SceneModule {
public:
    explicit AudioFrameHook(Scene&) {}
    void frameEnd() override { AudioSystem::update(); }
};

std::vector<AudioSource*> gAwaitingAwake;  // playOnAwake sources not started yet
std::vector<AudioSource*> gAwaitingPcm;    // played on the device, their clip still being made

// The device is opened on a worker thread (the sound library's probing of
// the system's sound servers takes a tenth of a second); update() takes it
// over on the main thread once it is open. Until then the null backend serves.
// Opens the device; empty when it opened, else why not (traced by the
// caller, on the main thread).
std::string openDevice() {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return std::string("audio: no device (") + SDL_GetError() + ")";
    // The device runs in exactly the format the clips are converted to.
    if (Mix_OpenAudioDevice(kDeviceRate, AUDIO_S16SYS, kDeviceChannels, 1024, nullptr, 0) != 0) {
        std::string why = std::string("audio: no device (") + Mix_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return why;
    }
    return {};
}

struct DeviceOpening {
    std::future<std::string> opened;
    bool running = false;
} gOpening;

void erase(std::vector<AudioSource*>& v, AudioSource* s) { v.erase(std::remove(v.begin(), v.end(), s), v.end()); }

}  // namespace

// ---------------------------------------------------------------- clips

const std::vector<int16_t>& AudioClip::pcm() const {
    if (!make) return samples;
    std::call_once(made_, [this] {
        madeSamples_ = make();
        ready_.store(true, std::memory_order_release);
    });
    return madeSamples_;
}

bool AudioClip::ready() const { return !make || ready_.load(std::memory_order_acquire); }

void AudioClip::prepareInBackground() const {
    if (ready()) return;
    std::lock_guard<std::mutex> lock(jobLock_);
    if (!job_.valid()) job_ = std::async(std::launch::async, [this] { pcm(); });
}

// ---------------------------------------------------------------- system

// The device is open: the main thread sets up the channels and moves the
// sources that play in the null backend onto it.
void AudioSystem::takeOverDevice() {
    Mix_AllocateChannels(kStartChannels);
    gDevice.open = true;
    gDevice.ensureTables();
    Mix_MasterVolume(mixerVolume(gGlobalVolume));
    // Sources already playing in the null backend go on on the device.
    for (AudioSource* s : sources())
        if (s->playing_ && s->loop) s->play();
}

void AudioSystem::init(bool device) {
    if (gDevice.open || gOpening.running || !device) return;
    routeLibraryMessagesToLog();  // a machine without sound says so at length
    const std::string why = openDevice();
    if (why.empty()) takeOverDevice();
    else Log::diagnostic(why);
}

void AudioSystem::initInBackground() {
    if (gDevice.open || gOpening.running) return;
    routeLibraryMessagesToLog();  // a machine without sound says so at length
    gOpening.opened = std::async(std::launch::async, [] {
        std::string why = openDevice();
        // SDL keeps per-thread state (its error text) for any thread that
        // calls it, and frees it by itself only for threads it made.
        SDL_TLSCleanup();
        return why;
    });
    gOpening.running = true;
}

bool AudioSystem::finishOpening(bool wait) {
    if (!gOpening.running) return false;
    if (!wait && gOpening.opened.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    gOpening.running = false;
    const std::string why = gOpening.opened.get();
    if (!why.empty()) {
        Log::diagnostic(why);
        return false;
    }
    takeOverDevice();
    return true;
}

void AudioSystem::shutdown() {
    finishOpening(true);
    gAwaitingPcm.clear();
    for (AudioSource* s : sources()) s->waitingForPcm_ = false;
    if (!gDevice.open) return;
    Mix_HaltChannel(-1);
    for (AudioSource* s : sources()) s->channel = -1;
    for (auto& [k, c] : gDevice.chunks) Mix_FreeChunk(c->chunk);
    gDevice.chunks.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gDevice.owner.clear();
    gDevice.voices.clear();
    gDevice.sentVolume.clear();
    gDevice.sentPan.clear();
    gDevice.open = false;
}

bool AudioSystem::hasDevice() { return gDevice.open; }

void AudioSystem::update() {
    std::vector<AudioSource*> waking;
    waking.swap(gAwaitingAwake);
    for (AudioSource* s : waking)
        if (s->playOnAwake && s->gameObject().activeInHierarchy() && !s->isPlaying()) s->play();

    finishOpening(false);
    if (!gDevice.open) return;
    if (!gAwaitingPcm.empty()) {
        std::vector<AudioSource*> waiting;
        waiting.swap(gAwaitingPcm);
        for (AudioSource* s : waiting) {
            if (!s->clip->ready()) {
                gAwaitingPcm.push_back(s);
                continue;
            }
            s->waitingForPcm_ = false;
            s->startChannel();
        }
    }
    for (size_t ch = 0; ch < gDevice.owner.size(); ++ch) {
        AudioSource* s = gDevice.owner[ch];
        if (!s) continue;
        if (!Mix_Playing(int(ch)) || gDevice.voices[ch]->finished.load()) {
            Mix_HaltChannel(int(ch));
            continue;  // stays owned so isPlaying reads false until play() or stop()
        }
        if (gDevice.sentVolume[ch] != s->volume) {
            gDevice.sentVolume[ch] = s->volume;
            Mix_Volume(int(ch), mixerVolume(s->volume));
        }
        if (gDevice.sentPan[ch] != s->pan) {
            gDevice.sentPan[ch] = s->pan;
            setChannelPan(int(ch), s->pan);
        }
        gDevice.voices[ch]->pitch.store(clampedPitch(s->pitch));
    }
}

// ---------------------------------------------------------------- source

void AudioSource::play() {
    stop();
    ++playCount;
    startedAt = gameNow();
    if (!clip || clip->length() == 0) return;  // nothing to play
    playing_ = true;
    if (!gDevice.open) return;
    if (!clip->ready()) {
        // Made on a worker; the channel starts in the first update after.
        clip->prepareInBackground();
        waitingForPcm_ = true;
        gAwaitingPcm.push_back(this);
        return;
    }
    startChannel();
}

void AudioSource::startChannel() {
    Mix_Chunk* chunk = gDevice.chunkFor(clip);
    const bool resampled = loop || clampedPitch(pitch) != 1.0f;
    gDevice.ensureTables();
    const int ch = gDevice.freeChannel();
    // The voice and its effect are set while the channel is idle, so the
    // mixer never runs a block of it unresampled.
    Voice& v = *gDevice.voices[size_t(ch)];
    v.clip = clip;
    v.pos = 0;
    v.loop = loop;
    v.pitch.store(clampedPitch(pitch));
    v.finished.store(false);
    // Effects run in the order registered: resample first, then the pan.
    if (resampled) Mix_RegisterEffect(ch, resampleEffect, nullptr, &v);
    Mix_Volume(ch, mixerVolume(volume));
    gDevice.sentVolume[size_t(ch)] = volume;
    gDevice.sentPan[size_t(ch)] = pan;
    if (pan != 0) setChannelPan(ch, pan);
    // A resampled voice keeps its channel alive with a looping copy of the
    // clip and ends by itself; update() halts it then.
    if (Mix_PlayChannel(ch, chunk, resampled ? -1 : 0) < 0) {
        Mix_UnregisterAllEffects(ch);
        playing_ = false;
        return;
    }
    gDevice.owner[size_t(ch)] = this;
    channel = ch;
}

void AudioSource::stop() {
    if (waitingForPcm_) {
        waitingForPcm_ = false;
        erase(gAwaitingPcm, this);
    }
    if (owns(this)) {
        Mix_HaltChannel(channel);  // also drops the channel's effect
        gDevice.owner[size_t(channel)] = nullptr;
    }
    channel = -1;
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (waitingForPcm_) return true;
    if (gDevice.open) {
        if (!owns(this)) return false;
        return Mix_Playing(channel) && !gDevice.voices[size_t(channel)]->finished.load();
    }
    if (loop) return true;
    return gameNow() < startedAt + clip->seconds() / clampedPitch(pitch) - 1e-9;
}

void AudioSource::playOneShot(AudioClipPtr c, float volumeScale) {
    ++oneShotCount;
    lastOneShot = c;
    if (!c || c->length() == 0 || !gDevice.open || !c->ready()) return;  // a short sound missed beats a late one
    gDevice.ensureTables();
    const int ch = gDevice.freeChannel();
    gDevice.owner[size_t(ch)] = nullptr;
    gDevice.voices[size_t(ch)]->finished.store(false);
    gDevice.sentVolume[size_t(ch)] = -1;
    gDevice.sentPan[size_t(ch)] = 0;
    Mix_Volume(ch, mixerVolume(volume * volumeScale));
    Mix_PlayChannel(ch, gDevice.chunkFor(c), 0);
}

void AudioSource::onAttached() {
    sources().push_back(this);
    gameObject().scene().module<AudioFrameHook>();
    gAwaitingAwake.push_back(this);
}

void AudioSource::onActiveChanged(bool active) {
    if (!active) stop();
    else if (playOnAwake && !isPlaying()) play();
}

void AudioSource::onDetached() {
    stop();
    auto& all = sources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    gAwaitingAwake.erase(std::remove(gAwaitingAwake.begin(), gAwaitingAwake.end(), this), gAwaitingAwake.end());
}

// -------------------------------------------------------------- listener

void AudioListener::setVolume(float v) {
    gGlobalVolume = std::clamp(v, 0.0f, 1.0f);
    if (gDevice.open) Mix_MasterVolume(mixerVolume(gGlobalVolume));
}

float AudioListener::volume() { return gGlobalVolume; }

}  // namespace mivrel
