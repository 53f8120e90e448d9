#include "volume_slider.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

#include "accessibility.h"
#include "update_handler_stand_in.h"

namespace orv::desktop {

namespace {

void keyedValues(QAccessibleEvent* event);
UpdateHandlerStandIn gKeyedValues(keyedValues);

// The value a key gives is the program's to say.
void keyedValues(QAccessibleEvent* event) {
  auto const* slider = qobject_cast<VolumeSlider const*>(event->object());
  if (event->type() == QAccessible::ValueChanged && slider && slider->keying()) return;
  gKeyedValues.forward(event);
}

// Which way a key moves the slider: 1 up, -1 down, 0 neither. With Ctrl,
// Alt or Shift held the slider moves all the same, and is said the same.
int keyDirection(QKeyEvent const* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_End:
      return 1;
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
      return -1;
    default:
      return 0;
  }
}

}  // namespace

VolumeSlider::VolumeSlider(int maximum, QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  installAccessibility();
  setRange(0, maximum);
  setSingleStep(5);
  // Page Up and Page Down cross the range in a few strides, as on any slider.
  setPageStep(20);
  setTickInterval(5);
  setFocusPolicy(Qt::StrongFocus);
  // The value is read from the slider's value alone, once: no description
  // that follows it.
}

QString VolumeSlider::valueText() const { return QString::number(value()) + QStringLiteral(" %"); }

void VolumeSlider::keyPressEvent(QKeyEvent* event) {
  int const direction = keyDirection(event);
  if (direction == 0) {
    QSlider::keyPressEvent(event);
    return;
  }
  if (value() == (direction > 0 ? maximum() : minimum())) {
    event->accept();
    emit pressedPastEnd(direction > 0);
    return;
  }
  int const before = value();
  bool const standIn = !gKeyedValues.installed();
  if (standIn) gKeyedValues.install();
  keying_ = true;
  bool const arrow = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
  if ((event->modifiers() & Qt::ShiftModifier) && arrow) {
    setValue(std::clamp(value() + direction * 5, minimum(), maximum()));
    event->accept();
  } else {
    QSlider::keyPressEvent(event);
  }
  keying_ = false;
  if (standIn) gKeyedValues.release();
  if (value() != before) emit movedByKey();
}

}  // namespace orv::desktop
