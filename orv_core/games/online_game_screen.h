#pragma once
// The online screen of a table game whose table object follows the server's
// table (hangman, poker, President): the shared online table screen over
// that object, made for online play.

#include <string>
#include <utility>

#include "games/online_table_screen.h"

namespace orv {

template <class Table>
class OnlineGameScreen : public OnlineTableScreen {
 public:
  // `id`: the game's id; `turnTimer`: the table runs the context's turn timer.
  OnlineGameScreen(Screen* parent, std::string id, bool turnTimer)
      : OnlineTableScreen(parent, std::move(id), turnTimer) {}

  IGame& table() override { return game; }

  Table game{true};
};

// A paced table (poker, President) whose move the server refused takes a
// new move and announces the turn again.
template <class Table>
class PacedOnlineScreen : public OnlineGameScreen<Table> {
 public:
  using OnlineGameScreen<Table>::OnlineGameScreen;

 protected:
  void refused() override { this->game.offerTurnAgain(); }
};

}  // namespace orv
