#pragma once
// A sheet's choice (a combo box) says its new option when the player moves
// it with the keys while it has the focus, as a slider's new value is read:
// the screen reader reads a choice's name, role and value as it takes the
// focus, but nothing when its option changes under the arrows.

#include <functional>

class QComboBox;
class QString;

namespace orv::desktop {

// `say` speaks a text at once (it cuts in on the previous option). A choice
// made in the popup list is read there, by the screen reader: not said.
void sayChoiceChanges(QComboBox* box, std::function<void(QString const&)> say);

}  // namespace orv::desktop
