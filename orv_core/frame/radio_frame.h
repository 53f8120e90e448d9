#pragma once
// The radio's part of each frame: a stream shared by the table stops once
// the player is no longer at that table, the last station of a burst of
// shares starts once the burst is over, the player makes its sound and
// reaps a finished station, and what became of the station is said.

namespace orv {

struct Context;

// Runs only when the context has a radio player; `seconds` since the last frame.
void updateRadio(Context& ctx, double seconds);

}  // namespace orv
