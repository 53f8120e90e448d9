#pragma once
// The keyboard of the main window: it sees every key event of that window
// before its widgets do, and either takes it (the event goes no further) or
// passes it on to the focused widget. Ctrl and a digit switch views; in the
// game view keys become core actions, and over menu lines shown for a
// screen reader the arrows, Home, End and Enter move in and choose from the
// list. In the side views the arrows, Home and End move in their lists and
// choices (the shell adds the ends and moves what the screen reader does
// not), Escape goes back to the game, and the voice view's keys act on the
// selected person. Dialogs and sheets are windows of their own, so their keys never
// come here.
//
// A key's release sends the action its press sent, whatever modifiers are
// held by then; the releases of the window system's auto-repeat are never
// sent. X's auto-repeat gives a held key as a release and a press with the
// same time, which Qt does not always mark: a release is held back for a
// moment, and when a press of the same key at the same time follows, the
// two are one repeat. A key given back by the screen reader carries no time:
// it is a repeat only when marked so. Key presses are written to the core's log, but never while a text
// field has the focus or a dialog is open.

#include <QObject>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "key_translation.h"

class QKeyEvent;
class QWindow;

namespace orv::desktop {

class GameCore;

// One key event, as the window system gave it.
struct KeyInput {
  bool press = true;
  bool autoRepeat = false;
  int qtKey = 0;
  int code = 0;  // keyCodeOf the event
  Modifiers modifiers;
  std::string name;  // the key's name, for the log
};

// Where the keyboard focus is.
struct FocusInfo {
  bool textEditor = false;  // a text field: typing is never taken
  bool listLike = false;    // a list or one of its rows
  bool windowLike = false;  // the window itself, or nothing
  std::string role;         // for the log; "none" without a focus
  bool dialogOpen = false;  // a dialog or sheet is up
};

class DesktopKeyboard : public QObject {
  Q_OBJECT

 public:
  explicit DesktopKeyboard(GameCore& core, QObject* parent = nullptr);
  ~DesktopKeyboard() override;

  // How long a release waits for the press of an auto-repeat, and how far
  // apart (ms of the window system's time) the two may be.
  static constexpr int kReleaseWaitMs = 25;
  static constexpr unsigned long kRepeatGapMs = 2;

  // Watches the window's key events and the application's activity.
  void install(QWindow* window);

  // Routes one event; true when it is taken.
  bool handle(KeyInput const& key, FocusInfo const& focus);

  // The focus of the application now.
  static FocusInfo focusNow();

  // A release is held back, waiting for a press of auto-repeat.
  bool releasePending() const { return pendingRelease_ != nullptr; }
  // Delivers the held-back release now.
  void flushRelease();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool route(KeyInput const& key, FocusInfo const& focus);
  // Routes a window event; when it is not taken it goes on to the widgets.
  void deliver(QKeyEvent const& event);
  bool inGame(KeyInput const& key, FocusInfo const& focus);
  bool inSideView(KeyInput const& key, FocusInfo const& focus);
  // The list and voice-panel keys of a side view; true when taken.
  bool listKey(KeyInput const& key, bool stepping);
  void modifierKey(KeyInput const& key);
  void writeLog(KeyInput const& key, FocusInfo const& focus, bool taken);

  GameCore& core_;
  QWindow* window_ = nullptr;
  std::set<int> consumed_;        // codes whose press was taken: their release is taken too
  std::map<int, int> pressed_;    // codes whose press went to the core, with its action
  std::unique_ptr<QKeyEvent> pendingRelease_;
  QTimer releaseTimer_;
  bool replaying_ = false;  // an event sent on to the widgets passes the filter
};

}  // namespace orv::desktop
