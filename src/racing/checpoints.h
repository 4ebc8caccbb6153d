// A gate of a race track: a trigger volume across the road, a child of the
// object with the race rules, named "checkpoint1", "checkpoint2" or
// "endpoint". It tells the race rules which car came through.
#pragma once

#include <string>

#include "platform/scene/behaviour.h"

namespace mivrel {

class checpoints : public Behaviour {
public:
    void onTriggerEnter(Collider& other) override;

    // The car index of a tag: 1..7 for "1".."7", 0 for anything else.
    static int carIndexOfTag(const std::string& tag);
};

}  // namespace mivrel
