/*
 * Shows the car's speed as whole km/h, touching the text only when the string changes.
 */
#include "content/hud_speedometer.h"

#include <cmath>
#include <string>

#include "platform/ui/text.h"

namespace mivrel {

std::string HudSpeedometer::format(float mph) {
    // The sign is dropped, so reversing at -36 mph gives 57.6 and shows 57.
    float kmh = std::fabs(mph) * 1.6f;
    if (!std::isfinite(kmh)) kmh = 0;
    return std::to_string(static_cast<long>(std::floor(kmh))) + " km/h";
}

void HudSpeedometer::update() {
    if (!text) return;
    const std::string shown = format(speedMph ? speedMph() : 0.0f);
    if (text->text != shown) text->text = shown;
}

}  // namespace mivrel
