#include "desktop_keyboard.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include "game_core.h"

namespace orv::desktop {

namespace {

bool isArrowOrEnd(int code) {
  return code == keys::Up || code == keys::Down || code == keys::Home || code == keys::End;
}

bool isEnter(int code) { return code == keys::Return || code == keys::KeypadEnter; }

bool isModifierKey(int qtKey) {
  return qtKey == Qt::Key_Shift || qtKey == Qt::Key_Control || qtKey == Qt::Key_Alt || qtKey == Qt::Key_Meta ||
         qtKey == Qt::Key_AltGr || qtKey == Qt::Key_Super_L || qtKey == Qt::Key_Super_R ||
         qtKey == Qt::Key_CapsLock || qtKey == Qt::Key_NumLock;
}

Modifiers modifiersOf(Qt::KeyboardModifiers m) {
  return {m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier),
          m.testFlag(Qt::MetaModifier)};
}

bool ctrlOnly(Modifiers const& m) { return m == Modifiers{false, true, false, false}; }

std::string roleName(QAccessible::Role role) {
  switch (role) {
    case QAccessible::List: return "list";
    case QAccessible::ListItem: return "list item";
    case QAccessible::Table: return "table";
    case QAccessible::Row: return "row";
    case QAccessible::Cell: return "cell";
    case QAccessible::Tree: return "tree";
    case QAccessible::TreeItem: return "tree item";
    case QAccessible::Window: return "window";
    case QAccessible::Client: return "client";
    case QAccessible::StaticText: return "text";
    case QAccessible::EditableText: return "text field";
    case QAccessible::Heading: return "heading";
    case QAccessible::Button: return "button";
    default: return "role " + std::to_string(static_cast<int>(role));
  }
}

KeyInput inputOf(QKeyEvent const& e) {
  KeyInput key;
  key.press = e.type() == QEvent::KeyPress;
  key.autoRepeat = e.isAutoRepeat();
  key.qtKey = e.key();
  key.code = keyCodeOf({e.key(), static_cast<int>(e.nativeScanCode()), e.modifiers().testFlag(Qt::KeypadModifier)});
  key.modifiers = modifiersOf(e.modifiers());
  key.name = QKeySequence(e.key()).toString(QKeySequence::PortableText).toStdString();
  return key;
}

// The same event marked as a repeat (or not).
std::unique_ptr<QKeyEvent> copyOf(QKeyEvent const& e, bool autoRepeat) {
  auto copy = std::make_unique<QKeyEvent>(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(),
                                          e.nativeModifiers(), e.text(), autoRepeat,
                                          static_cast<quint16>(e.count()), e.device());
  copy->setTimestamp(e.timestamp());
  return copy;
}

}  // namespace

DesktopKeyboard::DesktopKeyboard(GameCore& core, QObject* parent) : QObject(parent), core_(core) {
  releaseTimer_.setSingleShot(true);
  releaseTimer_.setTimerType(Qt::PreciseTimer);
  connect(&releaseTimer_, &QTimer::timeout, this, &DesktopKeyboard::flushRelease);
}

DesktopKeyboard::~DesktopKeyboard() = default;

void DesktopKeyboard::install(QWindow* window) {
  if (window_ || !window) return;
  window_ = window;
  window->installEventFilter(this);
  // No key stays down in the core while another application has the keyboard.
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    bool const active = state == Qt::ApplicationActive;
    if (!active) {
      flushRelease();
      pressed_.clear();
    }
    core_.setWindowActive(active);
  });
}

FocusInfo DesktopKeyboard::focusNow() {
  FocusInfo info;
  info.dialogOpen = QApplication::activeModalWidget() != nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (!focus) {
    info.windowLike = true;
    info.role = "none";
    return info;
  }
  info.textEditor = qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
                    qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(focus);
  QAccessible::Role const role = a ? a->role() : QAccessible::NoRole;
  info.listLike = role == QAccessible::List || role == QAccessible::ListItem || role == QAccessible::Table ||
                  role == QAccessible::Row || role == QAccessible::Cell || role == QAccessible::Tree ||
                  role == QAccessible::TreeItem;
  info.windowLike = role == QAccessible::Window;
  info.role = a ? roleName(role) : "none";
  return info;
}

