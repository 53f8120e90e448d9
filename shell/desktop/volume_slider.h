#pragma once
// A volume of the settings sheet: a slider from 0 to its maximum in steps
// of 5, which the screen reader reads as "80 %". Shift with Up or Down
// moves it by 5 within its range; the other keys keep their usual effect.
//
// A value a key gives is said by the program, once per key (movedByKey),
// and the reader is not told of it: a reader reads the value it finds as
// it comes to the change, and keys in a hurry had it read one value twice
// and skip another. A key that would move it past an end says so
// (pressedPastEnd), as a menu does.

#include <QSlider>

namespace orv::desktop {

class VolumeSlider : public QSlider {
  Q_OBJECT

 public:
  VolumeSlider(int maximum, QWidget* parent = nullptr);
  // "80 %": the whole number, a space and a percent sign.
  QString valueText() const;
  // True while a key of the player's moves it.
  bool keying() const { return keying_; }

 signals:
  void movedByKey();
  void pressedPastEnd(bool last);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool keying_ = false;
};

}  // namespace orv::desktop
