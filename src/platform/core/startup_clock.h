// Milestones of a run's start (the window opened, the renderer made, the
// first frame of each scene shown), timed from the program's start. With
// --trace they are written as diagnostics, so a slow start shows where its
// time went; otherwise they cost one clock read.
#pragma once

#include <string_view>

namespace mivrel::startup {

// Milliseconds since the program's static initialisers ran (the time to
// exec and link the program comes before that and is not counted).
double msSinceStart();

// "startup 123.4 ms <what>" as a diagnostic, when tracing.
void mark(std::string_view what);

}  // namespace mivrel::startup
