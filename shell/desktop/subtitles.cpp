/*
 * Draws the latest spoken lines as a column of labels on a translucent rounded box. setLines
 * rebuilds the labels when the lines differ from those shown. Each label keeps its whole text and,
 * at every resize, asks fitLines how much of it to show.
 */
#include "subtitles.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace orv::desktop {

// Lays the text out line by line and remembers where the last allowed line starts. With maxLines 2
// and a second line starting at character 12, a third line makes it keep the first 12 characters
// and elide everything from 12 on into one line.
QString fitLines(QString const& text, QFont const& font, int width, int maxLines) {
  if (width <= 0 || maxLines <= 0) return text;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int lines = 0;
  int lastStart = 0;
  bool more = false;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // This line is over the limit and serves just to show that text is left.
    if (lines == maxLines) {
      more = true;
      break;
    }
    lastStart = line.textStart();
    ++lines;
  }
  layout.endLayout();
  if (!more) return text;
  QString const kept = text.left(lastStart).trimmed();
  QString const last = QFontMetrics(font).elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, width);
  // With maxLines 1 the last line starts at 0, so nothing comes before it and no line break is
  // added.
  return kept.isEmpty() ? last : kept + QChar('\n') + last;
}

namespace {

// A subtitle that keeps its whole text and shows what fits its width.
class SubtitleLine : public QLabel {
 public:
  SubtitleLine(QString text, int maxLines, QWidget* parent)
      : QLabel(parent), full_(std::move(text)), maxLines_(maxLines) {
    // Lines may quote other players: shown as text, never as markup.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setText(full_);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cut from the whole text, not from what is shown, so a wider label gets its words back.
    QString const shown = fitLines(full_, font(), contentsRect().width() - 2 * margin(), maxLines_);
    if (shown != text()) setText(shown);
  }

 private:
  QString const full_;
  int const maxLines_;
};

}  // namespace

Subtitles::Subtitles(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(12, 12, 12, 12);
  layout_->setSpacing(4);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
}

void Subtitles::setLines(std::vector<std::string> const& lines) {
  if (lines == lines_) return;
  lines_ = lines;
  while (QLayoutItem* item = layout_->takeAt(0)) {
    // Deleting a layout item does not delete its widget, so both are deleted.
    delete item->widget();
    delete item;
  }
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    bool const last = i + 1 == lines_.size();
    int const maxLines = last ? 6 : 2;
    auto* label = new SubtitleLine(QString::fromStdString(lines_[i]), maxLines, this);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPixelSize(last ? 20 : 16);
    label->setFont(font);
    label->setStyleSheet(last ? QStringLiteral("color: white;") : QStringLiteral("color: rgb(184, 184, 184);"));
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines);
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
