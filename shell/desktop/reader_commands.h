#pragma once
// The keys a player gives the screen reader itself: pressed with its
// modifier held (Orca's Insert or Caps Lock) or on the keypad, where its
// reading commands lie (where am I, the window's title). Qt hands every key
// to the accessibility bus before the window gets it, and the reader keeps
// its own commands: the window never sees them. Watched ahead of the bus,
// so that what the reader is about to read is true when it reads it.

#include <QObject>

#include <functional>

class QEvent;

namespace orv::desktop {

// Whether `qtKey` is a reader's own modifier (Orca's Insert or Caps Lock).
bool readerModifier(int qtKey);

// For an application-wide filter that must see keys before Qt's bridge to
// the bus: the bridge puts its own filter first when a reader starts, so on
// each window activation `filter` goes first again (the last installed runs
// first). True when `event` was that activation.
bool aheadOfTheBridge(QObject* filter, QEvent const* event);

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
