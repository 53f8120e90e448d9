#pragma once
// The most recent spoken lines under the game, oldest first: the last one
// large and white, the others small and grey, on a dark rounded box that
// stays (empty) when nothing was said. A line too long for its room (six
// lines for the last, two for the others) is cut and ends with "…". Hidden
// from the screen reader, which hears them spoken.

#include <QFont>
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace orv::desktop {

// The text as shown in at most `maxLines` lines of this width: when it
// needs more, the last one is cut and ends with "…" on a line of its own.
QString fitLines(QString const& text, QFont const& font, int width, int maxLines);

class Subtitles : public QWidget {
  Q_OBJECT

 public:
  explicit Subtitles(QWidget* parent = nullptr);
  void setLines(std::vector<std::string> const& lines);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVBoxLayout* layout_;
  std::vector<std::string> lines_;
};

}  // namespace orv::desktop