bool DesktopKeyboard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_ || replaying_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
    return QObject::eventFilter(watched, event);
  auto* e = static_cast<QKeyEvent*>(event);
  if (pendingRelease_) {
    QKeyEvent const& held = *pendingRelease_;
    bool const repeat = e->type() == QEvent::KeyPress && e->timestamp() != 0 && e->key() == held.key() &&
                        e->nativeScanCode() == held.nativeScanCode() && e->timestamp() >= held.timestamp() &&
                        e->timestamp() - held.timestamp() <= kRepeatGapMs;
    if (repeat) {
      // The release and this press are the window system's auto-repeat.
      releaseTimer_.stop();
      pendingRelease_.reset();
      deliver(*copyOf(*e, true));
      return true;
    }
    flushRelease();
  }
  // A key the reader gave back has lost its time (Qt's bridge copies none):
  // its own repeat mark is all there is to go by, and a release waits for
  // no press.
  if (e->type() == QEvent::KeyRelease && !e->isAutoRepeat() && e->timestamp() != 0) {
    pendingRelease_ = copyOf(*e, false);
    releaseTimer_.start(kReleaseWaitMs);
    return true;
  }
  return handle(inputOf(*e), focusNow());
}

void DesktopKeyboard::flushRelease() {
  releaseTimer_.stop();
  if (auto const held = std::move(pendingRelease_)) deliver(*held);
}

void DesktopKeyboard::deliver(QKeyEvent const& event) {
  if (handle(inputOf(event), focusNow()) || !window_) return;
  std::unique_ptr<QKeyEvent> const copy = copyOf(event, event.isAutoRepeat());
  replaying_ = true;
  QCoreApplication::sendEvent(window_, copy.get());
  replaying_ = false;
}

bool DesktopKeyboard::handle(KeyInput const& key, FocusInfo const& focus) {
  // A key on a side view is the player's as much as one the core takes.
  if (key.press && !key.autoRepeat && !isModifierKey(key.qtKey) && !focus.dialogOpen) core_.playerActed();
  bool const taken = route(key, focus);
  writeLog(key, focus, taken);
  return taken;
}

bool DesktopKeyboard::route(KeyInput const& key, FocusInfo const& focus) {
  // The window system's auto-repeat sends a release before each repeated
  // press: never a release for the core, and never a release of a code
  // that was taken.
  if (!key.press && key.autoRepeat) return consumed_.count(key.code) != 0 || pressed_.count(key.code) != 0;

  if (key.press && ctrlOnly(key.modifiers)) {
    if (auto const number = viewShortcut(key.code)) {
      if (!key.autoRepeat)
        if (auto const view = viewWithNumber(*number)) core_.selectView(*view);
      consumed_.insert(key.code);
      return true;
    }
  }
  if (!key.press && consumed_.erase(key.code) != 0) return true;
  return core_.view() == PlatformView::Game ? inGame(key, focus) : inSideView(key, focus);
}

