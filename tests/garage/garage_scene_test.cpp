// The garage, built by its real builder and reached the way the player
// reaches it: start-up, loading screen, main menu, then the garage. The
// screen is driven through the script's operations and, where the wiring
// itself matters, through clicks on its buttons.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas_test_support.h"
#include "content/game_content.h"
#include "content/garage_tables.h"
#include "content/textures/car_textures.h"
#include "flow/clicksound.h"
#include "game_test_support.h"
#include "garage/car_catalogue.h"
#include "garage/garage.h"
#include "garage/look_record.h"
#include "platform/audio/audio_source.h"
#include "platform/input/input_system.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/ads_scripted.h"
#include "platform/storage/file_util.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"

namespace mivrel {
namespace {

// The timing tests count on this step: 0.2 seconds is six frames.
constexpr float kFrame = 1.0f / 30;
// Clicks and the layout test use the same screen size, so both work on the same button and panel
// positions.
constexpr int kW = 1280, kH = 720;

struct GarageTest : testing::GameTest {
    // Shared with the engine, so a test can still set whether an advert is loaded and read how
    // often one was shown.
    std::shared_ptr<ScriptedAdService> ads = std::make_shared<ScriptedAdService>();

    GarageTest() { frameTime = kFrame; }
    void SetUp() override {
        // Installed before the base set-up runs, so that whatever it starts already finds the
        // scripted service.
        engine->installAds(ads);
        // A fatal failure inside a called function only returns from that function; the macro
        // makes it end this one too.
        ASSERT_NO_FATAL_FAILURE(GameTest::SetUp());
        // Past the first save of a fresh start, so the file changes only
        // when the garage saves.
        run(40);
        // Later tests dereference load() or compare the file's bytes, so a save has to exist
        // before any of them begins.
        ASSERT_TRUE(saveandload::load().has_value());
        open();
    }

    // Opens the garage afresh and runs its first frame.
    void open() {
        engine->scenes().loadScene("garage");
        frame();
        frame();
        ASSERT_EQ(engine->scenes().activeSceneName(), "garage");
        ASSERT_NE(g(), nullptr);
    }
    // Runs by the engine's clock, not by a frame count. The small allowance absorbs rounding: six
    // frames may add up to slightly less than 0.2, and without it a seventh would run.
    void runSeconds(double s) {
        double until = engine->time().time + s - 1e-6;
        while (engine->time().time < until) frame();
    }

    // Looked up on each call because loading a scene replaces the garage; a pointer kept across
    // open() would be stale.
    garage* g() { return engine->scene().findObjectOfType<garage>(); }
    // The live record that the garage itself works on. Writing to it needs no save, but the screen
    // shows the change only after the next redraw.
    alldata& record() { return *alldata::Instance; }
    // A reference into the live record, in the order owned, colour, tyre, style; assigning to an
    // element changes the car's data directly.
    std::vector<int32_t>& car(int i) { return carRecord(record(), i); }

    // Steps with the real operations, so each step also clicks and redraws. If the target is
    // already on view nothing runs, and a test that has changed the record must call refreshgarage
    // itself. The target must be an existing car: at either end stepping stops moving, and the
    // loop would never finish.
    void viewCar(int target) {
        while (g()->onViewCar() < target) g()->nextcar();
        while (g()->onViewCar() > target) g()->breviuscar();
    }
    // Without a sound source both readings are -1, so a test that expects one more click fails
    // instead of passing by accident.
    int clicks() {
        AudioSource* click = soundObjectSource(1);
        return click ? click->playCount : -1;
    }
    // Takes the parents into account: a price label in a closed panel is not shown even though its
    // own activeSelf is still true. Null counts as not shown.
    bool shown(GameObject* o) { return o && o->activeInHierarchy(); }
    // The names come out in panel order, not in the order the messages appeared, so expected lists
    // have to be written in ascending order.
    std::vector<std::string> shownMessages() {
        std::vector<std::string> out;
        GameObject* panels[] = {g()->error1, g()->error2, g()->error3, g()->error4,
                                g()->error5, g()->error6, g()->error7};
        for (int i = 0; i < 7; ++i)
            if (shown(panels[i])) out.push_back("error" + std::to_string(i + 1));
        return out;
    }
    // Messages stay up for seconds, so one from an earlier step would still be listed beside the
    // one a test is about to check.
    void hideMessages() {
        for (GameObject* p :
             {g()->error1, g()->error2, g()->error3, g()->error4, g()->error5, g()->error6, g()->error7})
            p->setActive(false);
    }

