#include "games/hangman/online.h"

#include "games/hangman/table.h"
#include "games/online_game_screen.h"

namespace orv {

namespace {

// Hangman runs no turn timer of the context and keeps no mark of a sent
// move: an error reply is only spoken, and the table's state decides what
// the player may do next. It has no goodbye either.
using HangmanOnlineScreen = OnlineGameScreen<HangmanTable>;

}  // namespace

std::unique_ptr<Screen> makeHangmanOnline(Context&, Screen* parent) {
  return std::make_unique<HangmanOnlineScreen>(parent, "hangman", false);
}

}  // namespace orv
