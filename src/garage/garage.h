// The garage screen: browsing the ten cars with their prices and ratings,
// buying cars and look items, choosing the active car and putting owned
// colours, tyres and styles on the car on view.
//
// The ten car models stand 3 units apart along x; the object that carries
// this script moves with the car on view (the camera rides on it). Every
// button operation begins with the click sound. Changes to the progress
// record stay in memory until the player leaves the garage, which saves.
#pragma once

#include <cstdint>
#include <vector>

#include "garage/applycarlook.h"
#include "platform/render/image.h"
#include "platform/scene/behaviour.h"
#include "platform/ui/text.h"

namespace mivrel {

class garage : public Behaviour {
public:
    garage();

    // --- set in the scene, in this order ---
    std::vector<GameObject*> mainplanes;  // one per car; the one on view turns
    GameObject* colorscroll = nullptr;    // the three item panels
    GameObject* wheelscroll = nullptr;
    GameObject* stylescroll = nullptr;

    std::vector<int32_t> speeds;  // the four ratings of each car
    std::vector<int32_t> accelerations;
    std::vector<int32_t> breaks;
    std::vector<int32_t> stears;
    Text* speedtext = nullptr;
    Text* accelerationtext = nullptr;
    Text* breaktext = nullptr;
    Text* steartext = nullptr;
    GameObject* buyitembutton = nullptr;
    std::vector<Color> allcolors;  // kept for the scene; nothing reads it

    // Look tables (see applycarlook.h).
    std::vector<GameObject*> allcars;
    std::vector<GameObject*> alltires1, alltires2, alltires3, alltires4;
    std::vector<Texture> cartires;
    std::vector<Texture> carstyles;
    std::vector<Texture> car0colors, car1colors, car2colors, car3colors, car4colors;
    std::vector<Texture> car5colors, car6colors, car7colors, car8colors, car9colors;

    // Price labels of the 39 look items, in item order; hidden once bought.
    GameObject* whitecolorbrice = nullptr;
    GameObject* blackcolorbrice = nullptr;
    GameObject* redcolorbrice = nullptr;
    GameObject* yellowcolorbrice = nullptr;
    GameObject* greencolorbrice = nullptr;
    GameObject* bluecolorbrice = nullptr;
    GameObject* purblecolorbrice = nullptr;
    GameObject* orangecolorbrice = nullptr;
    GameObject* graycolorbrice = nullptr;
    GameObject* tire1brice = nullptr;
    GameObject* tire2brice = nullptr;
    GameObject* tire3brice = nullptr;
    GameObject* tire4brice = nullptr;
    GameObject* tire5brice = nullptr;
    GameObject* tire6brice = nullptr;
    GameObject* tire7brice = nullptr;
    GameObject* tire8brice = nullptr;
    GameObject* tire9brice = nullptr;
    GameObject* tire10brice = nullptr;
    GameObject* tire11brice = nullptr;
    GameObject* tire12brice = nullptr;
    GameObject* tire13brice = nullptr;
    GameObject* tire14brice = nullptr;
    GameObject* tire15brice = nullptr;
    GameObject* tire16brice = nullptr;
    GameObject* tire17brice = nullptr;
    GameObject* tire18brice = nullptr;
    GameObject* tire19brice = nullptr;
    GameObject* style0 = nullptr;
    GameObject* style1 = nullptr;
    GameObject* style2 = nullptr;
    GameObject* style3 = nullptr;
    GameObject* style4 = nullptr;
    GameObject* style5 = nullptr;
    GameObject* style6 = nullptr;
    GameObject* style7 = nullptr;
    GameObject* style8 = nullptr;
    GameObject* style9 = nullptr;
    GameObject* style10 = nullptr;

    Text* carbrice = nullptr;        // price of the car on view
    std::vector<int32_t> carprices;  // price of each car, in score
    GameObject* activecarbutton = nullptr;
    GameObject* carbuybutton = nullptr;
    // Message panels, each with a self-hiding errorpanel:
    GameObject* error1 = nullptr;  // "you sould buy the car first"
    GameObject* error2 = nullptr;  // "not enouph score"
    GameObject* error3 = nullptr;  // "buy done"
    GameObject* error4 = nullptr;  // "change done"
    GameObject* error5 = nullptr;  // "you can not change this car color"
    GameObject* error6 = nullptr;  // "you can not change this car tires"
    GameObject* error7 = nullptr;  // "you can not change this car style"
    Text* allscoretext = nullptr;

    // --- hooks ---
    void start() override;   // refresh, then an advert
    void update() override;  // turn the car on view, watch the back key

    // --- browsing ---
    void refreshgarage();
    void nextcar();
    void breviuscar();
    void colorbutton();
    void wheelbutton();
    void stylebutton();
    void mainmenu();
    void disableDoubleClick();

    // --- purchases and looks ---
    void buycar();
    void activatecar();
    void coloritemoptions(int item);  // items 0..8
    void tireitemoptions(int item);   // items 9..27
    void styleitemoptions(int item);  // items 28..38
    void buyitem();
    void colorapply(int item);
    void tireapply(int item);
    void styleapply(int item);

    // Read-only views of the private state, for tests and tools.
    int32_t onViewCar() const { return onviewcar; }
    int32_t itemToBuy() const { return itemtobuy; }
    int32_t backPressCount() const { return exitCount; }
    // The price label of look item 0..38 (nullptr outside).
    GameObject* priceLabel(int item) const;
    // The field holding that label, for the scene builder; item 0..38 only.
    static GameObject* garage::*priceLabelField(int item);

private:
    CarLookTables lookTables() const;
    void leave();
    // Shared steps of the three item buttons and the three applies.
    void itemOptions(int item, int first, int count, void (garage::*apply)(int));
    void applyToRecord(int element, int32_t value, bool accepted, GameObject* refusal);

    int32_t onviewcar = 0;
    int32_t itemtobuy = 0;
    int32_t exitCount = 0;
};

}  // namespace mivrel
