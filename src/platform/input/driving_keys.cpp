/*
 * Holds the driving controls' key and gamepad bindings, converts them to and from settings text,
 * and names them for display. Each slot has two lists, one for the keyboard and one for the pad,
 * which are replaced and defaulted separately. Saving joins both lists into one string per slot;
 * loading starts from the defaults, parses that string and sorts the codes back by kind. The
 * bindings in force are read from the engine's settings store at each request, so a change counts
 * once it has been saved there.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <sstream>

#include "platform/input/input_bindings.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

namespace mivrel {

namespace {
// Indexed by Slot, so the order must match the enum. The names also form the settings keys, such
// as "keys.brake"; renaming one would leave a player's stored binding unread.
const char* const kSlotNames[DrivingKeys::kSlots] = {"accelerate", "brake",  "steerright", "steerleft", "handbrake",
                                                     "lights",     "camera", "horn",       "recover"};
bool isKey(const InputCode& c) { return c.kind == InputKind::Key; }
}  // namespace

DrivingKeys DrivingKeys::defaults() {
    using C = InputCode;
    // Slots have a keyboard list and a pad list, and any code in either works the control. The
    // sticks and triggers are bound by direction, so one stick axis serves both SteerRight and
    // SteerLeft.
    DrivingKeys k;
    k.keys[Accelerate] = {C::key(SDLK_UP), C::key(SDLK_w)};
    k.pad[Accelerate] = {C::padAxisPlus(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), C::padButton(SDL_CONTROLLER_BUTTON_DPAD_UP)};
    k.keys[Brake] = {C::key(SDLK_DOWN), C::key(SDLK_s)};
    k.pad[Brake] = {C::padAxisPlus(SDL_CONTROLLER_AXIS_TRIGGERLEFT), C::padButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN)};
    k.keys[SteerRight] = {C::key(SDLK_RIGHT), C::key(SDLK_d)};
    k.pad[SteerRight] = {C::padAxisPlus(SDL_CONTROLLER_AXIS_LEFTX), C::padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)};
    k.keys[SteerLeft] = {C::key(SDLK_LEFT), C::key(SDLK_a)};
    k.pad[SteerLeft] = {C::padAxisMinus(SDL_CONTROLLER_AXIS_LEFTX), C::padButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT)};
    k.keys[Handbrake] = {C::key(SDLK_SPACE)};
    k.pad[Handbrake] = {C::padButton(SDL_CONTROLLER_BUTTON_A)};
    k.keys[Lights] = {C::key(SDLK_l)};
    k.pad[Lights] = {C::padButton(SDL_CONTROLLER_BUTTON_B)};
    k.keys[Camera] = {C::key(SDLK_c)};
    k.pad[Camera] = {C::padButton(SDL_CONTROLLER_BUTTON_Y)};
    k.keys[Horn] = {C::key(SDLK_h)};
    k.pad[Horn] = {C::padButton(SDL_CONTROLLER_BUTTON_LEFTSTICK)};
    k.keys[Recover] = {C::key(SDLK_r)};
    k.pad[Recover] = {C::padButton(SDL_CONTROLLER_BUTTON_X)};
    return k;
}

// An out-of-range slot gives an empty string instead of reading past the table.
const char* DrivingKeys::slotName(Slot s) { return s >= 0 && s < kSlots ? kSlotNames[s] : ""; }

// Makes the code the only one of its device in this slot; the other device's list stays, apart
// from losing the same code. Giving Horn the space bar replaces H, keeps the left stick button and
// takes the space bar from Handbrake. A slot outside the range is ignored.
void DrivingKeys::assign(Slot s, InputCode code) {
    if (s < 0 || s >= kSlots) return;
    // The code is first removed from every slot, so that one press cannot work two controls. It
    // was passed by value, so erasing list entries cannot change it midway.
    for (int i = 0; i < kSlots; ++i)
        for (auto* list : {&keys[size_t(i)], &pad[size_t(i)]})
            list->erase(std::remove(list->begin(), list->end(), code), list->end());
    (isKey(code) ? keys : pad)[size_t(s)] = {code};
}

// Keyboard codes come first, then pad codes. The slot is not checked here, so it must be a valid
// one.
std::vector<InputCode> DrivingKeys::all(Slot s) const {
    std::vector<InputCode> out = keys[size_t(s)];
    out.insert(out.end(), pad[size_t(s)].begin(), pad[size_t(s)].end());
    return out;
}

// Writes a letter or sign prefix for the kind, then the decimal code, with spaces between words.
// The default Accelerate slot becomes "k1073741906 k119 a+5 p11": the up arrow, W, the right
// trigger and D-pad up. fromText reads the same form, so a new kind needs a prefix in both.
std::string DrivingKeys::toText(const std::vector<InputCode>& codes) {
    std::string out;
    for (const InputCode& c : codes) {
        if (!out.empty()) out += ' ';
        switch (c.kind) {
            case InputKind::Key: out += 'k'; break;
            case InputKind::PadButton: out += 'p'; break;
            case InputKind::PadAxisPositive: out += "a+"; break;
            case InputKind::PadAxisNegative: out += "a-"; break;
        }
        out += std::to_string(c.code);
    }
    return out;
}

// Words that do not parse are dropped one by one and the rest are kept, so a damaged setting never
// throws. The result may be empty, a case load handles.
std::vector<InputCode> DrivingKeys::fromText(const std::string& text) {
    std::vector<InputCode> out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        InputKind kind;
        size_t skip = 1;
        if (word[0] == 'k') kind = InputKind::Key;
        else if (word[0] == 'p') kind = InputKind::PadButton;
        else if (word.rfind("a+", 0) == 0) kind = InputKind::PadAxisPositive, skip = 2;
        else if (word.rfind("a-", 0) == 0) kind = InputKind::PadAxisNegative, skip = 2;
        else continue;  // a word we do not know: left out
        const std::string digits = word.substr(skip);
        // Only plain digits pass, so a minus sign is rejected. Ten digits are enough for the
        // largest int, 2147483647, and few enough that stoll cannot overflow; arrow key codes do
        // need all ten.
        if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long long v = std::stoll(digits);
        // A ten-digit number such as 3000000000 passes the length test but would not fit in an
        // int.
        if (v > 0x7fffffff) continue;
        out.push_back({kind, int(v)});
    }
    return out;
}

DrivingKeys DrivingKeys::load(const SettingsStore& store) {
    DrivingKeys k = defaults();
    for (int i = 0; i < kSlots; ++i) {
        const std::string base = std::string("keys.") + kSlotNames[i];
        // A stored slot with nothing usable in it keeps its defaults: a
        // control nobody can press would strand the player.
        if (store.hasKey(base)) {
            std::vector<InputCode> codes = fromText(store.getString(base));
            std::vector<InputCode> kb, pd;
            for (const InputCode& c : codes) (isKey(c) ? kb : pd).push_back(c);
            // The two devices fall back separately: a stored "k120" changes the keyboard binding
            // and leaves the default pad buttons in place.
            if (!kb.empty()) k.keys[size_t(i)] = kb;
            if (!pd.empty()) k.pad[size_t(i)] = pd;
        }
    }
    return k;
}

void DrivingKeys::save(SettingsStore& store) const {
    for (int i = 0; i < kSlots; ++i) store.setString(std::string("keys.") + kSlotNames[i], toText(all(Slot(i))));
}

// Parses the store anew at each call. Without an engine there are no settings to read, so the
// defaults serve.
DrivingKeys DrivingKeys::current() { return Engine::exists() ? load(Engine::get().settings()) : defaults(); }

std::string DrivingKeys::describe(InputCode c) {
    switch (c.kind) {
        case InputKind::Key: {
            const char* n = SDL_GetKeyName(SDL_Keycode(c.code));
            // SDL returns an empty string for a key it has no name for. The text is copied into
            // the result at once, because SDL may reuse its buffer on the next call.
            return n && *n ? n : "?";
        }
        case InputKind::PadButton: {
            switch (c.code) {
                case SDL_CONTROLLER_BUTTON_A: return "A";
                case SDL_CONTROLLER_BUTTON_B: return "B";
                case SDL_CONTROLLER_BUTTON_X: return "X";
                case SDL_CONTROLLER_BUTTON_Y: return "Y";
                case SDL_CONTROLLER_BUTTON_BACK: return "Back";
                case SDL_CONTROLLER_BUTTON_START: return "Start";
                case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "LS";
                case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "RS";
                case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "LB";
                case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "RB";
                case SDL_CONTROLLER_BUTTON_DPAD_UP: return "D\u2191";
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "D\u2193";
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "D\u2190";
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "D\u2192";
                default: {
                    const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(c.code));
                    return n ? n : "?";
                }
            }
        }
        case InputKind::PadAxisPositive:
        case InputKind::PadAxisNegative: {
            const bool plus = c.kind == InputKind::PadAxisPositive;
            switch (c.code) {
                case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "LT";
                case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "RT";
                case SDL_CONTROLLER_AXIS_LEFTX: return plus ? "LS\u2192" : "LS\u2190";
                // SDL's vertical stick axes grow downwards, so the positive direction is the down
                // arrow.
                case SDL_CONTROLLER_AXIS_LEFTY: return plus ? "LS\u2193" : "LS\u2191";
                case SDL_CONTROLLER_AXIS_RIGHTX: return plus ? "RS\u2192" : "RS\u2190";
                case SDL_CONTROLLER_AXIS_RIGHTY: return plus ? "RS\u2193" : "RS\u2191";
                default: return "?";
            }
        }
    }
    return "?";
}

}  // namespace mivrel