    // The texture on a renderer's material, by name.
    static std::string tex(GameObject* o, size_t material = 0) {
        auto* r = o ? o->getComponent<MeshRenderer>() : nullptr;
        // "(none)" means there is no such renderer or material slot, "(plain)" a material without
        // a texture. A before and after comparison therefore works even on a car that lacks the
        // slot.
        if (!r || material >= r->materials.size()) return "(none)";
        const Texture& t = r->materials[material].mainTexture;
        return t ? t->name : "(plain)";
    }
    // Material 0 carries the paint and material 1 the style.
    std::string body(int c, size_t m = 0) { return tex(g()->allcars[c], m); }
    std::vector<std::string> wheels(int c) {
        return {tex(g()->alltires1[c]), tex(g()->alltires2[c]), tex(g()->alltires3[c]), tex(g()->alltires4[c])};
    }
    static std::vector<std::string> four(const std::string& s) { return {s, s, s, s}; }
    // Expected names are read from the content tables, so replacing a texture does not break the
    // tests. Colours have a table for each car; tyres and styles share one.
    static std::string colourTex(int c, int n) { return carColorTextures(c)[n]->name; }
    static std::string tyreTex(int n) { return tyreTextures()[n]->name; }
    static std::string styleTex(int n) { return styleTextures()[n]->name; }

