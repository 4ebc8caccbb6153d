// The set-up of every driving scene: the city, the four race tracks and the
// mission scenes. It brings the player's active car into the scene with its
// stored look, places it, puts the race opponents on the grid of a track,
// records which track and challenge are run, and offers the reload and
// leave buttons.
//
// The set-up runs in two halves: awake chooses, activates and places the
// car; start puts its look on, writes the settings keys and places the
// opponents.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/image.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class gamemanager : public Behaviour {
public:
    // The set-up script of the current driving scene; set before its first
    // frame and left pointing at the last one after the scene goes.
    static gamemanager* instace;

    std::vector<GameObject*> allplayercars;  // the ten player cars, by car index, inactive in the scene
    std::vector<GameObject*> allenemys;      // race opponents by challenge number, inactive; empty off the tracks
    int32_t raceindex = 0;                   // track index of this scene, 0..3 on "track1".."track4"
    bool singlerace = true;                  // new challenge (one opponent) or last challenge (up to four)
    Vec3 playerpos;                          // start point of the player's car
    std::vector<Vec3> trackspos;             // opponents' starting points; four on a race track
    std::vector<GameObject*> allcarsbody;    // look tables of the ten car models
    std::vector<GameObject*> alltires1;
    std::vector<GameObject*> alltires2;
    std::vector<GameObject*> alltires3;
    std::vector<GameObject*> alltires4;
    std::vector<Texture> car0colors;
    std::vector<Texture> car1colors;
    std::vector<Texture> car2colors;
    std::vector<Texture> car3colors;
    std::vector<Texture> car4colors;
    std::vector<Texture> car5colors;
    std::vector<Texture> car7colors;
    std::vector<Texture> car8colors;
    std::vector<Texture> cartires;
    std::vector<Texture> carstyles;
    GameObject* theplayer = nullptr;  // the active car's object, set when this object is created

    void awake() override;
    void start() override;
    void onDestroy() override;

    // Buttons.
    void reloadscene();
    void goout();

    // The car index the set-up uses for a stored active car: the stored one
    // when it names a car of this scene, else car 0 (a damaged save).
    int playerCarIndex() const;
};

}  // namespace mivrel