bool DesktopKeyboard::inGame(KeyInput const& key, FocusInfo const& focus) {
  if (focus.textEditor) return false;
  if (isModifierKey(key.qtKey)) {
    modifierKey(key);
    return false;
  }
  // A release goes out as the action its press sent.
  if (!key.press) {
    auto const found = pressed_.find(key.code);
    if (found != pressed_.end()) {
      int const action = found->second;
      pressed_.erase(found);
      if (core_.isHeld(action)) core_.sendAction(action, false, false);
      return true;
    }
  }

  // Menu lines shown as a list for the screen reader: the list moves, and
  // the shell adds the ends and the choice.
  if (core_.nativeMenus() && core_.picture().showsMenu() && key.modifiers.none()) {
    if (isArrowOrEnd(key.code)) {
      if (!key.press) return !focus.listLike;
      bool const backward = key.code == keys::Up || key.code == keys::Home;
      bool const toEdge = key.code == keys::Home || key.code == keys::End;
      if (core_.moveInList(backward, toEdge, !focus.listLike)) {
        consumed_.insert(key.code);
        return true;
      }
      return false;
    }
    // Page Up and Down on the list move it a page, as on any list the
    // focus is on, and the reader reads the row; at an end the end is said,
    // as with the arrows. Elsewhere they are keys without an action.
    if ((key.code == keys::PageUp || key.code == keys::PageDown) && focus.listLike) {
      if (!key.press) return false;
      if (core_.moveInList(key.code == keys::PageUp, false, false)) {
        consumed_.insert(key.code);
        return true;
      }
      return false;
    }
    if (key.code == keys::Return || key.code == keys::KeypadEnter) {
      if (key.press && !key.autoRepeat) {
        auto const& list = core_.activeList();
        if (list && list->index) core_.choose(*list->index);
      }
      return true;
    }
  }

  if (!key.press) return !key.modifiers.ctrl;
  int action = actionFor(key.code, key.modifiers);
  if (key.autoRepeat) {
    // A repeat goes on with the action of the press.
    if (auto const found = pressed_.find(key.code); found != pressed_.end()) action = found->second;
  }
  if (action == 0) return !key.modifiers.ctrl;
  if (!key.autoRepeat) pressed_[key.code] = action;
  core_.sendAction(action, true, key.autoRepeat);
  return true;
}

void DesktopKeyboard::modifierKey(KeyInput const& key) {
  if (key.autoRepeat) return;
  if (key.qtKey == Qt::Key_Shift) {
    core_.sendAction(key.code == keys::ShiftRight ? ORV_ACTION_RIGHT_SHIFT : ORV_ACTION_LEFT_SHIFT, key.press, false);
    return;
  }
  if (key.qtKey == Qt::Key_Control && key.press) {
    // Ctrl alone silences speech; the event's own Ctrl aside, nothing else
    // may be held.
    Modifiers others = key.modifiers;
    others.ctrl = false;
    if (others.none()) core_.silenceSpeech();
  }
}

bool DesktopKeyboard::inSideView(KeyInput const& key, FocusInfo const& focus) {
  if (isModifierKey(key.qtKey)) {
    Modifiers others = key.modifiers;
    others.ctrl = false;
    if (key.qtKey == Qt::Key_Control && key.press && !key.autoRepeat && others.none()) core_.silenceSpeech();
    return false;
  }
  if (key.press && ctrlOnly(key.modifiers) && (key.code == keys::letter('i') || key.code == keys::letter('j'))) {
    if (!key.autoRepeat)
      core_.pressAction(key.code == keys::letter('i') ? ORV_ACTION_INVITE : ORV_ACTION_JOIN_INVITATION);
    consumed_.insert(key.code);
    return true;
  }
  if (key.press && key.code == keys::Escape && key.modifiers.none()) {
    if (!key.autoRepeat) core_.selectView(PlatformView::Game);
    consumed_.insert(key.code);
    return true;
  }
  // Shift+F1 tells the view's keys, whatever in it has the focus (a page
  // of text would take it as nothing).
  if (key.press && actionFor(key.code, key.modifiers) == ORV_ACTION_HELP) {
    if (!key.autoRepeat) {
      core_.sendAction(ORV_ACTION_HELP, true, false);
      core_.sendAction(ORV_ACTION_HELP, false, false);
    }
    consumed_.insert(key.code);
    return true;
  }
  // Typing in a field, and every release, goes on.
  if (focus.textEditor || !key.press) return false;

  // A choice with the focus: the list keys step through its options.
  if (auto const& label = core_.focusedChoice(); label && key.modifiers.none() && isArrowOrEnd(key.code)) {
    if (ListEdge const* choice = core_.choice(*label)) {
      ListEdge const edge = *choice;  // the choice may be replaced while it moves
      core_.moveInList(key.code == keys::Up || key.code == keys::Home,
                       key.code == keys::Home || key.code == keys::End, true, &edge);
    }
    consumed_.insert(key.code);
    return true;
  }

  bool const voice = core_.view() == PlatformView::Voice;
  bool const onList = focus.listLike || focus.windowLike;
  bool listKeys = onList;
  if (voice) {
    bool const panelKey = key.code == keys::letter('m') || key.code == keys::Left || key.code == keys::Right ||
                          key.code == keys::Return || key.code == keys::KeypadEnter;
    bool const upOrDown = key.code == keys::Up || key.code == keys::Down;
    listKeys = panelKey || (key.modifiers.none() ? onList : upOrDown || onList);
  }
  if (listKeys && listKey(key, !focus.listLike)) {
    consumed_.insert(key.code);
    return true;
  }

  // The online board without a connection: Return says so.
  if (core_.view() == PlatformView::Leaderboard && isEnter(key.code) && key.modifiers.none() &&
      core_.leaderboardMode() == "online" && !core_.online()) {
    if (!key.autoRepeat) core_.say(core_.phrase("platform.leaderboard_not_connected"));
    consumed_.insert(key.code);
    return true;
  }
  return false;
}

