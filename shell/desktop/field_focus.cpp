#include "field_focus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace orv::desktop {

namespace {

// The field taking the focus while its events are held back, and the
// handler that was there before ours (none outside tests).
QPointer<QObject> gTaking;
QAccessible::UpdateHandler gPrevious = nullptr;

bool textEvent(QAccessible::Event type) {
  switch (type) {
    case QAccessible::TextCaretMoved:
    case QAccessible::TextSelectionChanged:
    case QAccessible::TextInserted:
    case QAccessible::TextRemoved:
    case QAccessible::TextUpdated:
    case QAccessible::TextAttributeChanged:
    case QAccessible::TextColumnChanged:
      return true;
    default:
      return false;
  }
}

void holdBack(QAccessibleEvent* event);

void release() {
  gTaking = nullptr;
  QAccessible::UpdateHandler const top = QAccessible::installUpdateHandler(gPrevious);
  // Another handler put on top of ours meanwhile stays.
  if (top != holdBack) QAccessible::installUpdateHandler(top);
}

// Sends an event on as it would have gone without us.
void forward(QAccessibleEvent* event) {
  if (gPrevious) {
    gPrevious(event);
    return;
  }
  QAccessible::UpdateHandler const ours = QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(ours);
}

// Stands in for the platform's handler while a field takes the focus: the
// field's text events go nowhere (a reader asks for the text, the caret and
// the selection as it reads the field), everything else goes on, and the
// field's focus ends the hold.
void holdBack(QAccessibleEvent* event) {
  QObject* const field = gTaking;
  if (field && event->object() == field && textEvent(event->type())) return;
  if (!field || (event->object() == field && event->type() == QAccessible::Focus)) release();
  forward(event);
}

class FieldFocusIn : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::FocusIn && (qobject_cast<QLineEdit*>(object) || qobject_cast<QTextEdit*>(object))) {
      if (!gTaking) {
        QAccessible::UpdateHandler const before = QAccessible::installUpdateHandler(holdBack);
        if (before != holdBack) gPrevious = before;
      }
      gTaking = object;
      // Qt tells of the focus within the same turn of the event loop; should
      // it not (the window not active), nothing later is held for it.
      QPointer<QObject> field(object);
      QTimer::singleShot(0, this, [field] {
        if (field && gTaking == field) release();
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
