#pragma once
// The leaderboard view: the board of one game for one period, online (the
// game server's) or offline (this computer's scores), chosen with three
// choices that GameCore keeps for the whole run. Every change of a choice,
// and every showing, asks for the online board (or says that there is no
// connection). Built afresh each time the view is shown.

#include <QWidget>

#include <optional>
#include <vector>

#include "side_lists.h"

namespace orv::desktop {

class AudioChoice;
class AudioList;
class GameCore;

class LeaderboardView : public QWidget {
  Q_OBJECT

 public:
  explicit LeaderboardView(GameCore& core, QWidget* parent = nullptr);

  AudioChoice* mode() const { return mode_; }
  AudioChoice* game() const { return game_; }
  AudioChoice* period() const { return period_; }
  AudioList* board() const { return board_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void redraw();

  GameCore& core_;
  AudioChoice* mode_;
  AudioChoice* game_;
  AudioChoice* period_;
  AudioList* board_;
  std::optional<int> selection_;
  std::vector<host::LeaderboardGame> games_;
};

}  // namespace orv::desktop