bool DesktopKeyboard::listKey(KeyInput const& key, bool stepping) {
  PlatformView const view = core_.view();
  auto const& list = core_.activeList();
  bool const none = key.modifiers.none();
  bool const letterM = key.code == keys::letter('m');
  if (view == PlatformView::Voice && letterM && none && (!list || !list->index)) {
    if (!key.autoRepeat) core_.toggleMicrophone();
    return true;
  }
  if (!list) return false;

  if (view == PlatformView::Voice && list->index) {
    int const line = *list->index;
    Modifiers const shift{true, false, false, false}, alt{false, false, true, false};
    bool const up = key.code == keys::Up, down = key.code == keys::Down;
    // (value, kind, whether a repeat acts)
    struct Act {
      int value, kind;
      bool repeats;
    };
    std::optional<Act> act;
    if (none && key.code == keys::Left) act = Act{-1, 0, true};
    else if (none && key.code == keys::Right) act = Act{1, 0, true};
    else if (key.modifiers == alt && (up || down)) act = Act{up ? 1 : -1, 1, true};
    else if (key.modifiers == shift && (up || down)) act = Act{up ? 5 : -5, 1, true};
    else if (key.modifiers == shift && letterM) act = Act{1, 2, false};
    else if (none && letterM) act = Act{0, 2, false};
    else if (none && isEnter(key.code)) act = Act{2, 2, false};
    if (act) {
      if (act->repeats || !key.autoRepeat) core_.voiceAct(act->value, act->kind, line);
      return true;
    }
  }

  if (view == PlatformView::Friends && isEnter(key.code)) {
    if (!none) return false;
    if (!key.autoRepeat) core_.raiseFriendsEnter();
    return true;
  }
  if (!none || !isArrowOrEnd(key.code)) return false;
  ListEdge const edge = *list;
  return core_.moveInList(key.code == keys::Up || key.code == keys::Home,
                          key.code == keys::Home || key.code == keys::End, stepping, &edge);
}

void DesktopKeyboard::writeLog(KeyInput const& key, FocusInfo const& focus, bool taken) {
  // Typed text and whatever a dialog asks for (passwords, messages) stay
  // out of the log.
  if (!key.press || key.autoRepeat || isModifierKey(key.qtKey) || focus.textEditor || focus.dialogOpen) return;
  if (taken && core_.view() == PlatformView::Game) return;
  std::string line = "desktop key " + std::to_string(key.code) + " (" + key.name + ")";
  if (key.modifiers.shift) line += " shift";
  if (key.modifiers.ctrl) line += " ctrl";
  if (key.modifiers.alt) line += " alt";
  line += std::string(" in ") + viewLogName(core_.view()) + ", focus " + focus.role + ", " +
          (taken ? "taken" : "passed on");
  core_.log(line);
}

}  // namespace orv::desktop
