#include "subtitles.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace orv::desktop {

Subtitles::Subtitles(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(12, 12, 12, 12);
  layout_->setSpacing(4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Subtitles::setLines(std::vector<std::string> const& lines) {
  if (lines == lines_) return;
  lines_ = lines;
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    bool const last = i + 1 == lines_.size();
    auto* label = new QLabel(this);
    // Lines may quote other players: shown as text, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromStdString(lines_[i]));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(last ? 20 : 16);
    label->setFont(font);
    label->setStyleSheet(last ? QStringLiteral("color: white;") : QStringLiteral("color: rgb(184, 184, 184);"));
    // At most six lines of wrapping for the last, two for the others.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * (last ? 6 : 2));
    layout_->addWidget(label);
  }
}

void Subtitles::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), 10, 10);
  p.fillPath(box, QColor(0, 0, 0, 89));
}

}  // namespace orv::desktop
