#pragma once
// How a list's focus reaches the screen reader: as the row the player is
// on. Qt tells of a list taking the focus as the list's own (read as
// "list with 3 items"), and of the row only after it: two focus gains for
// one move, the container before its row. And a list's current row reads
// as focused whether or not the list has the focus: beside the control
// that has it, the reader finds two focused things.

class QAbstractItemView;

namespace orv::desktop {

// Call from the list's focus-in: the focus gain Qt tells right after that
// event is told as the list's current row's (the list's own when it has
// no current row).
void tellFocusAsCurrentRow(QAbstractItemView* list);

// Gives a plain list a current row only while it has the focus: the row
// goes when the focus leaves (its selection stays) and comes back, the
// selected one, with the focus, told as above. The list's owner hears
// nothing of either change.
void keepCurrentRowWithFocus(QAbstractItemView* list);

// Selects a row (none: -1) without a word to the owner or the screen
// reader; it is the current row only while the list has the focus.
void selectRowQuietly(QAbstractItemView* list, int row);

}  // namespace orv::desktop
