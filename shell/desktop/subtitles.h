#pragma once
// The most recent spoken lines under the game, oldest first: the last one
// large and white, the others small and grey, on a dark rounded box that
// stays (empty) when nothing was said. Hidden from the screen reader, which
// hears them spoken.

#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace orv::desktop {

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
