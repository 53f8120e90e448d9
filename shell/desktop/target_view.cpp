/*
 * Paints the archery target and keeps its four texts beneath it. present() hands the target to the
 * canvas, which repaints when it differs, then sets the texts and calls arrange(). Resizing calls
 * arrange() too, since both the texts and the width decide between one row and two.
 */
#include "target_view.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "target_geometry.h"

namespace orv::desktop {

namespace {

constexpr int kRowGap = 28;
QColor const kAimGreen = QColor::fromRgbF(0, 0.9f, 0.3f);

}  // namespace

TargetCanvas::TargetCanvas(QWidget* parent) : QWidget(parent) {
  setMinimumHeight(220);
  setMaximumHeight(420);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TargetCanvas::setTarget(Picture::Target const& target) {
  if (target == target_) return;
  target_ = target;
  update();
}

void TargetCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  double const w = width(), h = height();
  TargetGeometry const g = targetGeometry(w, h, target_);
  QColor outline = Qt::gray;
  outline.setAlphaF(0.8f);
  // From the largest ring inwards: each disc is filled and would hide the smaller ones if drawn
  // after them.
  for (long long k = target_.rings; k >= 1; --k) {
    double const r = ringRadius(g, target_, k);
    p.setPen(QPen(outline, 1));
    p.setBrush(ringColour(k));
    p.drawEllipse(g.centre, r, r);
  }
  if (!target_.aiming) return;
  QPointF const aim = aimPoint(g, target_);
  p.setPen(QPen(Qt::black, 2));
  p.setBrush(kAimGreen);
  p.drawEllipse(aim, 9, 9);
  p.setPen(QPen(kAimGreen, 4));
  // A mark 14 pixels long near the bottom edge shows the aim's sideways position, whatever its
  // height.
  p.drawLine(QPointF(aim.x(), h - 2), QPointF(aim.x(), h - 16));
}

TargetView::TargetView(QWidget* parent) : QWidget(parent), canvas_(new TargetCanvas(this)), grid_(new QGridLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(14);
  layout->addWidget(canvas_, 1);
  layout->addLayout(grid_);
  QFont font = this->font();
  font.setPixelSize(20);
  font.setWeight(QFont::Medium);
  // A reference to the pointer, so that the new label is stored in texts_.
  for (QLabel*& label : texts_) {
    label = new QLabel(this);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: white;"));
    // The texts never hold the window wide: they go two by two instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  arrange();
}

void TargetView::present(Picture::Target const& target, std::array<std::string, 4> const& texts) {
  canvas_->setTarget(target);
  for (std::size_t i = 0; i < texts.size(); ++i) texts_[i]->setText(QString::fromStdString(texts[i]));
  arrange();
}

void TargetView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

// Measures what the texts want, not the width they have. Four texts of 100 pixels need 400 plus
// three gaps of 28, that is 484: a view 480 wide puts them two by two.
void TargetView::arrange() {
  bool const row = fitsInRow({texts_[0]->sizeHint().width(), texts_[1]->sizeHint().width(),
                              texts_[2]->sizeHint().width(), texts_[3]->sizeHint().width()},
                             kRowGap, width());
  // The count matters on the first call: oneRow_ starts true, and without it labels that fit in a
  // row would never enter the grid.
  if (row == oneRow_ && grid_->count() == 4) return;
  oneRow_ = row;
  for (QLabel* label : texts_) grid_->removeWidget(label);
  for (int i = 0; i < 4; ++i) {
    if (row)
      grid_->addWidget(texts_[static_cast<std::size_t>(i)], 0, i);
    else
      grid_->addWidget(texts_[static_cast<std::size_t>(i)], i / 2, i % 2);
  }
  grid_->setHorizontalSpacing(row ? kRowGap : 24);
  grid_->setVerticalSpacing(8);
}

}  // namespace orv::desktop
