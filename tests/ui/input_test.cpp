// Pointers on the canvas, keys and controllers through binding tables.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "platform/input/axes.h"
#include "platform/input/input_bindings.h"
#include "platform/input/input_system.h"
#include "platform/ui/ui_hit.h"
#include "ui_test_support.h"

namespace mivrel {
namespace {

using testing::addRect;

// Buttons at known places of a 1280x720 screen (y down in the events).
struct InputFixture : testing::UiFixture, ::testing::Test {
    // Bound while the fixture is being built, which works because the base that supplies the
    // engine is constructed before this member. Replacing the engine during a test would leave the
    // reference dangling.
    InputSystem& in = engine->input();
    // The buttons' callbacks append here, so the tests can compare the order of calls as well as
    // their number.
    std::vector<std::string> calls;

    // A button whose rect is x0..x1, y0..y1 in window pixels at 1280x720.
    Button& button(Scene& s, const std::string& name, float x0, float y0, float x1, float y1,
                   Transform* parent = nullptr) {
        GameObject& g = s.createObject(name, parent);
        // Positions relative to the parent's bottom-left corner in reference pixels.
        float px = 0, py = 0;
        // Subtracting the parent's anchored position gives the right offset only for a parent made
        // with the same bottom-left anchors directly on the canvas. A deeper parent's position is
        // relative to its own parent.
        if (parent) {
            auto* pr = parent->gameObject().getComponent<UiRect>();
            px = pr->anchoredPosition.x;
            py = pr->anchoredPosition.y;
        }
        // Flips y and makes the position local. For "inner" at 120,110 to 160,140 inside "a",
        // whose position is (100, 520), this gives (20, 60) and a size of 40 by 30.
        addRect(g, {0, 0}, {0, 0}, {0, 0}, {x0 - px, (720 - y1) - py}, {x1 - x0, y1 - y0});
        auto& b = g.addComponent<Button>();
        // The name is captured by copy, since the callback runs long after the argument has gone.
        b.onPress = [this, name] { calls.push_back(name + " press"); };
        b.onRelease = [this, name] { calls.push_back(name + " release"); };
        b.onClick = [this, name] { calls.push_back(name + " click"); };
        return b;
    }
    // Takes the input in first and steps the engine second. The size must stay 1280x720, because
    // the coordinates used by the tests are read at scale 1.
    void frame() {
        in.beginFrame(engine->scenes(), 1280, 720);
        engine->frame(1.0f / 60);
    }
    // Swapping empties the record, so the next expectation sees only the calls made since this
    // one.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

using Calls = std::vector<std::string>;

TEST_F(InputFixture, TopmostControlTakesTheHitAndPanelsShieldWhatLiesUnder) {
    Button *a = nullptr, *b = nullptr, *inner = nullptr, *under = nullptr;
    GameObject* panel = nullptr;
    open([&](Scene& s) {
        a = &button(s, "a", 100, 100, 300, 200);
        b = &button(s, "b", 250, 150, 450, 250);  // overlaps a, made later: on top
        inner = &button(s, "inner", 120, 110, 160, 140, &a->gameObject().transform());
        under = &button(s, "under", 600, 300, 800, 400);
        panel = &s.createObject("panel");
        // Counted with y down the panel covers 550..850 by 250..450, which contains the whole of
        // "under".
        addRect(*panel, {0, 0}, {0, 0}, {0, 0}, {550, 720 - 450}, {300, 200});  // covers "under"
        panel->addComponent<UiImage>();
        GameObject& label = s.createObject("label", &b->gameObject().transform());
        // Stretched over the button with no margins, the label lies above it everywhere; if it
        // took hits, the button could not be reached.
        addRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        label.addComponent<Text>().text = "B";  // texts let the pointer through to their button
    });
    auto hitAt = [&](float x, float y) { return hitTest(engine->scenes(), 1280, 720, x, y); };
    EXPECT_EQ(hitAt(150, 180).button, a);
    EXPECT_EQ(hitAt(280, 180).button, b);        // the overlap goes to the later one
    EXPECT_EQ(hitAt(400, 200).button, b);        // through the label
    EXPECT_EQ(hitAt(130, 120).button, inner);    // a child over its parent
    EXPECT_EQ(hitAt(700, 350).button, nullptr);  // under the panel
    // The panel is reported as the element although there is no button, which tells a shielded
    // point from the empty spot tested next.
    EXPECT_EQ(hitAt(700, 350).element, panel);
    EXPECT_EQ(hitAt(1000, 600).element, nullptr);
    panel->setActive(false);
    EXPECT_EQ(hitAt(700, 350).button, under);
    panel->setActive(true);
    // The panel stays active here; switching off its image as a target is enough to let the
    // pointer reach what lies under it.
    panel->getComponent<UiImage>()->raycastTarget = false;
    EXPECT_EQ(hitAt(700, 350).button, under);
    b->gameObject().setActive(false);
    EXPECT_EQ(hitAt(280, 180).button, a);  // hidden controls are not hit
}

// A pointer belongs to the button it went down on, and to no other until it is lifted. The
// callbacks come in the order of the events, across fingers, even when several events fall in the
// same frame.
TEST_F(InputFixture, EachFingerPressesAndReleasesItsOwnButton) {
    open([&](Scene& s) {
        button(s, "gas", 1000, 500, 1200, 700);
        button(s, "left", 50, 500, 200, 700);
        button(s, "right", 250, 500, 400, 700);
    });
    in.pointerDown(0, 1100, 600);  // gas
    in.pointerDown(1, 100, 600);   // left
    frame();
    EXPECT_EQ(take(), (Calls{"gas press", "left press"}));
    EXPECT_EQ(in.heldPointers(), 2);
    // Finger 1 slides from left to right: left lets go, right is not pressed
    // by a sliding finger, the gas stays held.
    in.pointerMove(1, 150, 610);
    // x = 300 is past the left button's edge at 200 and inside "right", which begins at 250. The
    // move before it, to 150, stays on "left" and must cause nothing.
    in.pointerMove(1, 300, 610);
    frame();
    EXPECT_EQ(take(), (Calls{"left release"}));
    in.pointerUp(1, 300, 610);
    frame();
    EXPECT_TRUE(take().empty());  // no click on "right" nor on "left"
    // A new finger going down on "right" does press it, unlike the one that slid there. It comes
    // before the gas is lifted, hence the order expected below.
    in.pointerDown(2, 300, 600);
    in.pointerUp(0, 1100, 650);  // lifted inside: release then click
    frame();
    EXPECT_EQ(take(), (Calls{"right press", "gas release", "gas click"}));
    EXPECT_EQ(in.heldPointers(), 1);
    in.pointerUp(2, 300, 600);
    frame();
    EXPECT_EQ(take(), (Calls{"right release", "right click"}));
    EXPECT_EQ(in.heldPointers(), 0);
}

// A button is pressed by the first finger and released by the last, so the second finger going
// down adds no call. The click depends on where that last finger is lifted, not on the one that
// slid away.
TEST_F(InputFixture, TwoFingersOnOneButtonHoldItUntilTheLastLifts) {
    open([&](Scene& s) { button(s, "gas", 1000, 500, 1200, 700); });
    in.pointerDown(0, 1050, 600);
    in.pointerDown(1, 1150, 600);
    frame();
    EXPECT_EQ(take(), (Calls{"gas press"}));
    // x = 900 lies outside the gas button, which starts at 1000.
    in.pointerMove(0, 900, 600);  // one slides off: still held by the other
    in.pointerUp(0, 900, 600);
    frame();
    EXPECT_TRUE(take().empty());
    in.pointerUp(1, 1150, 600);
    frame();
    EXPECT_EQ(take(), (Calls{"gas release", "gas click"}));
}

TEST_F(InputFixture, MouseClicksAndPressedFlag) {
    Button* b = nullptr;
    open([&](Scene& s) { b = &button(s, "ok", 500, 300, 700, 400); });
    // The mouse uses pointer id -1 in these tests, apart from the finger ids, which start at 0.
    in.pointerDown(-1, 600, 350);
    frame();
    EXPECT_TRUE(b->pressed);
    in.pointerUp(-1, 600, 350);
    frame();
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(take(), (Calls{"ok press", "ok release", "ok click"}));
    // A disabled button gets neither press nor release, not just no click.
    b->interactable = false;
    in.pointerDown(-1, 600, 350);
    in.pointerUp(-1, 600, 350);
    frame();
    EXPECT_TRUE(take().empty());
}

// Losing the button ends the hold silently: no release or click follows, neither at once nor when
// the finger is lifted later. Scripts that act on a press cannot count on a matching release in
// this case.
TEST_F(InputFixture, HeldButtonThatGoesAwayIsDroppedWithoutCalls) {
    Button* b = nullptr;
    open([&](Scene& s) { b = &button(s, "brake", 500, 300, 700, 400); });
    in.pointerDown(3, 600, 350);
    frame();
    EXPECT_EQ(take(), (Calls{"brake press"}));
    b->gameObject().setActive(false);
    // Checked before any frame runs, so hiding the object must itself clear the flag and drop the
    // pointer.
    EXPECT_FALSE(b->pressed);
    EXPECT_EQ(in.heldPointers(), 0);
    // The button is back under the finger before it lifts, yet the lift must not count, because
    // the earlier hold is over.
    b->gameObject().setActive(true);
    in.pointerUp(3, 600, 350);
    frame();
    EXPECT_TRUE(take().empty());
    // Destroyed while held: nothing dangles.
    in.pointerDown(3, 600, 350);
    frame();
    // `b` must not be used from here on. The pointer is still down when the object goes, and the
    // later lift has to find nothing to call.
    engine->scene().destroy(b->gameObject());
    frame();
    in.pointerUp(3, 600, 350);
    frame();
    EXPECT_EQ(take(), (Calls{"brake press"}));
}

// A flip needs both the press and the lift inside the rect, which spans 100..400 by 100..200 in
// window pixels. A small move within it, as from (200, 150) to (210, 160), does not spoil the
// click.
TEST_F(InputFixture, ToggleFlipsOnClickInsideOnly) {
    Toggle* t = nullptr;
    GameObject* check = nullptr;
    std::vector<bool> changes;
    open([&](Scene& s) {
        GameObject& g = s.createObject("music");
        addRect(g, {0, 0}, {0, 0}, {0, 0}, {100, 720 - 200}, {300, 100});
        check = &s.createObject("check", &g.transform());
        addRect(*check, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {20, 20});
        t = &g.addComponent<Toggle>();
        t->graphic = check;
        // The starting state is set before the callback is attached, so `changes` holds nothing
        // but the flips made by clicks.
        t->setIsOn(true, false);
        t->onValueChanged = [&](bool on) { changes.push_back(on); };
    });
    EXPECT_TRUE(check->activeSelf());
    in.pointerDown(0, 200, 150);
    in.pointerUp(0, 210, 160);
    frame();
    EXPECT_FALSE(t->isOn());
    // The graphic's active flag follows the toggle's state, so the tick disappears when it is
    // switched off.
    EXPECT_FALSE(check->activeSelf());
    in.pointerDown(0, 200, 150);
    in.pointerMove(0, 900, 150);  // slid off: no flip
    in.pointerUp(0, 900, 150);
    frame();
    EXPECT_FALSE(t->isOn());
    in.pointerDown(-1, 200, 150);
    in.pointerUp(-1, 200, 150);
    frame();
    EXPECT_TRUE(t->isOn());
    EXPECT_TRUE(check->activeSelf());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// The driving layout bound to recorders of the operation names.
struct DrivingFixture : InputFixture {
    InputBindings* bindings = nullptr;
    void SetUp() override {
        InputFixture::SetUp();
        open([&](Scene& s) {
            bindings = &s.createObject("controls").addComponent<InputBindings>();
            // The recorder keeps the pointer, not a copy of the text, which is fine for string
            // literals because they last as long as the program.
            auto rec = [this](const char* op) { return [this, op] { calls.push_back(op); }; };
            // The operations are told apart by position alone, so this list must keep the order
            // that `addDriving` takes; two swapped entries would still compile.
            bindings->addDriving({rec("up"), rec("down"), rec("nothing2"), rec("right"), rec("left"), rec("nothing1"),
                                  rec("breakin"), rec("breakout"), rec("frontlights"), rec("camposchange"),
                                  rec("hornon"), rec("hornoff"), rec("recover")});
        });
    }
};

// Checks that operations fire on a change of the combined state of their keys rather than on raw
// key events. Up and W act as one: letting go of the first while the second is held calls nothing,
// and the neutral operation comes when both are up.
TEST_F(DrivingFixture, KeysCallEachPressAndReleaseOncePerChange) {
    struct Step {
        std::vector<std::pair<int, bool>> keys;  // key, down
        Calls expected;
    };
    // The steps share one keyboard state, so a row relies on the keys left down by those before it
    // and cannot be moved or removed on its own.
    const std::vector<Step> steps = {
        {{{SDLK_UP, true}}, {"up"}},
        {{{SDLK_UP, true}}, {}},   // a repeat of a held key is no change
        {{{SDLK_w, true}}, {}},    // the other accelerate key: still "up"
        {{{SDLK_UP, false}}, {}},  // W still holds it
        {{{SDLK_w, false}}, {"nothing2"}},
        {{{SDLK_RIGHT, true}}, {"right"}},
        {{{SDLK_a, true}}, {"left"}},    // the latest wins
        {{{SDLK_a, false}}, {"right"}},  // back to the key still held
        {{{SDLK_RIGHT, false}}, {"nothing1"}},
        {{{SDLK_SPACE, true}, {SDLK_s, true}}, {"breakin", "down"}},
        {{{SDLK_SPACE, false}, {SDLK_s, false}}, {"breakout", "nothing2"}},
        {{{SDLK_l, true}, {SDLK_l, false}, {SDLK_c, true}},
         {"frontlights", "camposchange"}},  // a tap within a frame counts
        {{{SDLK_c, false}}, {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // The keys of a step go in before a single frame, which is how a tap of L can start and
        // end between two frames and still be counted.
        for (auto [k, down] : steps[i].keys) down ? in.keyDown(k) : in.keyUp(k);
        frame();
        EXPECT_EQ(take(), steps[i].expected) << "step " << i;
    }
}

// The gap between pressing and releasing keeps a stick that trembles near the limit from firing
// repeatedly. These values place the press point between 0.45 and 0.55 and the release point
// between 0.25 and 0.35, so 0.35 holds a press but would not start one.
TEST_F(DrivingFixture, ControllerThresholdsHaveHysteresis) {
    struct Step {
        int axis;
        float value;
        Calls expected;
    };
    const int X = SDL_CONTROLLER_AXIS_LEFTX, RT = SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
              LT = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    // Like the key steps, these build on each other. Going from -0.7 to 0.8 calls "right"
    // directly, with no "nothing1" between, and dropping the left trigger returns to "up" because
    // the right one is still pulled.
    const std::vector<Step> steps = {
        {X, 0.45f, {}},                                                           // below the press threshold
        {X, 0.55f, {"right"}},   {X, 0.35f, {}},                                  // between the thresholds: still held
        {X, 0.55f, {}},          {X, 0.25f, {"nothing1"}},                        // below the release threshold
        {X, -0.7f, {"left"}},    {X, 0.8f, {"right"}},                            // straight across: the other side
        {X, 0.0f, {"nothing1"}}, {RT, 1.0f, {"up"}},       {LT, 0.9f, {"down"}},  // both pedals: the later one
        {LT, 0.0f, {"up"}},      {RT, 0.1f, {"nothing2"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        in.controllerAxis(steps[i].axis, steps[i].value);
        frame();
        EXPECT_EQ(take(), steps[i].expected) << "step " << i;
    }
    in.controllerButton(SDL_CONTROLLER_BUTTON_A, true);
    in.controllerButton(SDL_CONTROLLER_BUTTON_B, true);
    frame();
    in.controllerButton(SDL_CONTROLLER_BUTTON_A, false);
    in.controllerButton(SDL_CONTROLLER_BUTTON_B, false);
    frame();
    // The record covers both frames. A has an operation for going down and one for coming up,
    // while B acts on the press alone, so its release adds no entry.
    EXPECT_EQ(take(), (Calls{"breakin", "frontlights", "breakout"}));
}

// While the object is inactive the input system still tracks the keys, and the bindings compare
// with that state when they return. A key pressed meanwhile is therefore taken up on the first
// active frame.
TEST_F(DrivingFixture, InactiveBindingsCallNothingAndTakeUpHeldKeysWhenBack) {
    bindings->gameObject().setActive(false);
    in.keyDown(SDLK_UP);
    frame();
    EXPECT_TRUE(take().empty());
    bindings->gameObject().setActive(true);
    frame();
    EXPECT_EQ(take(), (Calls{"up"}));
    // Here "up" is in force when the bindings go, and "nothing2" is never called for it, not even
    // after the return. The operation's effect is not undone by the bindings.
    bindings->gameObject().setActive(false);
    in.keyUp(SDLK_UP);
    frame();
    EXPECT_TRUE(take().empty());  // gone quietly; nothing left held
    bindings->gameObject().setActive(true);
    frame();
    EXPECT_TRUE(take().empty());
}

// Feeds keys and stick values and reads the axes after one frame. Half output at -0.575 fits a
// dead zone of 0.15 with the rest stretched to full range: (0.575 - 0.15) / 0.85 = 0.5. SDL's
// stick y grows downwards, so the vertical axis has the opposite sign.
TEST_F(InputFixture, VirtualAxesFromKeysStickAndScript) {
    open([](Scene&) {});
    struct Case {
        std::vector<int> keys;
        float stickX, stickY;
        float horizontal, vertical;
    };
    const std::vector<Case> cases = {
        {{}, 0, 0, 0, 0},
        {{SDLK_RIGHT}, 0, 0, 1, 0},
        {{SDLK_a}, 0, 0, -1, 0},
        {{SDLK_LEFT, SDLK_RIGHT}, 0, 0, 0, 0},  // opposite keys cancel
        {{SDLK_w}, 0, 0, 0, 1},
        {{SDLK_DOWN}, 0, 0, 0, -1},
        {{}, 0.1f, -0.1f, 0, 0},           // inside the dead zone
        {{}, 1.0f, -1.0f, 1, 1},           // stick up is positive
        {{}, -0.575f, 0.0f, -0.5f, 0},     // rescaled past the dead zone
        {{SDLK_LEFT}, 1.0f, 0.0f, -1, 0},  // keys before the stick
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // Clears what the previous case left held, so here, unlike in the stepped tests, the rows
        // do not depend on each other.
        in.reset();
        for (int k : cases[i].keys) in.keyDown(k);
        in.controllerAxis(SDL_CONTROLLER_AXIS_LEFTX, cases[i].stickX);
        in.controllerAxis(SDL_CONTROLLER_AXIS_LEFTY, cases[i].stickY);
        frame();
        EXPECT_NEAR(Input::getAxis("Horizontal"), cases[i].horizontal, 1e-4) << "case " << i;
        EXPECT_NEAR(Input::getAxis("Vertical"), cases[i].vertical, 1e-4) << "case " << i;
    }
    // An unknown axis name reads as zero instead of failing.
    EXPECT_EQ(Input::getAxis("Sideways"), 0);
    // The last case left the vertical axis at 0, so the 0.5 can only come from this call. It is
    // read back without a frame in between.
    Input::setAxis("Vertical", 0.5f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.5f);
    Input::setAxis("Vertical", 0);
    EXPECT_EQ(Input::getAxis("Vertical"), 0);
}

TEST_F(InputFixture, BackKeyIsDownForOneFrame) {
    open([](Scene&) {});
    frame();
    EXPECT_FALSE(in.backKeyDown());
    in.keyDown(SDLK_ESCAPE);
    // The frame is split by hand so that the flag can be read after the input is taken in and
    // before the engine steps, the point at which scripts would meet it.
    in.beginFrame(engine->scenes(), 1280, 720);
    EXPECT_TRUE(Input::backKeyDown());
    engine->frame(1.0f / 60);
    frame();  // still held, but it went down a frame ago
    EXPECT_FALSE(in.backKeyDown());
    in.keyUp(SDLK_ESCAPE);
    // The controller's back button raises the same flag. Escape is let go first, so the new press
    // is the one being seen.
    in.controllerButton(SDL_CONTROLLER_BUTTON_BACK, true);
    in.beginFrame(engine->scenes(), 1280, 720);
    EXPECT_TRUE(in.backKeyDown());
}

// Drives the same paths from raw SDL events, passing the window size along because touch positions
// come as fractions of it.
TEST_F(InputFixture, SdlEventsArriveAsPointersAndKeys) {
    Button* b = nullptr;
    open([&](Scene& s) { b = &button(s, "ok", 500, 300, 700, 400); });
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 777;
    // Multiplied by the width again this is x = 600, and the line below gives y = 350, the middle
    // of the button.
    e.tfinger.x = 600.0f / 1280;
    e.tfinger.y = 350.0f / 720;
    in.handleSdlEvent(e, 1280, 720);
    // The event is reused with its finger id and position, so the lift matches the press and lands
    // inside the button.
    e.type = SDL_FINGERUP;
    in.handleSdlEvent(e, 1280, 720);
    SDL_Event m{};  // the mouse event SDL makes from the same touch is ignored
    m.type = SDL_MOUSEBUTTONDOWN;
    // This id marks a mouse event that SDL derived from a touch. If it were taken as a real mouse,
    // the record would show a second "ok press".
    m.button.which = SDL_TOUCH_MOUSEID;
    m.button.button = SDL_BUTTON_LEFT;
    m.button.x = 600;
    m.button.y = 350;
    in.handleSdlEvent(m, 1280, 720);
    SDL_Event k{};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_ESCAPE;
    in.handleSdlEvent(k, 1280, 720);
    frame();
    EXPECT_EQ(take(), (Calls{"ok press", "ok release", "ok click"}));
    EXPECT_TRUE(in.isDown(InputCode::key(SDLK_ESCAPE)));
    SDL_Event f{};
    f.type = SDL_WINDOWEVENT;
    // Escape gets no key-up event in this test, so losing the focus must itself let go of held
    // keys. Otherwise a key lifted while another window has the focus would stay down.
    f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    in.handleSdlEvent(f, 1280, 720);
    frame();
    EXPECT_FALSE(in.isDown(InputCode::key(SDLK_ESCAPE)));
    (void)b;
}

}  // namespace
}  // namespace mivrel
