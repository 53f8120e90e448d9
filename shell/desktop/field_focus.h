#pragma once
// A text field is told to the screen reader as focused before its caret and
// selection: the field selects its text and moves its caret while it takes
// the focus, and those events, told first, make a reader (Orca) follow the
// field without reading it, then drop the focus event that comes after as
// old news. While a field takes the focus, its caret, selection and text
// events are held back until its focus is told; the reader then reads the
// field once, whole, with its text and selection as they stand.

namespace orv::desktop {

// Once per process, with an application running.
void tellFieldFocusFirst();

}  // namespace orv::desktop
