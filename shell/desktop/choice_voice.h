#pragma once
// A sheet's choice (a combo box) says its new option when the player moves
// it with the keys while it has the focus, as a slider's new value is read:
// the screen reader reads a choice's name, role and value as it takes the
// focus, but nothing when its option changes under the arrows. A key that
// would move it past its first or last option is answered as in a menu:
// the edge sound, and "Top" or "Bottom" with the option. The keys that
// would open its popup list say the chosen option instead, the list staying
// closed: the reader is told nothing of that list and would have its focus
// on nothing (every choice of the window answers these keys alike).

class QComboBox;
class QKeyEvent;

namespace orv::desktop {

class GameCore;

// The option is said at once (it cuts in on the previous one). A choice
// made in the popup list (opened by the mouse) is read there, by the
// screen reader: not said.
void sayChoiceChanges(QComboBox* box, GameCore& core);

// Whether this key opens a closed choice's popup list, on any platform (Qt
// 6.4 under X takes Enter as well as Space).
bool opensChoicePopup(QKeyEvent const& key);

}  // namespace orv::desktop
