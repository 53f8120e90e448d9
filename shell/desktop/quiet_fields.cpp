/*
 * Installs an accessibility update handler that passes on each event except a text event of a line
 * edit without the focus.
 */
#include "quiet_fields.h"

#include <QApplication>
#include <QLineEdit>

#include "text_event.h"
#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

// Declared ahead, as the handler object and this function need each other.
void quiet(QAccessibleEvent* event);
UpdateHandlerStandIn gQuietFields(quiet);

void quiet(QAccessibleEvent* event) {
  if (toldOfFields(event)) gQuietFields.forward(event);
}

}  // namespace

bool toldOfFields(QAccessibleEvent* event) {
  QObject* const object = event->object();
  return !(object && isTextEvent(event->type()) && qobject_cast<QLineEdit*>(object) &&
           object != QApplication::focusWidget());
}

void quietUnfocusedFields() {
  if (qApp) gQuietFields.install();
}

}  // namespace orv::desktop
