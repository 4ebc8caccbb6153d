/*
 * Shares a small fixed set of looping sources among the cars of a scene. Each CarAudio enters
 * itself in the scene's CarSounds when attached and leaves it when detached. At the end of every
 * frame CarSounds finds the listener, lets assignVoices decide which cars hold a voice, and then
 * sets pitch, volume and pan from each car's controller and tyre slip. The horn has a source of
 * its own, driven by the flag that playerHorn sets. With no listener, no volume or a stopped
 * clock, everything falls silent.
 */
#include "content/sounds/car_sounds.h"

#include <algorithm>
#include <cmath>

#include "content/sounds/sounds.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/wheel.h"
#include "platform/render/render_registry.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

namespace {

constexpr float kEngineVolume = 0.5f;
constexpr float kSquealVolume = 0.6f;
constexpr float kHornVolume = 0.7f;
// Slip (m/s) at which the tyres start to squeal, and the span up to full squeal.
constexpr float kSquealStart = 2.0f;
// A slip of 2 m/s is still silent, 4.5 gives half the squeal and 7 or more all of it.
constexpr float kSquealSpan = 5.0f;
// A far side never quite goes silent: sounds on the right are still heard on the left.
constexpr float kMaxPan = 0.75f;

bool live(const CarAudio& c) { return !c.gameObject().destroyed() && c.gameObject().activeInHierarchy(); }

}  // namespace

// ---------------------------------------------------------------- CarAudio

float CarAudio::tyreSlip() const {
    if (!car) return 0;
    float slip = 0;
    for (Wheel* w : car->wheels) {
        WheelHit hit;
        if (!w || !w->getGroundHit(hit)) continue;
        // The worst wheel counts, not the sum, so one locked wheel is enough to squeal. Forward
        // slip 3 and sideways slip 4 make 5. Wheels off the ground are skipped above.
        slip = std::max(slip, std::hypot(hit.forwardSlip, hit.sidewaysSlip));
    }
    return slip;
}

void CarAudio::onAttached() { gameObject().scene().module<CarSounds>().add(*this); }

void CarAudio::onDetached() {
    // Looked up and tested, so a car can be detached when the scene has no CarSounds.
    if (auto* m = gameObject().scene().findModule<CarSounds>()) m->remove(*this);
}

CarAudio& addCarAudio(GameObject& car, CarController& controller) {
    auto& a = car.addComponent<CarAudio>();
    // Set only after the component is added, so a CarAudio can be listed without a controller;
    // assignVoices passes over such entries.
    a.car = &controller;
    return a;
}

// This only sets a flag; the sound itself starts or stops in the next frameEnd.
void playerHorn(Scene& s, bool down) {
    auto* cam = s.findObjectOfType<SmoothLookAtMain>();
    if (!cam || !cam->target) return;
    if (auto* a = cam->target->gameObject().getComponent<CarAudio>()) a->horn = down;
}

// --------------------------------------------------------------- CarSounds

CarSounds::CarSounds(Scene& s) : scene_(s) {
    GameObject& root = s.createObject("car sounds");
    // Voices are made once and reused; afterwards only their car pointers change hands.
    voices_.resize(kVoices);
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[size_t(i)];
        v.object = &s.createObject("car voice " + std::to_string(i), &root.transform());
        v.engine = &v.object->addComponent<AudioSource>();
        v.engine->clip = sounds::engineLoop();
        v.engine->loop = true;
        v.squeal = &v.object->addComponent<AudioSource>();
        v.squeal->clip = sounds::tyreSqueal();
        v.squeal->loop = true;
    }
    horn_ = &root.addComponent<AudioSource>();
    horn_->clip = sounds::horn();
    horn_->loop = true;
}

void CarSounds::add(CarAudio& c) { cars_.push_back(&c); }

void CarSounds::remove(CarAudio& c) {
    cars_.erase(std::remove(cars_.begin(), cars_.end(), &c), cars_.end());
    // A voice must not keep pointing to a car that is gone. Its sources are stopped by the next
    // frameEnd, which finds the voice free.
    for (Voice& v : voices_)
        if (v.car == &c) v.car = nullptr;
}

float CarSounds::distanceGain(float metres) {
    // The lower bound caps the gain at 1 and avoids a division by zero. At 45 m the gain is 6 /
    // 45, about 0.13; at 80 m it is 0.075 times a fade of 0.44, about 0.03.
    const float d = std::max(metres, kFullVolumeDistance);
    // Inverse distance, faded out over the last quarter of the hearing range.
    const float inverse = kFullVolumeDistance / d;
    const float fade = std::clamp((kHearingDistance - d) / (0.25f * kHearingDistance), 0.0f, 1.0f);
    return inverse * fade;
}

float CarSounds::panFor(Vec3 offset, Vec3 right) {
    const float len = offset.length();
    // A sound at the listener's own place has no direction and stays in the middle.
    if (len < 1e-3f) return 0;
    return std::clamp(dot(offset, right) / len, -1.0f, 1.0f) * kMaxPan;
}

