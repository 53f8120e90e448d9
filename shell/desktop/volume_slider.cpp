#include "volume_slider.h"

#include <QAccessible>
#include <QKeyEvent>

#include <algorithm>

#include "accessibility.h"

namespace orv::desktop {

VolumeSlider::VolumeSlider(int maximum, QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  installAccessibility();
  setRange(0, maximum);
  setSingleStep(5);
  setPageStep(5);
  setTickInterval(5);
  setFocusPolicy(Qt::StrongFocus);
  // The value is read from the slider's value alone, once: no description
  // that follows it.
}

QString VolumeSlider::valueText() const { return QString::number(value()) + QStringLiteral(" %"); }

void VolumeSlider::keyPressEvent(QKeyEvent* event) {
  bool const up = event->key() == Qt::Key_Up;
  bool const down = event->key() == Qt::Key_Down;
  Qt::KeyboardModifiers const mods = event->modifiers() & ~Qt::KeypadModifier;
  if ((up || down) && mods == Qt::ShiftModifier) {
    setValue(std::clamp(value() + (up ? 5 : -5), minimum(), maximum()));
    event->accept();
    return;
  }
  QSlider::keyPressEvent(event);
}

}  // namespace orv::desktop
