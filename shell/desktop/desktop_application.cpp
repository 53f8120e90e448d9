#include "desktop_application.h"

#include <QEvent>

#include <algorithm>

namespace orv::desktop {
namespace {

bool seenFirst(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ApplicationStateChange:
      return true;
    default:
      return false;
  }
}

}  // namespace

DesktopApplication::DesktopApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DesktopApplication::notify(QObject* receiver, QEvent* event) { return fromFilter(0, receiver, event); }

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

bool DesktopApplication::passOn(QObject const* from, QObject* receiver, QEvent* event) {
  auto* const app = dynamic_cast<DesktopApplication*>(QCoreApplication::instance());
  if (!app) return QCoreApplication::instance()->notify(receiver, event);
  auto const at = std::find(app->front_.begin(), app->front_.end(), from);
  std::size_t const next = at == app->front_.end() ? app->front_.size() : std::size_t(at - app->front_.begin()) + 1;
  return app->fromFilter(next, receiver, event);
}

}  // namespace orv::desktop
