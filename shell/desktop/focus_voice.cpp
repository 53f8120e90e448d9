#include "focus_voice.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPoint>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>

#include "api/orv.h"
#include "audio_list.h"
#include "game_core.h"
#include "game_view.h"
#include "typed_echo.h"
#include "volume_slider.h"

namespace orv::desktop {

namespace {

char const* const kFollowed = "focusVoiceFollowed";
char const* const kText = "focusVoiceText";
// The selection of a line as it was before an edit (start, length): typing
// over it replaces it, and what is heard is what was typed.
char const* const kSelection = "focusVoiceSelection";
char const* const kBlock = "focusVoiceBlock";
char const* const kValueSaid = "focusVoiceValueSaidWithSheet";

QString withoutMnemonic(QString text) {
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QChar('&'));
  text.replace(QChar('\x01'), QChar('&'));
  return text;
}

// The game view: its lines are the core's, said by the core.
bool programSays(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (qobject_cast<GameView*>(w)) return true;
  // A choice's open list: its options are read as they are chosen.
  return widget->window()->windowType() == Qt::Popup;
}

QString nameOf(QWidget* widget) {
  if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return withoutMnemonic(button->text());
  if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
  for (QLabel* label : widget->window()->findChildren<QLabel*>())
    if (label->buddy() == widget) return withoutMnemonic(label->text());
  return {};
}

// The line the caret is on in a text view.
QString caretLine(QWidget* widget) {
  if (auto* text = qobject_cast<QTextEdit*>(widget)) return text->textCursor().block().text().trimmed();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->textCursor().block().text().trimmed();
  return {};
}

int caretBlock(QWidget* widget) {
  if (auto* text = qobject_cast<QTextEdit*>(widget)) return text->textCursor().blockNumber();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->textCursor().blockNumber();
  return -1;
}

bool isTextView(QWidget* widget) { return qobject_cast<QTextEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget); }

bool readOnly(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(widget)) return text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->isReadOnly();
  return false;
}

bool isLineKey(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

bool isCaretKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
}

// What the caret came to in a one-line field, as a reader reads it: the
// character after it, or with Ctrl the word it jumped to.
QString caretText(QLineEdit const* line, int at, bool byWord) {
  QString const text = line->text();
  if (at >= text.size()) return {};
  if (!byWord) return text.mid(at, 1);
  int end = at;
  while (end < text.size() && !text[end].isSpace()) ++end;
  return text.mid(at, end - at);
}

}  // namespace

FocusVoice::FocusVoice(GameCore& core, QObject* parent) : QObject(parent), core_(core) {
  connect(qApp, &QApplication::focusChanged, this, &FocusVoice::focusChanged);
  qApp->installEventFilter(this);
}

FocusVoice::~FocusVoice() {
  if (qApp) qApp->removeEventFilter(this);
}

void FocusVoice::markValueSaidWithSheet(QWidget* widget) { widget->setProperty(kValueSaid, true); }

bool FocusVoice::speaks() const { return core_.handle() && !core_.nativeMenus(); }

QString FocusVoice::phrase(char const* key) const { return QString::fromStdString(core_.phrase(key)); }

bool FocusVoice::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    lastKey_ = static_cast<QKeyEvent*>(event)->key();
    lastMods_ = static_cast<QKeyEvent*>(event)->modifiers();
    if (!keyed_) {
      keyed_ = true;
      QTimer::singleShot(0, this, [this] { keyed_ = false; });
    }
  }
  return QObject::eventFilter(watched, event);
}

QString FocusVoice::windowName(QWidget* window) {
  if (auto* box = qobject_cast<QMessageBox*>(window)) return box->text();
  if (qobject_cast<QDialog*>(window)) return window->windowTitle();
  // The main window's pages are named by the core.
  return {};
}

QString FocusVoice::describe(QWidget* widget, bool withValue) const {
  QString role;
  QString value;
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable() &&
                                                            qobject_cast<QCheckBox*>(widget)) {
    role = phrase("platform.role_check_box");
    value = phrase(button->isChecked() ? "platform.state_checked" : "platform.state_unchecked");
  } else if (qobject_cast<QAbstractButton*>(widget)) {
    role = phrase("platform.role_button");
  } else if (auto* choice = qobject_cast<QComboBox*>(widget)) {
    role = phrase("platform.role_choice");
    value = choice->currentText();
  } else if (auto* volume = qobject_cast<VolumeSlider*>(widget)) {
    role = phrase("platform.role_slider");
    value = volume->valueText();
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
    role = phrase("platform.role_slider");
    value = QString::number(slider->value());
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    bool const secret = line->echoMode() != QLineEdit::Normal;
    role = phrase(secret ? "platform.role_password" : "platform.role_text");
    if (!secret) value = line->text();
  } else if (isTextView(widget)) {
    role = phrase("platform.role_text");
    value = caretLine(widget);
  } else if (auto* list = qobject_cast<QAbstractItemView*>(widget)) {
    role = phrase("platform.role_list");
    QModelIndex const current = list->currentIndex();
    if (!list->model() || list->model()->rowCount(list->rootIndex()) == 0)
      value = phrase("platform.list_empty");
    else if (current.isValid())
      value = current.data().toString();
  }
  if (readOnly(widget)) role += QStringLiteral(", ") + phrase("platform.role_read_only");
  QStringList parts;
  for (QString const& part : {nameOf(widget), role, withValue ? value : QString()})
    if (!part.trimmed().isEmpty()) parts << part;
  return parts.join(QStringLiteral(", "));
}

