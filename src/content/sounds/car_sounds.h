// The sounds of the cars of a scene: each car's engine hum (its pitch and
// loudness following speed and throttle), the squeal of its tyres while they
// slide, and the player's horn.
//
// However many cars a scene holds, only a few voices play: every frame they
// go to the cars nearest the listener (the main camera), each heard by its
// distance and panned to its side. A voice stays with its car while that car
// is among the nearest, so a hum never restarts while one listens. Every car
// made with makeCar carries a CarAudio and so is heard; with the global
// volume at 0 (the game-sound switch off) no voice plays at all.
#pragma once

#include <vector>

#include "platform/scene/scene.h"

namespace mivrel {

class AudioSource;
class CarController;

// A car's place in its scene's car sounds.
class CarAudio : public Component {
public:
    CarController* car = nullptr;
    bool horn = false;  // held down

    // Tyre slip in m/s across the grounded wheels (sliding and spinning).
    float tyreSlip() const;

    void onAttached() override;
    void onDetached() override;
};

class CarSounds : public SceneModule {
public:
    static constexpr int kVoices = 4;
    static constexpr float kHearingDistance = 90;    // metres: farther cars are not heard
    static constexpr float kFullVolumeDistance = 6;  // metres: nearer is at full volume

    explicit CarSounds(Scene& s);

    struct Voice {
        GameObject* object = nullptr;
        AudioSource* engine = nullptr;
        AudioSource* squeal = nullptr;
        CarAudio* car = nullptr;  // null: free
    };
    const std::vector<Voice>& voices() const { return voices_; }
    AudioSource& hornSource() const { return *horn_; }
    const std::vector<CarAudio*>& cars() const { return cars_; }

    // Loudness by distance from the listener, 0..1.
    static float distanceGain(float metres);
    // Pan of a sound at `offset` from a listener facing with `right` as its right hand.
    static float panFor(Vec3 offset, Vec3 right);

    void frameEnd() override;

private:
    friend class CarAudio;
    void add(CarAudio& c);
    void remove(CarAudio& c);
    Transform* listener();
    void assignVoices(Vec3 ear);
    void silence();

    Scene& scene_;
    std::vector<CarAudio*> cars_;
    std::vector<Voice> voices_;
    AudioSource* horn_ = nullptr;
    GameObject* listener_ = nullptr;
    int listenerSearchIn_ = 0;
};

// Adds the car's CarAudio (makeCar does this for every car).
CarAudio& addCarAudio(GameObject& car, CarController& controller);

// The horn of the car the chase camera follows (the horn key and button).
void playerHorn(Scene& s, bool down);

}  // namespace mivrel
