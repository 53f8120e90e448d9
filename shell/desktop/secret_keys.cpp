#include "secret_keys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
// Qt's own way to hand on an event as the window system's (what its test
// library does): a key held back here goes to the bus as any key typed.
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "desktop_application.h"
#include "masked_passwords.h"
#include "reader_commands.h"

namespace orv::desktop {
namespace {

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

// Milliseconds the window ran: a beat every 20 ms while it matters, and a
// gap between beats far longer than that (the main thread stalled, or the
// machine was busy) left out, also while it lasts.
class RunningClock {
 public:
  static constexpr qint64 kBeat = 20;
  static constexpr qint64 kStall = 100;

  RunningClock() { wall_.start(); }

  qint64 now() const {
    qint64 const wall = wall_.elapsed();
    qint64 const gap = wall - lastBeat_;
    return wall - stalled_ - (gap > kStall ? gap - kBeat : 0);
  }
  void beat() {
    qint64 const wall = wall_.elapsed();
    if (wall - lastBeat_ > kStall) stalled_ += wall - lastBeat_ - kBeat;
    lastBeat_ = wall;
  }

 private:
  QElapsedTimer wall_;
  qint64 lastBeat_ = 0;
  qint64 stalled_ = 0;
};

class SecretKeys : public QObject {
 public:
  SecretKeys() : QObject(qApp) {
    beat_.setInterval(RunningClock::kBeat);
    connect(&beat_, &QTimer::timeout, this, [this] {
      clock_.beat();
      flush();
    });
    // A reader started or gone: a modifier held for the one before holds
    // nothing now (the next key is judged afresh, not as that reader's).
    connect(&ReaderPresence::instance(), &ReaderPresence::changed, this, [this] { readerModifier_ = false; });
  }

  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() == QEvent::DeferredDelete) return keepWhileKeysComing(target);
    if (event->type() == QEvent::WindowDeactivate ||
        (event->type() == QEvent::ApplicationStateChange && QGuiApplication::applicationState() != Qt::ApplicationActive))
      readerModifier_ = false;  // its release goes to another window
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    auto* const window = qobject_cast<QWindow*>(target);
    // A key this filter hands on goes its way.
    if (std::any_of(handing_.begin(), handing_.end(), [event](QEvent const* h) { return h == event; })) return false;
    if (!window) return false;
    if (!event->spontaneous()) return landed(key);
    return arrived(window, key);
  }

