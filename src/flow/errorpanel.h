// On a message panel: hides the panel 4 s after it was shown. It counts
// only while the panel is shown; showing it again while shown does not
// restart the count, and a panel hidden some other way keeps the time
// counted so far.
#pragma once

#include "platform/scene/behaviour.h"

namespace mivrel {

class errorpanel : public Behaviour {
public:
    void update() override;

    float shownFor() const { return count; }

private:
    float count = 0;  // seconds shown since this script last hid the panel
};

}  // namespace mivrel
