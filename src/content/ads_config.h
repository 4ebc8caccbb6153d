// Moved to flow/ads_config.h, beside the scripts that read it; kept so that
// older includes still build.
#pragma once

#include "flow/ads_config.h"