void FocusVoice::focusChanged(QWidget*, QWidget* now) {
  if (!now || !speaks()) return;
  if (programSays(now)) {
    // What the core says stands; a focus waiting to be said is gone by.
    named_ = now->window();
    pending_ = nullptr;
    return;
  }
  follow(now);
  pending_ = now;
  // Tab and the arrows move the focus from control to control: what they
  // come to is said over the last. A key that opened something (a view, a
  // sheet) has its answer said first.
  pendingKeyed_ = keyed_ && (lastKey_ == Qt::Key_Tab || lastKey_ == Qt::Key_Backtab || isLineKey(lastKey_) ||
                             lastKey_ == Qt::Key_Left || lastKey_ == Qt::Key_Right);
  if (flushQueued_) return;
  flushQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    flushQueued_ = false;
    flush();
  });
}

void FocusVoice::flush() {
  QWidget* const widget = pending_;
  pending_ = nullptr;
  if (!widget || !widget->hasFocus() || !speaks()) return;
  QWidget* const window = widget->window();
  QString const name = window != named_ ? windowName(window) : QString();
  named_ = window;
  bool const withValue = name.isEmpty() || !widget->property(kValueSaid).toBool();
  auto* const field = qobject_cast<QLineEdit*>(widget);
  bool const typed = field && !field->isReadOnly() && !field->text().isEmpty();
  if (isTextView(widget)) widget->setProperty(kBlock, caretBlock(widget));
  if (!name.isEmpty()) {
    say(name, pendingKeyed_);
    say(describe(widget, withValue), false, typed);
  } else {
    say(describe(widget, withValue), pendingKeyed_, typed);
  }
}

void FocusVoice::follow(QWidget* widget) {
  if (widget->property(kFollowed).toBool()) return;
  widget->setProperty(kFollowed, true);
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
      if (speaks() && box->hasFocus())
        say(phrase(on ? "platform.state_checked" : "platform.state_unchecked"), true);
    });
  } else if (auto* list = qobject_cast<QListWidget*>(widget); list && !qobject_cast<AudioList*>(widget)) {
    // (A side view's list says the rows its keys move to itself.)
    connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
      if (speaks() && list->hasFocus() && row >= 0 && list->item(row)) say(list->item(row)->text(), true);
    });
  } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
    line->setProperty(kText, line->text());
    connect(line, &QLineEdit::textChanged, this, [line](QString const& text) { line->setProperty(kText, text); });
    // Qt tells an edit before the selection it removed: kept until then.
    connect(line, &QLineEdit::selectionChanged, this, [line] {
      line->setProperty(kSelection, QPoint(line->selectionStart(), line->selectionLength()));
    });
    // Typed or deleted by the player: the characters that came or went.
    connect(line, &QLineEdit::textEdited, this, [this, line](QString const& now) {
      QString before = line->property(kText).toString();
      line->setProperty(kText, now);
      // Typed over a selection: the selection went first, then the typing came.
      if (QPoint const selection = line->property(kSelection).toPoint();
          selection.x() >= 0 && selection.y() > 0 && selection.x() + selection.y() <= before.size()) {
        QString const kept = QString(before).remove(selection.x(), selection.y());
        if (kept != now) before = kept;
      }
      if (!speaks() || line->echoMode() != QLineEdit::Normal) return;
      QString const changed = QString::fromStdString(
          host::typedEcho(before.toStdString(), now.toStdString(), core_.phrase("platform.line_space")));
      if (!changed.isEmpty()) say(changed, true, true);
    });
    // Moved by the arrows, Home or End, not by typing: what it came to.
    connect(line, &QLineEdit::cursorPositionChanged, this, [this, line](int, int at) {
      if (!speaks() || !line->hasFocus() || !keyed_ || !isCaretKey(lastKey_) || line->echoMode() != QLineEdit::Normal)
        return;
      QString what = caretText(line, at, lastMods_.testFlag(Qt::ControlModifier));
      if (what.isEmpty()) what = phrase("platform.line_end");
      if (what == QStringLiteral(" ")) what = phrase("platform.line_space");
      say(what, true, true);
    });
  } else if (isTextView(widget)) {
    auto lineMoved = [this, widget] {
      int const block = caretBlock(widget);
      bool const moved = block != widget->property(kBlock).toInt();
      widget->setProperty(kBlock, block);
      // Only the arrows' and pages' moves: a view says its own jumps.
      if (moved && speaks() && widget->hasFocus() && keyed_ && isLineKey(lastKey_)) say(caretLine(widget), true);
    };
    if (auto* text = qobject_cast<QTextEdit*>(widget))
      connect(text, &QTextEdit::cursorPositionChanged, this, lineMoved);
    else
      connect(static_cast<QPlainTextEdit*>(widget), &QPlainTextEdit::cursorPositionChanged, this, lineMoved);
  }
}

void FocusVoice::say(QString const& text, bool atOnce, bool typed) {
  if (text.trimmed().isEmpty()) return;
  // What the player typed (a message, a name) stays out of the debug log.
  core_.say(text.toStdString(), (atOnce ? 0 : ORV_SAY_QUEUED) | (typed ? ORV_SAY_PRIVATE : 0));
}

}  // namespace orv::desktop
