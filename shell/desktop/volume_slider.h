#pragma once
// A volume of the settings sheet: a slider from 0 to its maximum in steps
// of 5, which the screen reader reads as "80 %". Shift with Up or Down
// moves it by 5 within its range; the other keys keep their usual effect.

#include <QSlider>

namespace orv::desktop {

class VolumeSlider : public QSlider {
  Q_OBJECT

 public:
  VolumeSlider(int maximum, QWidget* parent = nullptr);
  // "80 %": the whole number, a space and a percent sign.
  QString valueText() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orv::desktop
