// The game's own texts that the word table does not hold (labels of newer
// options, the house advert), in English or Arabic as the player's
// language is, shaped for drawing like the table's words.
#pragma once

#include <string>

namespace mivrel {

// English `en` or Arabic `ar` (logical order) by the language object's choice.
std::string gameText(const std::string& en, const std::string& ar);
bool arabicChosen();

}  // namespace mivrel
