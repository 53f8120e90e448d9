#pragma once
// A one-line field without the keyboard focus tells the screen reader
// nothing of its caret, selection and text. A dialog fills and selects its
// field before its window takes the focus (a save dialog its file's name);
// told then, a reader (Orca) reads the field as it takes those events, and
// again as the field takes the focus. A reader asks for the text, caret and
// selection of a field when it reads it.

class QAccessibleEvent;

namespace orv::desktop {

// Whether the event goes on to the reader.
bool toldOfFields(QAccessibleEvent* event);

// Once per process, with an application running, before any other
// accessibility update handler of ours.
void quietUnfocusedFields();

}  // namespace orv::desktop
