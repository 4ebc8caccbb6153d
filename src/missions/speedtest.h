// The speed test of the city: a zone with a start button. Each stage asks
// the player to hold at least a speed (km/h) for more than a number of
// seconds and pays a prize; dropping below the speed once counting has
// begun fails the stage. The stage offered next is kept in the settings
// under "speedtest". The script also drives the HUD's speedometer: whole
// km/h, green while a stage is counting.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class Text;

class speedtest : public Behaviour {
public:
    GameObject* speedtestbutton = nullptr;
    GameObject* rideforcashbutton = nullptr;
    GameObject* theplayer = nullptr;
    GameObject* infopanel = nullptr;
    Text* infotext = nullptr;
    std::vector<Vec3> speedtestdata;  // per stage: x km/h to hold, y seconds, z prize
    Text* carspeedtext = nullptr;
    GameObject* mapflag = nullptr;
    GameObject* startridebutton = nullptr;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

    // Start button.
    void speedtestclick();

    bool running() const { return startspeedtest; }
    bool counting() const { return teststatu; }
    // The stage offered next: the stored index, held inside the table (a
    // damaged or older settings file may hold any number).
    int stageOffered() const;

    // 80 as "80", 12.5 as "12.5".
    static std::string shortest(float v);

private:
    bool startspeedtest = false;
    float curspeed = 0;
    float curtime = 0;
    float curprize = 0;
    float count = 0;
    bool teststatu = false;

    float carKmh() const;
    void showMarker(bool show);
    void message(const std::string& text);
};

}  // namespace mivrel
