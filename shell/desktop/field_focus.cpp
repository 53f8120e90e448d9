#include "field_focus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

#include "text_event.h"
#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

// The field taking the focus while its events are held back.
QPointer<QObject> gTakingField;

void holdBack(QAccessibleEvent* event);
UpdateHandlerStandIn gFieldStandIn(holdBack);

void releaseField() {
  gTakingField = nullptr;
  gFieldStandIn.release();
}

// Stands in for the platform's handler while a field takes the focus: the
// field's text events go nowhere (a reader asks for the text, the caret and
// the selection as it reads the field), everything else goes on, and the
// field's focus ends the hold.
void holdBack(QAccessibleEvent* event) {
  QObject* const field = gTakingField;
  if (field && event->object() == field && isTextEvent(event->type())) return;
  if (!field || (event->object() == field && event->type() == QAccessible::Focus)) releaseField();
  gFieldStandIn.forward(event);
}

class FieldFocusIn : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object))) {
      gFieldStandIn.install();
      gTakingField = object;
      // Qt tells of the focus within the same turn of the event loop; should
      // it not (the window not active), nothing later is held for it.
      QPointer<QObject> field(object);
      QTimer::singleShot(0, this, [field] {
        if (field && gTakingField == field) releaseField();
      });
    }
    return false;
  }
};

}  // namespace

void tellFieldFocusFirst() {
  static bool const installed = [] {
    if (qApp) qApp->installEventFilter(new FieldFocusIn(qApp));
    return qApp != nullptr;
  }();
  (void)installed;
}

}  // namespace orv::desktop
