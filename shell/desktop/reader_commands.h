#pragma once
// The keys a player gives the screen reader itself: pressed with its
// modifier held (Orca's Insert or Caps Lock) or on the keypad, where its
// desktop layout puts its reading commands (where am I, the window's
// title). Qt hands every key to the accessibility bus before the window
// gets it, and the reader keeps its own commands; one Qt gets back (its
// wait for the reader's answer over) is still the reader's, and never acts
// in the program (secret_keys.h). Watched ahead of the bus, so that what
// the reader is about to read is true when it reads it.

#include <QObject>

#include <functional>

class QEvent;
class QKeyEvent;

namespace orv::desktop {

// Whether a screen reader runs, as the window reads it (session_bus.h);
// until told, one may (a key that may be the reader's never acts). Only
// while one runs is a key the reader's. A change is followed at once: the
// filters forget a modifier held for the reader that was.
void setReaderRuns(bool runs);
bool readerRuns();

// Tells of each change of readerRuns(), as it is made.
class ReaderPresence : public QObject {
  Q_OBJECT

 public:
  static ReaderPresence& instance();

 signals:
  void changed(bool runs);
};

// Whether `qtKey` is a reader's own modifier (Orca's Insert or Caps Lock).
bool readerModifier(int qtKey);

// Whether `key` is the reader's command, a reader running: its modifier
// itself, a key with it held, or a keypad key its layout takes (Orca's
// desktop layout, unless the player's Orca settings name the laptop one;
// the keypad's digits with Num Lock on stay the player's).
bool readerCommand(QKeyEvent const* key, bool modifierHeld);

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
