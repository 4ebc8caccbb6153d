// One input that can be held: a key, a controller button, or one half of a
// controller stick or trigger treated as a button.
#pragma once

#include <compare>

namespace mivrel {

enum class InputKind { Key, PadButton, PadAxisPositive, PadAxisNegative };

struct InputCode {
    InputKind kind = InputKind::Key;
    int code = 0;  // SDL keycode, SDL_GameControllerButton or SDL_GameControllerAxis
    auto operator<=>(const InputCode&) const = default;

    static InputCode key(int sdlKey) { return {InputKind::Key, sdlKey}; }
    static InputCode padButton(int b) { return {InputKind::PadButton, b}; }
    static InputCode padAxisPlus(int a) { return {InputKind::PadAxisPositive, a}; }
    static InputCode padAxisMinus(int a) { return {InputKind::PadAxisNegative, a}; }
};

}  // namespace mivrel
