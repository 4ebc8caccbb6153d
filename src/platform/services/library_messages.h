// Messages that the libraries under the game print on their own (the sound
// library's complaints when there is no sound device, SDL's log) go to the
// game's log as diagnostics instead of the player's terminal.
#pragma once

namespace mivrel {

// Call once, before the window or the sound device is opened.
void routeLibraryMessagesToLog();

}  // namespace mivrel
