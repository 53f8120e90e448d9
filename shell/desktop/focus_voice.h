#pragma once
// Where no screen reader runs, the window's own controls speak for
// themselves through the core's speech, as a reader would read them: a
// sheet's (or a question's) name as it comes up, each control's name, role
// and value as it takes the focus, a check box's new state, a list's new
// row, a read-only text's new line under the arrows, the characters typed
// into a field and what its caret moves to (never a password's). Where a
// reader runs it reads all that itself, and nothing is said here: one voice
// per line.
//
// What the program already says is left to it: the game view and the
// program's own lists (their rows are the core's lines), the new value of a
// choice or a volume moved by a key (choice_voice.h, volume_slider.h), and
// the caret's jumps that a view says itself (the history's Home and End).
//
// A focus that Tab or an arrow moved is said at once, over what was being
// said; one the window moved (a sheet opened, a view shown, by a key or
// not) is said after what answers it. Only
// the last of several moves in one turn of the event loop is said (a sheet
// that gives the focus to its list, then to its field).

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace orv::desktop {

class GameCore;

class FocusVoice : public QObject {
  Q_OBJECT

 public:
  explicit FocusVoice(GameCore& core, QObject* parent = nullptr);
  ~FocusVoice() override;

  // The widget's spoken description: its name, role and value, each left
  // out when empty; `withValue` false leaves the value out.
  QString describe(QWidget* widget, bool withValue = true) const;
  // The spoken name of the window that holds the widget: a question's
  // text, a sheet's title.
  static QString windowName(QWidget* window);

  // A widget whose value the program says as its sheet opens (the manual's
  // path): the first reading leaves the value out.
  static void markValueSaidWithSheet(QWidget* widget);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool speaks() const;
  void focusChanged(QWidget* old, QWidget* now);
  void flush();
  // Connects the widget's changes of value, once.
  void follow(QWidget* widget);
  // `typed`: the text holds what the player typed.
  void say(QString const& text, bool atOnce, bool typed = false);
  QString phrase(char const* key) const;

  GameCore& core_;
  QPointer<QWidget> named_;    // the window last named
  QPointer<QWidget> pending_;  // the focus to say at the end of this turn
  bool pendingKeyed_ = false;
  bool flushQueued_ = false;
  bool keyed_ = false;  // a key is being handled in this turn
  int lastKey_ = 0;
  Qt::KeyboardModifiers lastMods_;
};

}  // namespace orv::desktop
