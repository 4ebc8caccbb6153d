// Helpers for the game's worker threads.
#pragma once

namespace mivrel {

// The processors this process may run on (its affinity mask, which a
// `taskset` or a container narrows), at least 1. The count of the whole
// machine would put more workers on two allowed cores than they can run.
int usableCores();

}  // namespace mivrel