    // The helper is handed the frame function so that it can run frames as part of the click.
    void clickOn(GameObject& control) {
        testing::clickOn(engine->scenes(), control, kW, kH, [this] { frame(); });
    }
    GameObject& named(const std::string& name) { return testing::named(engine->scene(), name); }
    // Uses up one frame, which is why callers that time two presses subtract kFrame from the wait
    // between them.
    void pressBack() {
        engine->input().keyDown(SDLK_ESCAPE);
        frame();
        engine->input().keyUp(SDLK_ESCAPE);
    }
};

// ------------------------------------------------------------ browsing

TEST_F(GarageTest, ANewRecordOpensOnCarZeroOwnedAndActive) {
    EXPECT_EQ(g()->onViewCar(), 0);
    EXPECT_EQ(g()->allscoretext->text, "$ 1000");
    EXPECT_FALSE(shown(&g()->carbrice->gameObject()));
    EXPECT_FALSE(shown(g()->carbuybutton));
    EXPECT_FALSE(shown(g()->activecarbutton));
    EXPECT_FALSE(shown(g()->buyitembutton));
    EXPECT_TRUE(shownMessages().empty());
    // A new record holds 1, 1, 0, 0 for this car: paint is entry 1, not the first one, while the
    // tyres are entry 0.
    EXPECT_EQ(body(0), colourTex(0, 1));
    EXPECT_EQ(wheels(0), four(tyreTex(0)));
}

TEST_F(GarageTest, EachCarShowsItsPriceAndRatingsFromTheTable) {
    for (int c = 0; c < kCarCount; ++c) {
        SCOPED_TRACE(c);
        viewCar(c);
        const GarageCar& t = garageCars()[c];
        EXPECT_EQ(g()->speedtext->text, std::to_string(t.speed));
        EXPECT_EQ(g()->accelerationtext->text, std::to_string(t.acceleration));
        EXPECT_EQ(g()->breaktext->text, std::to_string(t.brakes));
        EXPECT_EQ(g()->steartext->text, std::to_string(t.steering));
        // The text is set for the owned car as well, where the label is hidden, so this check
        // needs no exception for car 0.
        EXPECT_EQ(g()->carbrice->text, "$ " + std::to_string(t.price));
        bool owned = c == 0;
        EXPECT_EQ(shown(&g()->carbrice->gameObject()), !owned);
        EXPECT_EQ(shown(g()->carbuybutton), !owned);
        // Off for every car, for two reasons: car 0 is owned but already active, and the rest are
        // not owned.
        EXPECT_FALSE(shown(g()->activecarbutton));
    }
}

TEST_F(GarageTest, SteppingMovesTheViewThreeUnitsPerCarAndStopsAtTheEnds) {
    Transform& rig = g()->transform();
    // A copy, so it keeps the starting point while the rig moves. Only x is compared with a
    // tolerance; y and z have to stay exactly as they were.
    const Vec3 start = rig.position();
    for (int i = 0; i < 9; ++i) g()->nextcar();
    EXPECT_EQ(g()->onViewCar(), 9);
    EXPECT_NEAR(rig.position().x - start.x, 27, 1e-4);
    EXPECT_EQ(rig.position().y, start.y);
    EXPECT_EQ(rig.position().z, start.z);

    // At either end the arrow only clicks: nothing moves, nothing is redrawn.
    struct End {
        int car;
        void (garage::*step)();
    };
    for (End e : {End{9, &garage::nextcar}, End{0, &garage::breviuscar}}) {
        SCOPED_TRACE(e.car);
        viewCar(e.car);
        const Vec3 at = rig.position();
        // The score is changed without telling the garage, so "$ 4321" would appear only if the
        // step redrew the screen. It has to come after viewCar, whose own steps redraw.
        record().allscore = 4321;
        int before = clicks();
        (g()->*e.step)();
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(g()->onViewCar(), e.car);
        EXPECT_EQ(rig.position(), at);
        EXPECT_NE(g()->allscoretext->text, "$ 4321");
        // Puts the score and its label back, so the second round does not start with "$ 4321"
        // waiting to be drawn.
        record().allscore = 1000;
        g()->refreshgarage();
    }
    EXPECT_NEAR(rig.position().x, start.x, 1e-4);
}

TEST_F(GarageTest, TheCarsStandInARowThreeUnitsApart) {
    for (int c = 0; c < kCarCount; ++c) {
        // The spacing has to equal the distance the view moves per step; otherwise each step would
        // drift further from the car it is meant to show.
        Vec3 p = g()->mainplanes[c]->transform().position();
        EXPECT_NEAR(p.x, 3.0f * c, 1e-4) << c;
        EXPECT_NEAR(p.z, 0, 1e-4) << c;
        // Each car's model stands on its turntable, so the turntable turns it.
        EXPECT_EQ(g()->allcars[c]->transform().root().gameObject().name(), g()->mainplanes[c]->name());
    }
}

TEST_F(GarageTest, OnlyTheCarOnViewTurnsAtOneDegreePerSecond) {
    viewCar(2);
    std::vector<Quat> before;
    // Rotations are copied before time runs, since the turntables change in place.
    for (GameObject* p : g()->mainplanes) before.push_back(p->transform().rotation());
    runSeconds(3);
    for (int c = 0; c < kCarCount; ++c) {
        float turned = angleBetween(before[c], g()->mainplanes[c]->transform().rotation());
        if (c == 2) {
            // One degree per second for 3 seconds. The tolerance leaves room for one frame more or
            // less, about 0.033 degrees.
            EXPECT_NEAR(turned, 3.0f, 0.05f);
        } else {
            // Exactly zero: these turntables must not be touched at all, not merely turn too
            // little to notice.
            EXPECT_EQ(turned, 0.0f) << c;
        }
    }
    // About the vertical axis only.
    Vec3 up = g()->mainplanes[2]->transform().up();
    // A turn about the vertical leaves the up vector alone; any tilt would bring y below 1.
    EXPECT_NEAR(up.y, 1.0f, 1e-5);
}

TEST_F(GarageTest, ThePanelButtonsShowOnePanelEach) {
    struct Case {
        void (garage::*op)();
        bool colour, wheel, style;
    };
    // From the second row on, the panel of the row before is still open, so each press is checked
    // for closing a panel as well as for opening one.
    const Case cases[] = {{&garage::wheelbutton, false, true, false},
                          {&garage::stylebutton, false, false, true},
                          {&garage::colorbutton, true, false, false}};
    for (const Case& c : cases) {
        int before = clicks();
        (g()->*c.op)();
        EXPECT_EQ(clicks(), before + 1);
        EXPECT_EQ(shown(g()->colorscroll), c.colour);
        EXPECT_EQ(shown(g()->wheelscroll), c.wheel);
        EXPECT_EQ(shown(g()->stylescroll), c.style);
    }
}

TEST_F(GarageTest, EveryButtonOperationClicks) {
    // With no score, buyitem meets a locked item it cannot pay for, so the click is checked on a
    // refusal too. The list runs in order on one garage; the first two steps bring the view back
    // to car 0.
    record().allscore = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"nextcar", [&] { g()->nextcar(); }},
        {"breviuscar", [&] { g()->breviuscar(); }},
        {"buycar", [&] { g()->buycar(); }},
        {"activatecar", [&] { g()->activatecar(); }},
        {"coloritemoptions", [&] { g()->coloritemoptions(3); }},
        {"tireitemoptions", [&] { g()->tireitemoptions(12); }},
        {"styleitemoptions", [&] { g()->styleitemoptions(30); }},
        {"buyitem", [&] { g()->buyitem(); }},
        {"colorapply", [&] { g()->colorapply(3); }},
        {"tireapply", [&] { g()->tireapply(12); }},
        {"styleapply", [&] { g()->styleapply(30); }},
    };
    for (auto& [name, op] : ops) {
        int before = clicks();
        op();
        // At least one, because an operation may run another that clicks as well.
        EXPECT_GE(clicks(), before + 1) << name;
    }
}

