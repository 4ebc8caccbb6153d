// Helpers for the game's worker threads.
#pragma once

namespace mivrel {

// The processors this process may run on (its affinity mask, which a
// `taskset` or a container narrows), at least 1. The count of the whole
// machine would put more workers on two allowed cores than they can run.
int usableCores();

// Makes the calling thread yield to the frame: background work (the tiles
// of a navigation mesh while the scene already runs) gets what the frame
// and the rasteriser's threads leave over, instead of stealing a frame's time.
void lowerThisThreadsPriority();

}  // namespace mivrel
