/*
 * Picks the English or Arabic text by multiLang's langint, where 1 is Arabic; without a multiLang
 * object the text is English.
 */
#include "content/game_text.h"

#include "language/multiLang.h"
#include "platform/services/text_shaper.h"

namespace mivrel {

bool arabicChosen() { return multiLang::instace && multiLang::instace->langint == 1; }

std::string gameText(const std::string& en, const std::string& ar) {
    if (!arabicChosen()) return en;
    return shapeArabic(ar, {.showDiacritics = false, .useHinduDigits = false});
}

}  // namespace mivrel
