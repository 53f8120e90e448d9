#pragma once
// A yes-or-no question over a window, modal to that window and opened
// without a loop of its own: No is its default and its Escape, so that a
// stray Return never says yes. The answer arrives through the functions.

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

namespace orv::desktop {

// `yes` runs when the player says yes; `closed` runs after every answer
// (yes, no, Escape or the window closed).
QMessageBox* askYesNo(QWidget* parent, QString const& question, QString const& no, QString const& yes,
                      std::function<void()> onYes, std::function<void()> closed = {});

}  // namespace orv::desktop
