// Settings of the build that end up in what the game writes.
#pragma once

namespace mivrel {

// The full name of the game's code module, as the save file's library
// record names it. Readers do not depend on it; it is written so that the
// file is byte for byte what the platform's own serialiser writes.
inline constexpr const char* kCodeModuleName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

}  // namespace mivrel
