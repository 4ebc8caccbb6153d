// The language object: the game's word table (English and Arabic) and the
// lookup every screen labels its texts with. One lives for the whole run,
// made in the start-up scene and reached through multiLang::instace.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene/behaviour.h"

namespace mivrel {

class multiLang : public Behaviour {
public:
    static constexpr int kWordCount = 51;

    // The one language object; set in awake.
    static multiLang* instace;
    // The chosen language: 0 English, 1 Arabic.
    int32_t langint = 0;

    multiLang();

    // The text of `word` in the chosen language, shaped for drawing when it
    // is Arabic. Keys are compared exactly; a key that matches none gives the
    // text of the last key that did match ("garage" before any).
    std::string Lang(const std::string& word);

    // The table's key at `index` (0..kWordCount-1), in table order.
    static std::string_view key(int index);

    void awake() override;
    void onDestroy() override;

private:
    // Index of the key most recently matched by Lang.
    int32_t wordint = 0;
    // [language][key index]; filled in the constructor, never changed.
    std::array<std::array<std::string, kWordCount>, 2> names;
};

}  // namespace mivrel
