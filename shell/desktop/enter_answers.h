#pragma once
// Enter answers a sheet from every control, whatever the desktop's theme
// says: on a push button it presses that button, anywhere else (a check
// box, a choice, a field, a list) it presses the sheet's default button.
// Space still toggles a box. GNOME's platform theme makes Enter press the
// focused button of any kind, so a check box would flip instead of the
// sheet being answered.

class QDialog;

namespace orv::desktop {

// Installs the rule on this sheet, for as long as it lives.
void answerOnEnter(QDialog* sheet);

}  // namespace orv::desktop
