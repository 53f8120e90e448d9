#include "update_handler_stand_in.h"

namespace orv::desktop {

void UpdateHandlerStandIn::install() {
  if (installed_) return;
  installed_ = true;
  QAccessible::UpdateHandler const before = QAccessible::installUpdateHandler(handler_);
  if (before != handler_) previous_ = before;
}

void UpdateHandlerStandIn::release() {
  if (!installed_) return;
  installed_ = false;
  QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(previous_);
  if (top != handler_) QAccessible::installUpdateHandler(top);
}

void UpdateHandlerStandIn::forward(QAccessibleEvent* event) const {
  if (previous_) {
    previous_(event);
    return;
  }
  // A table's own bookkeeping for this event is done already (before any
  // handler): sent again, it would be done twice.
  if (event->type() == QAccessible::TableModelChanged) return;
  QAccessible::UpdateHandler const ours = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(ours);
}

}  // namespace orv::desktop
