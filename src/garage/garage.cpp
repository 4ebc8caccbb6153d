/*
 * Lets the player browse the cars, buy cars and look items, and put owned looks on owned cars. The
 * buttons act on the car at onviewcar and change the progress record; refreshgarage then redraws
 * the texts, buttons and model from that record. A press on an item goes through itemOptions,
 * which applies an owned item at once or keeps an unowned one in itemtobuy until buyitem is
 * called. The record is saved on the way out, in leave.
 */
#include "garage/garage.h"

#include <array>
#include <string>

#include "flow/clicksound.h"
#include "flow/imortalads.h"
#include "garage/car_catalogue.h"
#include "garage/look_record.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"
#include "progress/score.h"

namespace mivrel {

namespace {

// The price labels in item order.
constexpr std::array<GameObject * garage::*, kLookItemCount> kPriceLabels{
    &garage::whitecolorbrice, &garage::blackcolorbrice, &garage::redcolorbrice,    &garage::yellowcolorbrice,
    &garage::greencolorbrice, &garage::bluecolorbrice,  &garage::purblecolorbrice, &garage::orangecolorbrice,
    &garage::graycolorbrice,  &garage::tire1brice,      &garage::tire2brice,       &garage::tire3brice,
    &garage::tire4brice,      &garage::tire5brice,      &garage::tire6brice,       &garage::tire7brice,
    &garage::tire8brice,      &garage::tire9brice,      &garage::tire10brice,      &garage::tire11brice,
    &garage::tire12brice,     &garage::tire13brice,     &garage::tire14brice,      &garage::tire15brice,
    &garage::tire16brice,     &garage::tire17brice,     &garage::tire18brice,      &garage::tire19brice,
    &garage::style0,          &garage::style1,          &garage::style2,           &garage::style3,
    &garage::style4,          &garage::style5,          &garage::style6,           &garage::style7,
    &garage::style8,          &garage::style9,          &garage::style10,
};

// These helpers skip a null object, so a label, button or panel may be left unset in the scene.
void show(GameObject* g) {
    if (g) g->setActive(true);
}
void hide(GameObject* g) {
    if (g) g->setActive(false);
}
void setShown(GameObject* g, bool shown) {
    if (g) g->setActive(shown);
}
void setText(Text* t, const std::string& s) {
    if (t) t->text = s;
}
GameObject* objectOf(Text* t) { return t ? &t->gameObject() : nullptr; }

// Entry i of a per-car table of the scene; 0 where the scene left it short.
int32_t entry(const std::vector<int32_t>& v, int i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0;
}

std::string money(int32_t amount) { return "$ " + std::to_string(amount); }

}  // namespace

garage::garage() {
    // The delayed call is found by this name, so it has to match the string update passes to
    // invoke, isInvoking and cancelInvoke.
    bindCall("disableDoubleClick", [this] { disableDoubleClick(); });
}

// A number outside 0..38 gives null here.
GameObject* garage::priceLabel(int item) const { return isLookItem(item) ? this->*kPriceLabels[item] : nullptr; }

// Here a bad number throws std::out_of_range instead; a negative one becomes a huge index and is
// caught the same way.
GameObject* garage::*garage::priceLabelField(int item) { return kPriceLabels.at(static_cast<size_t>(item)); }

// Points at the garage's own vectors, so the result must not outlive it. Colours for cars 6 and 9
// are handed over too, but applycarlook returns before reading them.
CarLookTables garage::lookTables() const {
    CarLookTables t;
    t.bodies = &allcars;
    t.wheels = {&alltires1, &alltires2, &alltires3, &alltires4};
    t.colours = {&car0colors, &car1colors, &car2colors, &car3colors, &car4colors,
                 &car5colors, &car6colors, &car7colors, &car8colors, &car9colors};
    t.tires = &cartires;
    t.styles = &carstyles;
    return t;
}

// ------------------------------------------------------------- browsing

void garage::start() {
    refreshgarage();
    if (imortalads::Instance) imortalads::Instance->runad();
}

void garage::update() {
    float dt = gameTime().deltaTime;
    if (onviewcar >= 0 && static_cast<size_t>(onviewcar) < mainplanes.size() && mainplanes[onviewcar]) {
        Transform& t = mainplanes[onviewcar]->transform();
        // The small turn stands on the left of the product, so it is applied after the current
        // rotation and goes about the up axis, not about an axis tilted with the object.
        t.setRotation(Quat::angleAxis(dt * 1.0f, Vec3::up()) * t.rotation());
    }

    if (Engine::get().input().backKeyDown()) {
        // Two presses within 0.3 seconds leave the garage. The timer runs from the first press and
        // is not restarted by later ones: presses at 0 and 0.2 seconds leave, while presses at 0
        // and 0.4 seconds each count as a first press.
        ++exitCount;
        if (!isInvoking("disableDoubleClick")) invoke("disableDoubleClick", 0.3f);
    }
    if (exitCount == 2) {
        cancelInvoke("disableDoubleClick");
        leave();
    }
}

void garage::disableDoubleClick() { exitCount = 0; }

// Has to be called after a change to the record or to onviewcar, as nothing else here redraws the
// screen. Without a progress record it leaves everything as it is.
void garage::refreshgarage() {
    alldata* data = alldata::Instance;
    if (!data) return;

    setText(allscoretext, money(data->allscore));
    setText(speedtext, std::to_string(entry(speeds, onviewcar)));
    setText(accelerationtext, std::to_string(entry(accelerations, onviewcar)));
    setText(breaktext, std::to_string(entry(breaks, onviewcar)));
    setText(steartext, std::to_string(entry(stears, onviewcar)));
    setText(carbrice, money(entry(carprices, onviewcar)));

    // The buttons are first set as for an unowned car and corrected below for an owned one, so
    // none keeps its state from the car viewed before.
    show(objectOf(carbrice));
    show(carbuybutton);
    hide(activecarbutton);

    // A bought item's label goes; refresh never brings one back.
    for (int item = 0; item < kLookItemCount; ++item)
        if (unlockFlag(*data, item)) hide(this->*kPriceLabels[item]);

    if (carOwned(*data, onviewcar)) {
        hide(objectOf(carbrice));
        hide(carbuybutton);
        setShown(activecarbutton, data->activecar != onviewcar);
        // Only an owned car gets its stored look; an unowned one keeps what its model shows.
        applycarlook(lookTables(), onviewcar);
    }
}

void garage::nextcar() {
    playClickSound();
    // The last step leads from car 8 to car 9; at car 9 only the click is heard.
    if (onviewcar > 8) return;
    ++onviewcar;
    // This object moves 3 units for each car, so position and index have to change together, or
    // the view and the buttons would refer to different cars.
    transform().setPosition(transform().position() + Vec3{3, 0, 0});
    refreshgarage();
}

void garage::breviuscar() {
    playClickSound();
    if (onviewcar < 1) return;
    --onviewcar;
    transform().setPosition(transform().position() - Vec3{3, 0, 0});
    refreshgarage();
}

// Each of the three panel buttons shows its own list and hides the other two, so the lists never
// overlap.
void garage::colorbutton() {
    show(colorscroll);
    hide(wheelscroll);
    hide(stylescroll);
    playClickSound();
}

void garage::wheelbutton() {
    hide(colorscroll);
    show(wheelscroll);
    hide(stylescroll);
    playClickSound();
}

void garage::stylebutton() {
    hide(colorscroll);
    hide(wheelscroll);
    show(stylescroll);
    playClickSound();
}

void garage::mainmenu() {
    playClickSound();
    leave();
}

// The menu button and the double back press both end here, so purchases and looks are saved before
// the scene changes.
void garage::leave() {
    saveandload::save();
    Engine::get().scenes().loadScene("mainmenu");
}

// ------------------------------------------------- purchases and looks

void garage::buycar() {
    playClickSound();
    alldata* data = alldata::Instance;
    if (!data) return;
    int32_t price = entry(carprices, onviewcar);
    // A score equal to the price is enough: 5000 buys a car priced 5000 and leaves 0.
    if (data->allscore < price) {
        show(error2);
    } else {
        carRecord(*data, onviewcar)[kOwnedElement] = 1;
        // Widened to 64 bits before the sign is changed, so the negation cannot overflow.
        addScore(data->allscore, -int64_t{price});
        show(error3);
    }
    refreshgarage();
}

void garage::activatecar() {
    playClickSound();
    alldata* data = alldata::Instance;
    if (!data) return;
    data->activecar = onviewcar;
    // For an owned car this hides the activate button again, as the car is now the active one.
    refreshgarage();
}

// Shared by the three item lists: first and count bound the items a list may pass, and apply is
// the method that puts an owned one on the car.
void garage::itemOptions(int item, int first, int count, void (garage::*apply)(int)) {
    playClickSound();
    alldata* data = alldata::Instance;
    // Only the buttons of this panel pass numbers, and only their own.
    if (!data || item < first || item >= first + count) return;
    if (unlockFlag(*data, item)) {
        hide(buyitembutton);
        (this->*apply)(item);
        show(error4);  // whatever the apply did, as the player pressed an owned item
    } else {
        show(buyitembutton);
        // Nothing is spent yet. A later press on another unowned item replaces this one, so
        // buyitem buys the last one pressed.
        itemtobuy = item;
    }
}

void garage::coloritemoptions(int item) { itemOptions(item, kFirstColourItem, kColourItems, &garage::colorapply); }
void garage::tireitemoptions(int item) { itemOptions(item, kFirstTyreItem, kTyreItems, &garage::tireapply); }
void garage::styleitemoptions(int item) { itemOptions(item, kFirstStyleItem, kStyleItems, &garage::styleapply); }

void garage::buyitem() {
    playClickSound();
    alldata* data = alldata::Instance;
    // The range test has to come before lookItem, which ends the program on a bad number.
    if (data && isLookItem(itemtobuy)) {
        int32_t price = lookItem(itemtobuy).price;
        if (data->allscore < price) {
            show(error2);
        } else {
            addScore(data->allscore, -int64_t{price});
            // The flag belongs to the item and not to a car, so one purchase serves all cars that
            // take this kind. It is set before the refresh, which reads it to hide the price
            // label. The look itself is not applied here; the player presses the item again for
            // that.
            unlockFlag(*data, itemtobuy) = true;
            refreshgarage();
            show(error3);
        }
    }
    // Hidden after a refused purchase too, so the item has to be pressed again for another try.
    hide(buyitembutton);
}

// Ownership is tested before accepted, so an unowned car 6 shows error1 and not the caller's
// refusal. The record changes only when both tests pass, and the refresh then repaints the model
// from it.
void garage::applyToRecord(int element, int32_t value, bool accepted, GameObject* refusal) {
    alldata* data = alldata::Instance;
    if (!data) return;
    if (!carOwned(*data, onviewcar)) {
        show(error1);
    } else if (!accepted) {
        show(refusal);
    } else {
        carRecord(*data, onviewcar)[static_cast<size_t>(element)] = value;
        refreshgarage();
    }
}

void garage::colorapply(int item) {
    playClickSound();
    int first = kFirstColourItem;
    if (item < first || item >= first + kColourItems) return;
    // On an owned car 6 or 9 this shows error5 and leaves the record alone.
    applyToRecord(kColourElement, item - first, carTakesColour(onviewcar), error5);
}

void garage::tireapply(int item) {
    playClickSound();
    int first = kFirstTyreItem;
    if (item < first || item >= first + kTyreItems) return;
    applyToRecord(kTyreElement, item - first, carTakesTyres(onviewcar), error6);
}

void garage::styleapply(int item) {
    playClickSound();
    int first = kFirstStyleItem;
    if (item < first || item >= first + kStyleItems) return;
    // Item 30 is stored as style 30 - 28 = 2. Owned cars 0, 1, 6 and 9 take no style and show
    // error7.
    applyToRecord(kStyleElement, item - first, carTakesStyle(onviewcar), error7);
}

}  // namespace mivrel
