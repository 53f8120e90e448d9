#pragma once
// How a bot picks the moment to release: of the candidate times from 0.3 s
// to 2.8 s in steps of 1/240 s, the one whose landing lies nearest the
// centre line (the tremble does not move x); on a tie the earlier one.

namespace orv {

// One pass of the sweep, comparing each candidate as the sweep reaches it:
// about 670 steps, run in a bot's frame.
double archeryBotAim(int round, double start, int direction);
// The same answer by replaying the sweep from the start for every
// candidate (about 400,000 steps); kept to check the fast one.
double archeryBotAimPlain(int round, double start, int direction);

}  // namespace orv