Transform* CarSounds::listener() {
    // Cameras of other scenes are passed over. Without a main camera the first live car serves as
    // the ear, and null means there is nobody to hear.
    for (Camera* c : Engine::get().renderRegistry().cameras())
        if (c->isMain && isLive(*c) && &c->gameObject().scene() == &scene_) return &c->transform();
    for (CarAudio* c : cars_)
        if (live(*c)) return &c->transform();
    return nullptr;
}

void CarSounds::silence() {
    for (Voice& v : voices_) {
        if (v.engine->isPlaying()) v.engine->stop();
        if (v.squeal->isPlaying()) v.squeal->stop();
        // Freeing the voices too means they are handed out afresh once sound returns.
        v.car = nullptr;
    }
    if (horn_->isPlaying()) horn_->stop();
}

void CarSounds::assignVoices(Vec3 ear) {
    // The nearest live cars within hearing.
    std::vector<std::pair<float, CarAudio*>> near;
    near.reserve(cars_.size());
    for (CarAudio* c : cars_) {
        if (!live(*c) || !c->car) continue;
        // Squared distances are enough for comparing and save the square root.
        const float d = (c->transform().position() - ear).sqrLength();
        if (d < kHearingDistance * kHearingDistance) near.emplace_back(d, c);
    }
    const size_t keep = std::min(near.size(), voices_.size());
    // Only the nearest few need to be in order; the resize below drops the rest.
    std::partial_sort(near.begin(), near.begin() + long(keep), near.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
    near.resize(keep);
    auto chosen = [&](const CarAudio* c) {
        return std::any_of(near.begin(), near.end(), [c](const auto& n) { return n.second == c; });
    };
    auto voiced = [&](const CarAudio* c) {
        return std::any_of(voices_.begin(), voices_.end(), [c](const Voice& v) { return v.car == c; });
    };
    // Voices keep their cars while those stay near; the rest go to newcomers.
    for (Voice& v : voices_)
        if (v.car && !chosen(v.car)) v.car = nullptr;
    // Voices were freed first, and no more cars are chosen than there are voices, so each newcomer
    // finds a free one.
    for (const auto& [d, c] : near) {
        if (voiced(c)) continue;
        for (Voice& v : voices_)
            if (!v.car) {
                v.car = c;
                break;
            }
    }
}

void CarSounds::frameEnd() {
    Transform* ear = AudioListener::volume() > 0 ? listener() : nullptr;
    if (!ear || gameTime().timeScale == 0) {
        silence();
        return;
    }
    const Vec3 at = ear->position(), right = ear->right();
    assignVoices(at);

    for (Voice& v : voices_) {
        // assignVoices only clears the pointer, so the sources of a freed voice are stopped here.
        if (!v.car) {
            if (v.engine->isPlaying()) v.engine->stop();
            if (v.squeal->isPlaying()) v.squeal->stop();
            continue;
        }
        const CarController& cc = *v.car->car;
        const Vec3 offset = v.car->transform().position() - at;
        const float gain = distanceGain(offset.length());
        const float pan = panFor(offset, right);
        // Throttle: the pedal forward, or backward while reversing.
        const float throttle = std::max(cc.accelInput(), cc.reversing() ? cc.footBrakeInput() : 0.0f);
        // At half the top speed the base pitch is 0.7 + 0.65 = 1.35, and full throttle lifts it to
        // 1.53. With no throttle the engine keeps 55 percent of its loudness.
        v.engine->pitch = sounds::enginePitch(cc.currentSpeed(), cc.maxSpeed()) + 0.18f * throttle;
        v.engine->volume = kEngineVolume * gain * (0.55f + 0.45f * throttle);
        v.engine->pan = pan;
        if (!v.engine->isPlaying()) v.engine->play();

        const float squeal = std::clamp((v.car->tyreSlip() - kSquealStart) / kSquealSpan, 0.0f, 1.0f);
        v.squeal->volume = kSquealVolume * gain * squeal;
        v.squeal->pitch = 0.9f + 0.2f * squeal;
        v.squeal->pan = pan;
        if (squeal > 0 && !v.squeal->isPlaying()) v.squeal->play();
        // The clamp yields exactly 0 below the threshold, so the comparison is reliable.
        if (squeal == 0 && v.squeal->isPlaying()) v.squeal->stop();
    }

    // The horn: one source, for whichever car holds it (the player's).
    CarAudio* honking = nullptr;
    // If several live cars hold the horn, the last in the list gets the source.
    for (CarAudio* c : cars_)
        if (c->horn && live(*c)) honking = c;
    if (honking) {
        const Vec3 offset = honking->transform().position() - at;
        horn_->volume = kHornVolume * distanceGain(offset.length());
        horn_->pan = panFor(offset, right);
        if (!horn_->isPlaying()) horn_->play();
    } else if (horn_->isPlaying()) {
        horn_->stop();
    }
}

}  // namespace mivrel
