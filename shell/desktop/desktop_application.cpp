#include "desktop_application.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace orv::desktop {
namespace {

bool seenFirst(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
    case QEvent::DeferredDelete:
      return true;
    default:
      return false;
  }
}

// Whether `modal` keeps the keyboard from `window`: a window-modal one from
// the windows it stands over.
bool blocks(QWindow const* modal, QWindow const* window) {
  if (modal->modality() == Qt::ApplicationModal) return true;
  for (QWindow const* under = modal->transientParent(); under; under = under->transientParent())
    if (under == window) return true;
  return false;
}

// The window a key addressed to `window` goes to instead, or null when
// `window` takes it. A key is addressed as it is typed, and its turn may
// come (keys typed ahead of a busy window, or given back late by the
// reader) after the key before it closed that window (a sheet closed by the
// first of two Escapes) or opened a sheet over it. Qt would drop it; the
// player meant it for what is in front of them by then.
QWindow* inFrontOf(QWindow* window) {
  QWindow* const modal = QGuiApplication::modalWindow();
  if (modal && modal != window && modal->isVisible() && blocks(modal, window)) return modal;
  if (window->isVisible()) return nullptr;
  QWindow* const focus = QGuiApplication::focusWindow();
  if (focus && focus != window && focus->isVisible()) return focus;
  for (QWindow* under = window->transientParent(); under; under = under->transientParent())
    if (under->isVisible()) return modal && modal->isVisible() && blocks(modal, under) ? modal : under;
  return nullptr;
}

}  // namespace

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DesktopApplication::notify(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    // A copy: work may add or remove one.
    auto const before = beforeKeys_;
    for (auto const& entry : before)
      if (std::any_of(beforeKeys_.begin(), beforeKeys_.end(), [&entry](auto const& b) { return b.first == entry.first; }))
        entry.second();
  }
  return fromFilter(0, keyReceiver(receiver, event, true), event);
}

QObject* DesktopApplication::keyReceiver(QObject* receiver, QEvent* event, bool arriving) {
  bool const press = event->type() == QEvent::KeyPress;
  if ((!press && event->type() != QEvent::KeyRelease) || !receiver->isWindowType()) return receiver;
  int const key = static_cast<QKeyEvent*>(event)->key();
  QWindow* const instead = inFrontOf(static_cast<QWindow*>(receiver));
  if (press) {
    if (instead && arriving) sentAhead_[key] = instead;
    return instead ? instead : receiver;
  }
  // A release goes where its press went; one whose press the window it was
  // addressed to had (a sheet that closed on it) stays there: sent on, it
  // would reach the page under the sheet with no press before it.
  auto const sent = sentAhead_.find(key);
  if (sent == sentAhead_.end()) return receiver;
  QPointer<QWindow> const to = sent->second;
  if (arriving) sentAhead_.erase(sent);
  return instead && to ? to.data() : receiver;
}

bool DesktopApplication::fromFilter(std::size_t first, QObject* receiver, QEvent* event) {
  if (seenFirst(event->type())) {
    // A copy: a filter may add or remove one while it runs.
    std::vector<QObject*> const filters = front_;
    for (std::size_t i = first; i < filters.size(); ++i)
      if (std::find(front_.begin(), front_.end(), filters[i]) != front_.end() &&
          filters[i]->eventFilter(receiver, event))
        return true;
  }
  return QApplication::notify(receiver, event);
}

void DesktopApplication::addFrontFilter(QObject* filter) {
  auto* const app = dynamic_cast<DesktopApplication*>(QCoreApplication::instance());
  if (!app) {
    QCoreApplication::instance()->installEventFilter(filter);
    return;
  }
  app->front_.push_back(filter);
  QObject::connect(filter, &QObject::destroyed, app, [app, filter] { std::erase(app->front_, filter); });
}

void DesktopApplication::removeFrontFilter(QObject* filter) {
  auto* const app = dynamic_cast<DesktopApplication*>(QCoreApplication::instance());
  if (!app) {
    QCoreApplication::instance()->removeEventFilter(filter);
    return;
  }
  std::erase(app->front_, filter);
}

void DesktopApplication::beforeEachKey(QObject* owner, std::function<void()> work) {
  auto* const app = dynamic_cast<DesktopApplication*>(QCoreApplication::instance());
  if (!app) return;
  app->beforeKeys_.emplace_back(owner, std::move(work));
  QObject::connect(owner, &QObject::destroyed, app,
                   [app, owner] { std::erase_if(app->beforeKeys_, [owner](auto const& b) { return b.first == owner; }); });
}

bool DesktopApplication::passOn(QObject const* from, QObject* receiver, QEvent* event) {
  auto* const app = dynamic_cast<DesktopApplication*>(QCoreApplication::instance());
  if (!app) return QCoreApplication::instance()->notify(receiver, event);
  auto const at = std::find(app->front_.begin(), app->front_.end(), from);
  std::size_t const next = at == app->front_.end() ? app->front_.size() : std::size_t(at - app->front_.begin()) + 1;
  // A key a filter held back may come to a window closed meanwhile.
  return app->fromFilter(next, app->keyReceiver(receiver, event, false), event);
}

}  // namespace orv::desktop
