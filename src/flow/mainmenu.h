// The main menu, the hub of the game: the active car turning in front of
// the camera, the score, and the ways on: the city, the garage, a rewarded
// video for free score, the options, and leaving the game.
//
// It sits on the camera's object, next to the chase camera, and gives the
// camera its target. A rewarded video that was both rewarded and closed pays
// 1000 once, saves and reopens the menu; the video's handlers only note what
// happened, and the frame loop acts on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/scene/behaviour.h"
#include "platform/services/ads.h"

namespace mivrel {

class Text;
struct CarLookTables;

class mainmenu : public Behaviour {
public:
    Text* allscoretext = nullptr;     // shows the score
    GameObject* morescore = nullptr;  // the free-score button, hidden until a video is ready

private:
    std::shared_ptr<RewardedVideoAd> rewardBasedVideo;
    std::string rewardadstatus;   // "fail", "closed", or empty once a reward was paid
    std::string rewardadstatus2;  // "done" once the service granted the reward

public:
    // The look tables of the ten car models on show.
    std::vector<GameObject*> allcarsbody, alltires1, alltires2, alltires3, alltires4;
    std::vector<Texture> car0colors, car1colors, car2colors, car3colors, car4colors, car5colors, car7colors, car8colors;
    std::vector<Texture> cartires, carstyles;
    GameObject* theplayer = nullptr;         // the car model on show
    std::vector<GameObject*> allplayercars;  // the ten car models, by car index, all hidden in the scene
    GameObject* exitpanel = nullptr;         // asks whether to leave, with doexit and cancelexit

    void awake() override;
    void start() override;
    void update() override;

    void play();
    void garage();
    void domorescore();
    void cancelexit();
    void doexit();

    void HandleRewardBasedVideoFailedToLoad(Advert& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoClosed(Advert& sender, const AdEventArgs& args);
    void HandleRewardBasedVideoRewarded(Advert& sender, const AdEventArgs& args);

    // The car on show: the active car, or car 0 when the record names no car
    // of the menu (only a damaged save file does).
    int shownCar() const { return shownCar_; }
    CarLookTables lookTables() const;

private:
    void RequestRewardedVideo();

    int shownCar_ = 0;
    // The handlers stay attached while this menu lives; a menu that was left
    // is never called.
    AdConnection failedConnection, rewardedConnection, closedConnection;
};

}  // namespace mivrel
