#include "language/textonlanguagechanger.h"

#include "language/multiLang.h"
#include "platform/ui/text.h"

namespace mivrel {

void textonlanguagechanger::start() {
    Text* text = gameObject().getComponent<Text>();
    multiLang* lang = multiLang::instace;
    if (!text || !lang) return;
    // A shaped Arabic line is stored in visual order, so when a text box
    // breaks it, the first piece holds the end of the sentence; drawing each
    // following line above the one before puts the beginning on top. The
    // shaper hands over the lines of a multi-line text last first, so that
    // they too read from the top down.
    if (multiline && lang->langint == 1) text->lineSpacing = -1;
    if (!whatami.empty()) text->text = lang->Lang(whatami);
}

}  // namespace mivrel
