// Labels the text of its object with a word of the language table when its
// scene starts, and, in Arabic, turns a multi-line text's lines upwards.
#pragma once

#include <string>

#include "platform/scene/behaviour.h"

namespace mivrel {

class textonlanguagechanger : public Behaviour {
public:
    // Key of the word to show; empty leaves the text as made.
    std::string whatami;
    // The text has several lines.
    bool multiline = false;

    void start() override;
};

}  // namespace mivrel
