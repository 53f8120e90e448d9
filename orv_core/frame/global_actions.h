#pragma once
// The keys that work the same on every screen: help, the list of shortcuts,
// silence, the spoken mixer, the table and invitation keys of online play,
// the radio keys and the manual. Every answer interrupts what is being said.
// Main thread only.

namespace orv {

struct Context;
struct Input;

// Answers the event when it is a global action and returns true; false hands
// it to the top screen. Releases always go to the top screen; of the held
// keys only the mixer's volume keys repeat here, and its channel keys do not
// repeat at all.
bool globalAction(Context& ctx, Input const& in);

}  // namespace orv
