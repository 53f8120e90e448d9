#pragma once
// The keys of a secret never reach the screen reader's key listeners, and
// the reader's own commands never act in the program. Qt hands each key to
// the accessibility bus before the window gets it, and a reader echoes it
// by the element it believes focused: behind a typist (the name, Tab, the
// password at once), it still believes the name field has the focus and
// speaks the password's characters. A character key whose turn comes with
// the focus on a field that hides its text goes to the field without
// passing the bus (the reader learns of it only through the field's masked
// text events); since the bus may still hold keys typed before it (the Tab
// that moves into the field, a Backspace), a character key waits for those
// to come back before its field is known. Keys to any other field go by the
// bus as before, in the order typed. A key the reader claims as its command
// (reader_commands.h) that Qt gets back anyway, after its wait for the
// reader's answer ran out, is dropped.
//
// The filter sees every key before Qt's bridge does, however late a reader
// starts (desktop_application.h). A key is on the bus from when the bridge
// keeps it until the same key comes back, or a later one does (the reader
// kept it), or the bus has held it longer than the bound while the window
// ran: time the window stood still (a stall) does not count, since the
// answer waits behind it.
//
// Qt's bridge gives a key back to the window it was addressed to, and drops
// it when that window is gone by then: a window closed while keys addressed
// to it are on the bus or held here (the second of two Escapes to a sheet
// the first closed) is deleted only once they are handed on, to the window
// in front by then (desktop_application.h).

#include "window_services.h"

namespace orv::desktop {

// Once per process, with an application running. `onBusAtMostMs` (when
// above 0; 300 at first) is the bound on a key's time on the bus (tests
// lengthen it).
void keepSecretKeysFromReaders(int onBusAtMostMs = 0);

}  // namespace orv::desktop
