/*
 * Filters the whole application's key events and answers F1 and Shift+F1 when they go to a widget
 * inside a dialog. setHelp() leaves a phrase key on the dialog as a dynamic property, which the
 * filter reads at the press; other keys pass on untouched.
 */
#include "sheet_help.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QWidget>

#include "api/orv.h"
#include "game_core.h"

namespace orv::desktop {

namespace {

char const* const kHelp = "sheetHelpPhrase";

// The sheet a key went to; null in the main window (its own keys answer).
QDialog* sheetOf(QObject* watched) {
  auto* widget = qobject_cast<QWidget*>(watched);
  return widget ? qobject_cast<QDialog*>(widget->window()) : nullptr;
}

}  // namespace

SheetHelp::SheetHelp(GameCore& core, QObject* parent) : QObject(parent), core_(core) {
  qApp->installEventFilter(this);
}

SheetHelp::~SheetHelp() {
  // qApp is null if the application object went first.
  if (qApp) qApp->removeEventFilter(this);
}

void SheetHelp::setHelp(QWidget* sheet, char const* phraseKey) { sheet->setProperty(kHelp, QByteArray(phraseKey)); }

bool SheetHelp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* const key = static_cast<QKeyEvent*>(event);
  Qt::KeyboardModifiers const mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() != Qt::Key_F1 || (mods != Qt::NoModifier && mods != Qt::ShiftModifier)) return false;
  // Qt also passes the key through the native window object, which is no widget; that gives null
  // here, and the key is answered once it reaches the widget.
  QDialog* const sheet = sheetOf(watched);
  if (!sheet || !core_.handle()) return false;
  // Claimed before any control's shortcut, answered on the press.
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  // A held key is swallowed but not answered again.
  if (!key->isAutoRepeat()) {
    if (mods == Qt::ShiftModifier) {
      QByteArray const help = sheet->property(kHelp).toByteArray();
      core_.say(core_.phrase(help.isEmpty() ? "platform.sheet_help" : help.constData()));
    } else {
      core_.sendAction(ORV_ACTION_MANUAL, true, false);
      core_.sendAction(ORV_ACTION_MANUAL, false, false);
    }
  }
  return true;
}

}  // namespace orv::desktop
