#pragma once
// The archery target, drawn for sighted players while an archery screen
// shows it: the scoring rings, the aim point while aiming, and the round,
// the arrows left, the round's points against the requirement and the total
// under it (in one row when they fit, else two by two). The game view then
// reads as one element, so none of this is read by the screen reader.

#include <QWidget>

#include <array>
#include <string>

#include "picture.h"

class QLabel;
class QGridLayout;

namespace orv::desktop {

class TargetCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit TargetCanvas(QWidget* parent = nullptr);
  void setTarget(Picture::Target const& target);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Picture::Target target_;
};

class TargetView : public QWidget {
  Q_OBJECT

 public:
  explicit TargetView(QWidget* parent = nullptr);
  // The target and its four texts (round, arrows, points, total).
  void present(Picture::Target const& target, std::array<std::string, 4> const& texts);
  bool textsInOneRow() const { return oneRow_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrange();

  TargetCanvas* canvas_;
  std::array<QLabel*, 4> texts_{};
  QGridLayout* grid_;
  bool oneRow_ = true;
};

}  // namespace orv::desktop