// The buttons on the screen call the operations they are labelled for.
TEST_F(GarageTest, TheScreenButtonsAreWiredToTheirOperations) {
    clickOn(named("nextcar"));
    EXPECT_EQ(g()->onViewCar(), 1);
    clickOn(named("breviuscar"));
    EXPECT_EQ(g()->onViewCar(), 0);
    clickOn(named("wheelbutton"));
    EXPECT_TRUE(shown(g()->wheelscroll));
    clickOn(named("item13"));  // tire5, not bought yet
    EXPECT_TRUE(shown(g()->buyitembutton));
    EXPECT_EQ(g()->itemToBuy(), 13);
    record().allscore = 10000;
    // Depends on the click before it, which made item 13 the one to buy; the button itself carries
    // no item number.
    clickOn(*g()->buyitembutton);
    EXPECT_TRUE(record().tire5);
    EXPECT_FALSE(shown(g()->tire5brice));
    // The same button now applies the tyre, because it has been bought: item 13 is entry 13 - 9 =
    // 4.
    clickOn(named("item13"));
    EXPECT_EQ(car(0)[kTyreElement], 4);
    clickOn(named("nextcar"));
    record().allscore = garageCars()[1].price;
    clickOn(*g()->carbuybutton);
    EXPECT_EQ(car(1)[kOwnedElement], 1);
    // This button appears only once the car is owned, so the purchase has to come first.
    clickOn(*g()->activecarbutton);
    EXPECT_EQ(record().activecar, 1);
}

TEST_F(GarageTest, ArrowKeysStepAlongTheRow) {
    // The frame after the release lets the game see the key up, so two taps of the same key count
    // as two presses and not as one long one.
    auto tap = [&](int key) {
        engine->input().keyDown(key);
        frame();
        engine->input().keyUp(key);
        frame();
    };
    tap(SDLK_RIGHT);
    tap(SDLK_RIGHT);
    EXPECT_EQ(g()->onViewCar(), 2);
    tap(SDLK_LEFT);
    EXPECT_EQ(g()->onViewCar(), 1);
    EXPECT_EQ(g()->carbrice->text, "$ " + std::to_string(garageCars()[1].price));
}

// ------------------------------------------------------------ cars

