#include "reader_commands.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace orv::desktop {

namespace {

bool readerModifier(int key) { return key == Qt::Key_Insert || key == Qt::Key_CapsLock; }

}  // namespace

ReaderCommands::ReaderCommands(std::function<void()> asked, QObject* parent)
    : QObject(parent), asked_(std::move(asked)) {
  qApp->installEventFilter(this);
}

bool ReaderCommands::eventFilter(QObject* target, QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    // Qt's bridge puts its own filter first when a reader starts: this one
    // goes first again (the last installed runs first).
    QTimer::singleShot(0, this, [this] {
      qApp->removeEventFilter(this);
      qApp->installEventFilter(this);
    });
    return false;
  }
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
