#pragma once
// The game view: the core's display model for the window. The top screen's
// title as a heading, then the archery target, or a menu's lines as an
// accessible list whose selection is the core's focus, or an empty area;
// under them the most recent spoken lines. Outside menus the view is one
// element for the screen reader, which reads the core's current line.

#include <QWidget>

#include "picture.h"

namespace orv::desktop {

class AudioList;
class GameCore;
class HeadingLabel;
class Subtitles;
class TargetView;

class GameView : public QWidget {
  Q_OBJECT

 public:
  explicit GameView(GameCore& core, QWidget* parent = nullptr);

  // Menu lines shown as a list (lines and no target).
  bool menuMode() const;
  // The element's name outside menus: the current line, else the title.
  QString plainLabel() const;
  // The name of the group of the heading and the list: the menu's title.
  QString menuName() const;

  HeadingLabel* heading() const { return heading_; }
  AudioList* list() const { return list_; }
  TargetView* target() const { return target_; }
  Subtitles* subtitles() const { return subtitles_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  void takeFocusLater();

  GameCore& core_;
  HeadingLabel* heading_;
  AudioList* list_;
  TargetView* target_;
  QWidget* empty_;
  Subtitles* subtitles_;
  bool wasMenu_ = false;
};

}  // namespace orv::desktop
