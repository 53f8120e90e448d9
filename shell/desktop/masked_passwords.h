#pragma once
// A password field tells the screen reader nothing of what is typed. Qt's
// one-line field sends the characters typed, removed or replaced with its
// text events, whatever it shows (a reader echoes them one by one): every
// such event of a field that hides its text goes on with its mask in
// their place, of the same length, so that the reader still follows the
// caret and counts what was typed.

#include <QString>

class QLineEdit;

namespace orv::desktop {

// Whether the field shows a mask instead of its text.
bool hidesText(QLineEdit const* field);
// The mask the field shows for `length` characters (empty when it shows
// nothing at all).
QString passwordMask(QLineEdit const* field, qsizetype length);

// Once per process, with an application running, before any other
// accessibility update handler of ours: every event passes it last.
void maskPasswordEvents();

}  // namespace orv::desktop
