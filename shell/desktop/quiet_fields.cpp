#include "quiet_fields.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>

namespace orv::desktop {

namespace {

// The handler that was there before ours (none outside tests).
QAccessible::UpdateHandler gPrevious = nullptr;

bool textEvent(QAccessible::Event type) {
  switch (type) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
      return true;
    default:
      return false;
  }
}

void quiet(QAccessibleEvent* event) {
  if (!toldOfFields(event)) return;
  if (gPrevious) {
    gPrevious(event);
    return;
  }
  // On to the platform, with whatever handler is on top put back after.
  QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(top);
}

}  // namespace

bool toldOfFields(QAccessibleEvent* event) {
  QObject* const object = event->object();
  return !(object && textEvent(event->type()) && qobject_cast<QLineEdit*>(object) &&
           object != QApplication::focusWidget());
}

void quietUnfocusedFields() {
  static bool const installed = [] {
    if (!qApp) return false;
    gPrevious = QAccessible::installUpdateHandler(quiet);
    return true;
  }();
  (void)installed;
}

}  // namespace orv::desktop
