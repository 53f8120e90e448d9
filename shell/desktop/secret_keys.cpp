#include "secret_keys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWindow>
// Qt's own way to hand on an event as the window system's (what its test
// library does): a key held back here goes to the bus as any key typed.
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "masked_passwords.h"
#include "reader_commands.h"

namespace orv::desktop {
namespace {

// Qt gives a key back from the bus once the reader answers, or after 100 ms
// without an answer; one kept longer was taken by the reader (its own
// command) and never comes back.
qint64 gOnBusAtMost = 300;

bool typesCharacter(QKeyEvent const* key) {
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  QString const text = key->text();
  return !text.isEmpty() && text.at(0).isPrint();
}

bool secretFocused() {
  auto const* field = qobject_cast<QLineEdit const*>(QApplication::focusWidget());
  return field && hidesText(field);
}

// Whether the window shows a field that hides its text: only there do keys
// wait for one another.
bool holdsSecret(QWindow const* window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() != window) continue;
    auto const fields = top->findChildren<QLineEdit*>();
    return std::any_of(fields.begin(), fields.end(), [](QLineEdit* f) { return f->isVisible() && hidesText(f); });
  }
  return false;
}

std::unique_ptr<QKeyEvent> copyOf(QKeyEvent const* key) {
  return std::make_unique<QKeyEvent>(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                                     key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                                     key->isAutoRepeat(), key->count());
}

class SecretKeys : public QObject {
 public:
  SecretKeys() : QObject(qApp) {
    clock_.start();
    retry_.setInterval(50);
    connect(&retry_, &QTimer::timeout, this, &SecretKeys::flush);
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (aheadOfTheBridge(this, event)) return false;
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || direct_) return false;
    auto* const window = qobject_cast<QWindow*>(target);
    if (!event->spontaneous()) {
      // The bus gives a key back to its window: what waited behind it goes
      // on once the key has landed.
      if (window && !onBus_.empty()) {
        onBus_.pop_front();
        QTimer::singleShot(0, this, &SecretKeys::flush);
      }
      return false;
    }
    if (!window) {
      // The window hands on a key no bus took (no reader runs).
      if (!onBus_.empty()) onBus_.pop_front();
      return false;
    }
    auto* const key = static_cast<QKeyEvent*>(event);
    // A reader's own modifier held (Orca's Insert or Caps Lock): the keys
    // with it are the reader's commands, and go to it.
    if (readerModifier(key->key())) readerModifier_ = event->type() == QEvent::KeyPress;
    if (!passing_) {
      expire();
      bool const character = typesCharacter(key) && !readerModifier_;
      bool const guarded = holdsSecret(window);
      if (!held_.empty() || (guarded && character && key->type() == QEvent::KeyPress && !onBus_.empty())) {
        held_.push_back({window, copyOf(key), character});
        if (!retry_.isActive()) retry_.start();
        return true;
      }
      if (guarded && character && secretFocused()) {
        deliver(window, copyOf(key).get());
        return true;
      }
    }
    onBus_.push_back(clock_.elapsed());
    return false;
  }

 private:
  struct Held {
    QPointer<QWindow> window;
    std::unique_ptr<QKeyEvent> key;
    bool character;  // a character typed, not a reader's command
  };

  void expire() {
    while (!onBus_.empty() && clock_.elapsed() - onBus_.front() > gOnBusAtMost) onBus_.pop_front();
  }

  void flush() {
    expire();
    while (!held_.empty() && onBus_.empty()) {
      Held next = std::move(held_.front());
      held_.pop_front();
      if (!next.window) continue;
      if (next.character && secretFocused()) {
        deliver(next.window, next.key.get());
        continue;
      }
      QSpontaneKeyEvent::setSpontaneous(next.key.get());
      passing_ = true;
      QApplication::instance()->notify(next.window, next.key.get());
      passing_ = false;
    }
    if (held_.empty()) retry_.stop();
  }

  // To the focused widget, past the bus: only an event the window system
  // gave goes to the reader.
  void deliver(QWindow* window, QKeyEvent* key) {
    direct_ = true;
    QCoreApplication::sendEvent(window, key);
    direct_ = false;
  }

  QElapsedTimer clock_;
  QTimer retry_;
  std::deque<qint64> onBus_;  // when each key that is on the bus went there
  std::deque<Held> held_;     // keys typed behind one on the bus, in order
  bool direct_ = false;
  bool passing_ = false;
  bool readerModifier_ = false;
};

}  // namespace

void keepSecretKeysFromReaders(int onBusAtMostMs) {
  if (onBusAtMostMs > 0) gOnBusAtMost = onBusAtMostMs;
  static auto* const keys = [] {
    auto* filter = new SecretKeys;
    qApp->installEventFilter(filter);
    return filter;
  }();
  (void)keys;
}

}  // namespace orv::desktop
