#pragma once
// The keys of a secret never reach the screen reader's key listeners. Qt
// hands each key to the accessibility bus before the window gets it, and a
// reader echoes it by the element it believes focused: behind a typist (the
// name, Tab, the password at once), it still believes the name field has
// the focus and speaks every character of the password. A character key
// whose turn comes with the focus on a field that hides its text goes to the
// field without passing the bus (the reader learns of it only through the
// field's masked text events); since the bus may still hold keys typed
// before it (the Tab that moves into the field), a character key waits for
// those to land before its field is known. Keys to any other field go by
// the bus as before, in the order typed.

namespace orv::desktop {

// Once per process, with an application running. A key the bus has kept
// longer than `onBusAtMostMs` (when above 0; 300 at first) is taken as the
// reader's own (tests lengthen it).
void keepSecretKeysFromReaders(int onBusAtMostMs = 0);

}  // namespace orv::desktop