TEST_F(GarageTest, BuyingACarTakesItsPriceOrSaysThereIsNotEnough) {
    viewCar(1);
    const int32_t price = garageCars()[1].price;
    // The new record holds 1000. If the price were no higher, the first attempt would succeed and
    // the refusal would go untested.
    ASSERT_GT(price, 1000);
    g()->buycar();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error2"});
    EXPECT_EQ(record().allscore, 1000);
    // A refused purchase leaves the whole record as it was, not just the owned flag.
    EXPECT_EQ(car(1), (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(shown(g()->carbuybutton));

    hideMessages();
    record().allscore = price;  // exactly the price buys, leaving 0
    g()->buycar();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error3"});
    EXPECT_EQ(record().allscore, 0);
    EXPECT_EQ(car(1)[kOwnedElement], 1);
    EXPECT_EQ(record().activecar, 0);  // buying does not make it active
    EXPECT_EQ(g()->allscoretext->text, "$ 0");
    EXPECT_FALSE(shown(&g()->carbrice->gameObject()));
    EXPECT_FALSE(shown(g()->carbuybutton));
    EXPECT_TRUE(shown(g()->activecarbutton));
}

TEST_F(GarageTest, ActivatingACarHidesTheButtonAtOnce) {
    // Written before viewCar so that the redraw on arriving at car 4 already finds it owned.
    car(4)[kOwnedElement] = 1;
    viewCar(4);
    EXPECT_TRUE(shown(g()->activecarbutton));
    g()->activatecar();
    EXPECT_EQ(record().activecar, 4);
    EXPECT_FALSE(shown(g()->activecarbutton));
    viewCar(0);  // car 0 is owned and no longer active
    EXPECT_TRUE(shown(g()->activecarbutton));
}

TEST_F(GarageTest, OnlyAnOwnedFlagOfExactlyOneCountsAsOwned) {
    // All of these are nonzero, so a test for "not zero" would wrongly take the car as owned.
    for (int32_t flag : {2, -1, INT_MAX}) {
        car(3)[kOwnedElement] = flag;
        viewCar(3);
        // Needed from the second round on: the view is then already on car 3, so viewCar does
        // nothing and the buttons would still show the previous flag.
        g()->refreshgarage();
        EXPECT_TRUE(shown(g()->carbuybutton)) << flag;
        EXPECT_FALSE(shown(g()->activecarbutton)) << flag;
    }
}

// ------------------------------------------------------------ look items

TEST_F(GarageTest, ALookItemIsBoughtOnceThenAppliedByPressingItAgain) {
    record().allscore = 20000;
    // The first press on a locked item only holds it for the buy button. Buying sets the flag and
    // takes the score, and only a second press puts the item on the car.
    g()->coloritemoptions(2);  // red, 5000
    EXPECT_TRUE(shown(g()->buyitembutton));
    EXPECT_EQ(g()->itemToBuy(), 2);
    EXPECT_TRUE(shownMessages().empty());
    EXPECT_EQ(car(0)[kColourElement], 1);

    g()->buyitem();
    EXPECT_TRUE(record().redcolor);
    EXPECT_EQ(record().allscore, 15000);
    EXPECT_EQ(g()->allscoretext->text, "$ 15000");
    EXPECT_FALSE(shown(g()->redcolorbrice));
    EXPECT_FALSE(shown(g()->buyitembutton));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error3"});
    EXPECT_EQ(car(0)[kColourElement], 1);  // bought, not yet on the car
    EXPECT_EQ(body(0), colourTex(0, 1));

    // The message of the purchase is still up here and would be listed together with error4.
    hideMessages();
    g()->coloritemoptions(2);
    EXPECT_EQ(car(0)[kColourElement], 2);
    EXPECT_EQ(body(0), colourTex(0, 2));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error4"});
    EXPECT_FALSE(shown(g()->buyitembutton));
    // Applying is free: the score is still 20000 - 5000.
    EXPECT_EQ(record().allscore, 15000);
}

TEST_F(GarageTest, NotEnoughScoreForAnItemHidesTheBuyButtonAndChangesNothing) {
    // One short of the price, to catch a comparison that is off by one.
    record().allscore = 14999;
    g()->styleitemoptions(29);  // style1, 15000
    g()->buyitem();
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error2"});
    EXPECT_FALSE(record().style1);
    EXPECT_EQ(record().allscore, 14999);
    EXPECT_FALSE(shown(g()->buyitembutton));
    // Here style1 is the garage's price label, while record().style1 is the flag for having bought
    // it. Its own state is asked for, as the style panel need not be open.
    EXPECT_TRUE(g()->style1->activeSelf());  // its price stays up
}

TEST_F(GarageTest, TheFreeFirstItemsAreBoughtWithNoScore) {
    // A price of 0 has to be payable with a score of 0, so the check must accept equality and may
    // not demand a score above zero.
    record().allscore = 0;
    for (int item : {0, 9, 28}) {
        SCOPED_TRACE(item);
        hideMessages();
        // The item has to go to the operation of its own panel; the other two ignore its number.
        if (item == 0) g()->coloritemoptions(item);
        if (item == 9) g()->tireitemoptions(item);
        if (item == 28) g()->styleitemoptions(item);
        g()->buyitem();
        EXPECT_TRUE(unlockFlag(record(), item));
        EXPECT_EQ(shownMessages(), std::vector<std::string>{"error3"});
        EXPECT_EQ(record().allscore, 0);
    }
}

TEST_F(GarageTest, EveryItemButtonSellsItsOwnItemAtItsCataloguePrice) {
    for (int item = 0; item < kLookItemCount; ++item) {
        SCOPED_TRACE(item);
        const LookItem& it = lookItem(item);
        // Topped up on each round so that the difference is one price alone: item 1 leaves 100000
        // - 5000 = 95000.
        record().allscore = 100000;
        // Asks for a visible label only where one can be expected: for a colour, and only while
        // the colour panel is open. Labels in closed panels pass.
        ASSERT_TRUE(shown(g()->priceLabel(item)) || it.kind != LookKind::Colour || !shown(g()->colorscroll));
        EXPECT_EQ(g()->priceLabel(item)->getComponent<Text>()->text, "$ " + std::to_string(it.price));
        EXPECT_EQ(g()->priceLabel(item)->name(), it.priceLabel);
        if (it.kind == LookKind::Colour) g()->coloritemoptions(item);
        if (it.kind == LookKind::Tyres) g()->tireitemoptions(item);
        if (it.kind == LookKind::Style) g()->styleitemoptions(item);
        g()->buyitem();
        EXPECT_EQ(record().allscore, 100000 - it.price);
        EXPECT_TRUE(unlockFlag(record(), item));
        EXPECT_FALSE(g()->priceLabel(item)->activeSelf());
    }
}

TEST_F(GarageTest, APriceLabelHiddenByAPurchaseStaysHidden) {
    record().allscore = 50000;
    // Item 20 is the tyre whose flag ends in 12, hence the tire12 label below.
    g()->tireitemoptions(20);
    g()->buyitem();
    ASSERT_FALSE(shown(g()->tire12brice));
    // Stepping and switching panels both redraw the screen, and neither may bring the label back.
    // Car 9 is among them because it takes no tyres.
    for (int c : {3, 9, 0}) {
        viewCar(c);
        g()->wheelbutton();
        g()->colorbutton();
        g()->wheelbutton();
        // Asks about the label itself, so a closed panel around it cannot make the check pass.
        EXPECT_FALSE(g()->tire12brice->activeSelf());
    }
    // Labels of items not bought are left as they are.
    EXPECT_TRUE(g()->tire13brice->activeSelf());
}

TEST_F(GarageTest, ALookChangeOnACarNotOwnedOnlySaysBuyTheCarFirst) {
    // The items are marked as bought directly, so each press tries to apply its item instead of
    // holding it for the buy button.
    record().redcolor = record().tire3 = record().style3 = true;
    viewCar(5);
    const std::vector<int32_t> before = car(5);
    const std::string paint = body(5);
    struct Case {
        void (garage::*op)(int);
        int item;
    };
    for (Case c : {Case{&garage::coloritemoptions, 2}, Case{&garage::tireitemoptions, 11},
                   Case{&garage::styleitemoptions, 31}}) {
        hideMessages();
        (g()->*c.op)(c.item);
        // error1 stands first because the list follows panel numbers, whichever message was raised
        // first.
        EXPECT_EQ(shownMessages(), (std::vector<std::string>{"error1", "error4"}));
        EXPECT_EQ(car(5), before);
        EXPECT_EQ(body(5), paint);
    }
}

TEST_F(GarageTest, CarsThatRefuseAChangeSayWhichChange) {
    record().redcolor = record().tire3 = record().style3 = true;
    // All three cars are owned, so a refusal can only come from the kind of change and not from
    // error1.
    for (int c : {0, 6, 9}) car(c)[kOwnedElement] = 1;
    struct Case {
        int car;
        void (garage::*op)(int);
        int item;
        const char* message;
    };
    const Case cases[] = {
        {6, &garage::coloritemoptions, 2, "error5"},  {9, &garage::coloritemoptions, 2, "error5"},
        {6, &garage::tireitemoptions, 11, "error6"},  {9, &garage::tireitemoptions, 11, "error6"},
        {6, &garage::styleitemoptions, 31, "error7"}, {9, &garage::styleitemoptions, 31, "error7"},
        {0, &garage::styleitemoptions, 31, "error7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "car " << c.car << " item " << c.item);
        viewCar(c.car);
        hideMessages();
        const std::vector<int32_t> before = car(c.car);
        const std::string paint = body(c.car), style = body(c.car, 1);
        (g()->*c.op)(c.item);
        // Built with the case's own message first, then sorted, since error4 comes before error5,
        // error6 and error7 in shownMessages. Sorting as text is enough while the numbers have one
        // digit.
        std::vector<std::string> expected{c.message, "error4"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shownMessages(), expected);
        EXPECT_EQ(car(c.car), before);
        EXPECT_EQ(body(c.car), paint);
        EXPECT_EQ(body(c.car, 1), style);
    }
    // Item 31 would have stored 31 - 28 = 3 here.
    EXPECT_EQ(car(0)[kStyleElement], 0);
}

TEST_F(GarageTest, ATyreOnCarTwoGoesOnAllFourWheels) {
    record().tire5 = true;
    car(2)[kOwnedElement] = 1;
    viewCar(2);
    g()->tireitemoptions(13);
    EXPECT_EQ(car(2)[kTyreElement], 4);
    // The four wheels live in four separate lists, so one that was forgotten would show up as a
    // single differing name.
    EXPECT_EQ(wheels(2), four(tyreTex(4)));
    EXPECT_EQ(shownMessages(), std::vector<std::string>{"error4"});
}

TEST_F(GarageTest, AStyleGoesOnTheSecondMaterialOfTheCarsThatTakeOne) {
    record().style7 = true;
    // These are the cars for which carTakesStyle is true. Item 35 is entry 35 - 28 = 7.
    for (int c : {2, 3, 4, 5, 7, 8}) {
        SCOPED_TRACE(c);
        car(c)[kOwnedElement] = 1;
        viewCar(c);
        g()->styleitemoptions(35);
        EXPECT_EQ(car(c)[kStyleElement], 7);
        EXPECT_EQ(body(c, 1), styleTex(7));
    }
}

TEST_F(GarageTest, ALockedItemHeldAcrossCarsIsWhatTheBuyButtonBuys) {
    record().allscore = 30000;
    car(3)[kOwnedElement] = 1;
    // Pressed while car 0 is on view, which takes no style: holding a locked item does not depend
    // on whether the car could wear it.
    g()->styleitemoptions(33);  // style5, held
    // Car 3 is owned and does take a style, so if buying also applied the item, the comparison of
    // the records below would show it.
    viewCar(3);
    g()->colorbutton();
    EXPECT_TRUE(shown(g()->buyitembutton));
    EXPECT_EQ(g()->itemToBuy(), 33);
    // Copies of all the records, since car() returns references that would change along with the
    // originals.
    std::vector<std::vector<int32_t>> before;
    for (int c = 0; c < kCarCount; ++c) before.push_back(car(c));
    g()->buyitem();
    EXPECT_TRUE(record().style5);
    EXPECT_EQ(record().allscore, 15000);
    for (int c = 0; c < kCarCount; ++c) EXPECT_EQ(car(c), before[c]) << c;

    // Another locked item replaces the held one; an owned one hides the button.
    g()->tireitemoptions(15);
    // Pressed without buying item 15 first, so the hold has to move from one locked item to
    // another, across panels.
    g()->coloritemoptions(7);
    EXPECT_EQ(g()->itemToBuy(), 7);
    record().whitecolor = true;
    g()->coloritemoptions(0);
    EXPECT_FALSE(shown(g()->buyitembutton));
}

TEST_F(GarageTest, ChangingOneCarsColourLeavesEveryOtherCarAsItWas) {
    record().greencolor = true;
    car(3)[kOwnedElement] = 1;
    // Every car has its own colour table, so the names also reveal a car painted from another
    // car's table.
    std::vector<std::string> before;
    for (int c = 0; c < kCarCount; ++c) before.push_back(body(c));
    viewCar(3);
    g()->coloritemoptions(4);
    EXPECT_EQ(body(3), colourTex(3, 4));
    for (int c = 0; c < kCarCount; ++c)
        if (c != 3) {
            EXPECT_EQ(body(c), before[c]) << c;
        }
}

TEST_F(GarageTest, ItemNumbersOfAnotherPanelAreIgnored) {
    // Plenty of score, so a lack of it cannot be why nothing is offered for sale.
    record().allscore = 50000;
    // 12 is a tyre and 3 a colour, each given to the wrong panel; 28 is the first item after the
    // tyres, and 39 and 40 lie after the last item, 38.
    g()->coloritemoptions(12);
    g()->tireitemoptions(3);
    g()->styleitemoptions(40);
    g()->colorapply(-1);
    g()->tireapply(28);
    g()->styleapply(39);
    EXPECT_FALSE(shown(g()->buyitembutton));
    EXPECT_TRUE(shownMessages().empty());
    // Still the look of a new record, so no ignored number reached the car.
    EXPECT_EQ(car(0), (std::vector<int32_t>{1, 1, 0, 0}));
}

// ------------------------------------------------------------ a damaged save

// Values a damaged save may hold show the first entry of each table; cars 6
// and 9 keep the look they were made with.
TEST_F(GarageTest, OutOfRangeRecordsShowTheFirstEntryOnEveryCar) {
    // Taken before any record is damaged; afterwards there would be no good look to compare with.
    const std::string made6 = body(6), made9 = body(9);
    const std::vector<std::string> wheels6 = wheels(6);
    // 19 is the first index after the tyre entries, items 9 to 27, and is past the shorter colour
    // and style tables too.
    for (int32_t bad : {-1, 19, 1000, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(bad);
        for (int c = 0; c < kCarCount; ++c) car(c) = {1, bad, bad, bad};
        for (int c = 0; c < kCarCount; ++c) {
            viewCar(c);
            // On the first round the view is already on car 0, so viewCar does not redraw it and
            // the damaged record would go unseen.
            g()->refreshgarage();
            if (c == 6 || c == 9) continue;
            EXPECT_EQ(body(c), colourTex(c, 0)) << c;
            EXPECT_EQ(wheels(c), four(tyreTex(0))) << c;
            if (carTakesStyle(c)) {
                EXPECT_EQ(body(c, 1), styleTex(0)) << c;
            }
        }
        EXPECT_EQ(body(6), made6);
        EXPECT_EQ(body(9), made9);
        EXPECT_EQ(wheels(6), wheels6);
    }
}

// ------------------------------------------------------------ messages

TEST_F(GarageTest, MessagesThatShowTogetherDoNotCoverEachOther) {
    // They have to be active together, because the layout is taken once for the whole canvas.
    for (GameObject* p : {g()->error1, g()->error2, g()->error3, g()->error4, g()->error5, g()->error6, g()->error7})
        p->setActive(true);
    std::vector<ScreenRect> rects;
    for (auto& e : layoutCanvas(engine->scenes(), kW, kH))
        for (GameObject* p :
             {g()->error1, g()->error2, g()->error3, g()->error4, g()->error5, g()->error6, g()->error7})
            if (e.object == p) rects.push_back(e.screen);
    // Guards the loops below: a panel missing from the layout would otherwise just leave its pairs
    // unchecked.
    ASSERT_EQ(rects.size(), 7u);
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j) {
            // Two rectangles are apart if one ends before the other begins on either axis;
            // touching edges are allowed.
            bool apart = rects[i].x1 <= rects[j].x0 || rects[j].x1 <= rects[i].x0 || rects[i].y1 <= rects[j].y0 ||
                         rects[j].y1 <= rects[i].y0;
            EXPECT_TRUE(apart) << "error" << i + 1 << " and error" << j + 1;
        }
}

TEST_F(GarageTest, MessagesHaveTheirWordsAndHideThemselvesAfterFourSeconds) {
    // The texts are compared letter for letter, with the spelling the game shows.
    const char* english[7] = {"you sould buy the car first",
                              "not enouph score",
                              "buy done",
                              "change done",
                              "you can not change this car color",
                              "you can not change this car tires",
                              "you can not change this car style"};
    GameObject* panels[7] = {g()->error1, g()->error2, g()->error3, g()->error4, g()->error5, g()->error6, g()->error7};
    for (int i = 0; i < 7; ++i) {
        panels[i]->setActive(true);
        Text* t = panels[i]->getComponentInChildren<Text>();
        ASSERT_NE(t, nullptr);
        frame();  // its label is set when it first runs
        EXPECT_EQ(t->text, english[i]);
    }
    // A fresh visit: a panel hidden by other means keeps the time it was shown.
    open();
    record().allscore = 0;
    viewCar(1);
    g()->buycar();
    // 3.9 and then 4.1 seconds lie on either side of the limit, so the result does not hang on
    // which frame reaches exactly 4.
    runSeconds(3.9);
    EXPECT_TRUE(shown(g()->error2));
    runSeconds(0.2);
    EXPECT_FALSE(shown(g()->error2));
}

// ------------------------------------------------------------ leaving

TEST_F(GarageTest, TwoBackPressesWithinAFifthOfASecondSaveAndLeave) {
    record().allscore = 30000;
    g()->coloritemoptions(6);
    g()->buyitem();  // purple: 10000
    pressBack();
    EXPECT_EQ(g()->backPressCount(), 1);
    // The first press has already taken one frame, so the second comes 0.2 seconds after it.
    runSeconds(0.2 - kFrame);
    // One press alone must not save: the purchase, 30000 - 10000 = 20000, is so far only in the
    // live record.
    EXPECT_NE(saveandload::load()->allscore, 20000);
    pressBack();
    frame();
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    auto saved = saveandload::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->allscore, 20000);
    EXPECT_TRUE(saved->purblecolor);
}

TEST_F(GarageTest, TwoBackPressesHalfASecondApartDoNothing) {
    // Makes the live record differ from the file, so that an unwanted save would change its bytes.
    record().allscore = 777;
    const auto before = readWholeFile(saveandload::path()).value_or(std::vector<uint8_t>{});
    pressBack();
    runSeconds(0.5 - kFrame);
    // The first press has been forgotten by now, which is why the next one counts as 1 again and
    // not as 2.
    EXPECT_EQ(g()->backPressCount(), 0);
    pressBack();
    frame();
    EXPECT_EQ(engine->scenes().activeSceneName(), "garage");
    EXPECT_EQ(g()->backPressCount(), 1);
    EXPECT_EQ(readWholeFile(saveandload::path()).value_or(std::vector<uint8_t>{}), before);
    // The window closes 0.3 s after the press that opened it.
    runSeconds(0.3);
    EXPECT_EQ(g()->backPressCount(), 0);
}

TEST_F(GarageTest, TheBackButtonSavesAndOpensTheMenuDirectly) {
    const auto before = readWholeFile(saveandload::path()).value_or(std::vector<uint8_t>{});
    car(2)[kOwnedElement] = 1;
    record().allscore = 5;
    g()->activatecar();
    // Gives a save triggered by the changes above some frames to happen in before the file is
    // compared.
    run(10);
    // Nothing is written while the player is in the garage.
    EXPECT_EQ(readWholeFile(saveandload::path()).value_or(std::vector<uint8_t>{}), before);
    clickOn(named("backbutton"));
    EXPECT_EQ(engine->scenes().activeSceneName(), "mainmenu");
    auto saved = saveandload::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->allscore, 5);
    EXPECT_EQ((*saved->car2)[kOwnedElement], 1);
}

TEST_F(GarageTest, TheGarageOpensOnCarZeroWhicheverCarIsActive) {
    car(7)[kOwnedElement] = 1;
    record().activecar = 7;
    // Moves the view away from the start first; otherwise the position check below would pass even
    // if opening did not reset it.
    viewCar(7);
    open();
    EXPECT_EQ(g()->onViewCar(), 0);
    EXPECT_NEAR(g()->transform().position().x, 0, 1e-4);
}

TEST_F(GarageTest, OpeningTheGarageAsksForAnAdvertAndWorksWithoutOne) {
    ads->video->loaded = true;
    // Read after the set-up, which has already opened the garage once, so that only the next
    // opening is counted.
    int before = ads->video->showCount;
    open();
    EXPECT_EQ(ads->video->showCount, before + 1);
    ads->video->loaded = false;
    open();
    // The score label is filled in when the garage opens, so its text shows that opening went
    // through without an advert.
    EXPECT_EQ(g()->allscoretext->text, "$ 1000");
}

}  // namespace
}  // namespace mivrel
