#pragma once
// The keys a player gives the screen reader itself: pressed with its
// modifier held (Orca's Insert or Caps Lock) or on the keypad, where its
// reading commands lie (where am I, the window's title). Qt hands every key
// to the accessibility bus before the window gets it, and the reader keeps
// its own commands: the window never sees them. Watched ahead of the bus,
// so that what the reader is about to read is true when it reads it.

#include <QObject>

#include <functional>

namespace orv::desktop {

class ReaderCommands : public QObject {
 public:
  // `asked` runs as such a key is pressed, before the reader has it.
  ReaderCommands(std::function<void()> asked, QObject* parent = nullptr);

  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  std::function<void()> asked_;
  bool modifierHeld_ = false;
};

}  // namespace orv::desktop
