/*
 * Lets the player rebind the driving controls. The buttons made by makeKeyOptions call choose,
 * which arms a wait; update then takes the first press, and one of the kind asked for is assigned,
 * saved and announced through onChanged. The rows keep no bindings of their own: refresh reads
 * DrivingKeys::current each time, so a refused press simply brings the old text back.
 */
#include "content/key_options.h"

#include <SDL2/SDL_keycode.h>

#include "content/ui_kit.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"

namespace mivrel {

namespace {

// The icons of the on-screen controls, so no row needs a word.
const char* const kIcons[DrivingKeys::kSlots] = {"\u25B2", "\u25BC", "\u25B6", "\u25C0", "(P)",
                                                 "\u2600", "\u25CE", "\u266A", "\u21BA"};
constexpr const char* kWaiting = "\u2026";

std::string describeAll(const std::vector<InputCode>& codes) {
    std::string out;
    for (const InputCode& c : codes) {
        if (!out.empty()) out += " / ";
        out += DrivingKeys::describe(c);
    }
    return out.empty() ? "-" : out;
}

}  // namespace

void KeyOptions::start() { refresh(); }

void KeyOptions::refresh() {
    const DrivingKeys k = DrivingKeys::current();
    for (Row& r : rows) {
        if (r.keyText) r.keyText->text = describeAll(k.keys[size_t(r.slot)]);
        if (r.padText) r.padText->text = describeAll(k.pad[size_t(r.slot)]);
    }
}

void KeyOptions::choose(DrivingKeys::Slot slot, bool controller) {
    // If another button was already waiting, this replaces its waiting mark with its real binding
    // before the new one is marked.
    refresh();
    choosing_ = true;
    controller_ = controller;
    slot_ = slot;
    armedFrames_ = 1;
    for (Row& r : rows)
        if (r.slot == slot)
            if (Text* t = controller ? r.padText : r.keyText) t->text = kWaiting;
}

void KeyOptions::update() {
    if (!choosing_) return;
    // choose sets this to 1, so the first update after it only counts down and presses are read
    // from the next one on.
    if (armedFrames_ > 0) {
        --armedFrames_;
        return;
    }
    const std::optional<InputCode>& press = Engine::get().input().firstPress();
    if (!press) return;
    // Any press ends the wait, even one that is ignored below; the player has to click the button
    // again for another try.
    choosing_ = false;
    // The kind fits when isKey and controller_ differ: a key for the key button is true against
    // false, a pad press for the pad button false against true. A pad press for the key button is
    // false against false and changes nothing.
    const bool isKey = press->kind == InputKind::Key;
    // Escape gives up; a press of the other kind than asked for is ignored.
    if (!(isKey && press->code == SDLK_ESCAPE) && isKey != controller_) {
        DrivingKeys k = DrivingKeys::current();
        k.assign(slot_, *press);
        // Saved before onChanged runs, so that the listener finds the new layout in the store.
        k.save(Engine::get().settings());
        if (onChanged) onChanged();
    }
    refresh();
}

GameObject& makeKeyOptions(Scene& s, Transform* parent, const UiPlace& p, std::function<void()> onChanged) {
    GameObject& panel = makeGroup(s, "key options", parent, p);
    auto& ko = panel.addComponent<KeyOptions>();
    ko.onChanged = std::move(onChanged);
    KeyOptions* k = &ko;
    constexpr float rowH = 44, gap = 6, colW = 400;
    for (int i = 0; i < DrivingKeys::kSlots; ++i) {
        const auto slot = DrivingKeys::Slot(i);
        const int col = i < 5 ? 0 : 1, line = i < 5 ? i : i - 5;
        const Vec2 at0{col * (colW + 20), -line * (rowH + gap)};
        GameObject& row = makeGroup(s, std::string("keys ") + DrivingKeys::slotName(slot), &panel.transform(),
                                    at(kTopLeft, at0, {colW, rowH}));
        makeText(s, "icon", &row.transform(), at(kLeft, {0, 0}, {64, rowH}), kIcons[i], 26, uicolors::kAccent);
        GameObject& key = makeButton(
            s, "key", &row.transform(), at(kLeft, {70, 0}, {180, rowH}), "-", [k, slot] { k->choose(slot, false); },
            uicolors::kButtonDark, 18);
        GameObject& pad = makeButton(
            s, "pad", &row.transform(), at(kLeft, {256, 0}, {144, rowH}), "-", [k, slot] { k->choose(slot, true); },
            uicolors::kButtonDark, 16);
        ko.rows.push_back({slot, labelOf(key), labelOf(pad)});
    }
    return panel;
}

}  // namespace mivrel
