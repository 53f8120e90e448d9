#include "reader_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace orv::desktop {

bool readerModifier(int qtKey) { return qtKey == Qt::Key_Insert || qtKey == Qt::Key_CapsLock; }

bool aheadOfTheBridge(QObject* filter, QEvent const* event) {
  if (event->type() != QEvent::WindowActivate) return false;
  QTimer::singleShot(0, filter, [filter] {
    qApp->removeEventFilter(filter);
    qApp->installEventFilter(filter);
  });
  return true;
}

ReaderCommands::ReaderCommands(std::function<void()> asked, QObject* parent)
    : QObject(parent), asked_(std::move(asked)) {
  qApp->installEventFilter(this);
}

bool ReaderCommands::eventFilter(QObject* target, QEvent* event) {
  if (aheadOfTheBridge(this, event)) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  // The window system's key, on its way to the bus: never one the bus gives
  // back, nor one handed to a widget.
  if (!event->spontaneous() || !qobject_cast<QWindow*>(target)) return false;
  auto const* key = static_cast<QKeyEvent const*>(event);
  bool const press = event->type() == QEvent::KeyPress;
  if (readerModifier(key->key())) {
    modifierHeld_ = press;
    return false;
  }
  if (press && (modifierHeld_ || key->modifiers() & Qt::KeypadModifier)) asked_();
  return false;
}

}  // namespace orv::desktop
