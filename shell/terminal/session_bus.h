#pragma once
// Where no session bus is named and the user's own is not running, the
// D-Bus library would start one through the X server ("autolaunch"), and
// wait on that server for as long as it does not answer: a stopped or
// remote display would then hold the program's start (the sound library
// asks for the bus while it opens). There the program runs without a bus.

namespace orv::shell {

// Names no bus where none would be found without the X server. Called
// first in main(), before any thread: it sets an environment variable.
void keepBusOffTheDisplay();

}  // namespace orv::shell