 private:
  struct OnBus {
    std::uint64_t id;
    QPointer<QWindow> window;  // where the bridge gives it back
    QEvent::Type type;
    int key;
    QString text;
    ulong time;    // the window system's, which the bridge does not copy
    qint64 since;  // on the running clock
    bool readers;  // the reader's command
  };
  struct Held {
    QPointer<QWindow> window;
    std::unique_ptr<QKeyEvent> key;
    bool character;  // a character typed, not a reader's command
    bool readers;
  };
  // Sees whether one key reaches the window.
  struct Arrival : QObject {
    explicit Arrival(QEvent const* key) : key(key) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event == key) reached = true;
      return false;
    }
    QEvent const* key;
    bool reached = false;
  };

  // A key of the player's, before the bus.
  bool arrived(QWindow* window, QKeyEvent* key) {
    bool const press = key->type() == QEvent::KeyPress;
    if (readerModifier(key->key())) readerModifier_ = press;
    bool const readers = readerCommand(key, readerModifier_);
    bool const character = typesCharacter(key) && !readers;
    bool const guarded = holdsSecret(window);
    if (!held_.empty() || (guarded && character && press && waiting())) {
      held_.push_back({window, copyOf(key), character, readers});
      keepTime();
      return true;
    }
    if (guarded && character && secretFocused()) {
      hand(window, key, false);
      return true;
    }
    toBus(window, key, readers);
    return true;
  }

  // The bus gives a key back: the keys sent before it that never came back
  // were kept by the reader. A reader's command given back (Qt's wait for
  // the answer ran out) is still the reader's.
  bool landed(QKeyEvent* key) {
    auto const it = std::find_if(onBus_.begin(), onBus_.end(), [key](OnBus const& b) {
      return b.type == key->type() && b.key == key->key() && b.text == key->text();
    });
    if (it == onBus_.end()) return false;
    bool const readers = it->readers;
    // Its time back: X's repeats of a held key are a release and a press at
    // one time, which is how the window's keyboard knows them from taps.
    if (key->timestamp() == 0) key->setTimestamp(it->time);
    onBus_.erase(onBus_.begin(), it + 1);
    QTimer::singleShot(0, this, &SecretKeys::flush);
    return readers;
  }

  void toBus(QWindow* window, QKeyEvent* key, bool readers) {
    std::uint64_t const id = ++lastId_;
    onBus_.push_back({id, window, key->type(), key->key(), key->text(), key->timestamp(), clock_.now(), readers});
    if (onBus_.size() > 64) onBus_.pop_front();  // a reader that keeps everything
    if (hand(window, key, true)) {
      auto const it = std::find_if(onBus_.begin(), onBus_.end(), [id](OnBus const& b) { return b.id == id; });
      if (it != onBus_.end()) onBus_.erase(it);
    }
    keepTime();
  }

  // Hands `key` on past this filter: to the bus (and the window after it)
  // when `spontaneous`, else straight to the focused widget. True when the
  // window had it at once (no bus kept it): the window's own filters come
  // after the application's, the bridge among them.
  bool hand(QWindow* window, QKeyEvent* key, bool spontaneous) {
    std::unique_ptr<QKeyEvent> const direct = spontaneous ? nullptr : copyOf(key);
    QKeyEvent* const event = spontaneous ? key : direct.get();
    handing_.push_back(event);
    Arrival arrival(event);
    QPointer<QWindow> const guard = window;  // a key may close it
    window->installEventFilter(&arrival);
    if (spontaneous) DesktopApplication::passOn(this, window, event);
    else QCoreApplication::sendEvent(window, event);
    if (guard) guard->removeEventFilter(&arrival);
    handing_.pop_back();
    return arrival.reached;
  }

  // Whether a key of the player's is on the bus (the reader's commands
  // aside: they move no focus).
  bool waiting() const {
    qint64 const now = clock_.now();
    return std::any_of(onBus_.begin(), onBus_.end(),
                       [now](OnBus const& b) { return !b.readers && now - b.since <= gOnBusAtMost; });
  }

  void keepTime() {
    bool const needed =
        !held_.empty() || std::any_of(onBus_.begin(), onBus_.end(), [](OnBus const& b) { return !b.readers; });
    if (needed && !beat_.isActive()) {
      clock_.beat();
      beat_.start();
    } else if (!needed) {
      beat_.stop();
    }
  }

  void flush() {
    while (!held_.empty() && !waiting()) {
      Held next = std::move(held_.front());
      held_.pop_front();
      if (!next.window) continue;
      if (next.character && secretFocused()) {
        hand(next.window, next.key.get(), false);
        continue;
      }
      QSpontaneKeyEvent::setSpontaneous(next.key.get());
      toBus(next.window, next.key.get(), next.readers);
    }
    // A key of the player's kept past the bound was the reader's; its
    // commands stay until a later key comes back, to be dropped if they do.
    qint64 const now = clock_.now();
    std::erase_if(onBus_, [now](OnBus const& b) { return !b.readers && now - b.since > gOnBusAtMost; });
    keepTime();
    deleteThoseLanded();
  }

  // Whether a key of the player's addressed to `window` is on the bus or
  // held here. The reader's commands are dropped when they come back anyway.
  bool keysComing(QWindow const* window) const {
    return std::any_of(onBus_.begin(), onBus_.end(), [window](OnBus const& b) { return !b.readers && b.window == window; }) ||
           std::any_of(held_.begin(), held_.end(), [window](Held const& h) { return h.window == window; });
  }

  // A window's deletion waits while keys addressed to it are coming (it is
  // hidden by then, and they go on to the window in front).
  bool keepWhileKeysComing(QObject* target) {
    auto* const widget = qobject_cast<QWidget*>(target);
    if (!widget || !widget->isWindow() || !widget->windowHandle() || !keysComing(widget->windowHandle())) return false;
    if (std::find(closing_.begin(), closing_.end(), widget) == closing_.end()) closing_.emplace_back(widget);
    return true;
  }

  void deleteThoseLanded() {
    std::erase_if(closing_, [this](QPointer<QWidget> const& w) {
      if (w && keysComing(w->windowHandle())) return false;
      if (w) w->deleteLater();
      return true;
    });
  }

  RunningClock clock_;
  QTimer beat_;
  std::uint64_t lastId_ = 0;
  std::deque<OnBus> onBus_;        // keys on the bus, oldest first
  std::deque<Held> held_;          // keys typed behind one on the bus, in order
  std::vector<QEvent const*> handing_;  // keys being handed on, innermost last
  std::vector<QPointer<QWidget>> closing_;  // windows closed with keys still coming to them
  bool readerModifier_ = false;
};

}  // namespace

void keepSecretKeysFromReaders(int onBusAtMostMs) {
  if (onBusAtMostMs > 0) gOnBusAtMost = onBusAtMostMs;
  static auto* const keys = [] {
    auto* filter = new SecretKeys;
    DesktopApplication::addFrontFilter(filter);
    return filter;
  }();
  (void)keys;
}

}  // namespace orv::desktop
