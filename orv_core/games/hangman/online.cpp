#include "games/hangman/online.h"

#include "games/hangman/table.h"
#include "games/online_table_screen.h"

namespace orv {

namespace {

// Hangman runs no turn timer of the context and keeps no mark of a sent
// move: an error reply is only spoken, and the table's state decides what
// the player may do next. It has no goodbye either.
class HangmanOnlineScreen final : public OnlineTableScreen {
 public:
  explicit HangmanOnlineScreen(Screen* parent) : OnlineTableScreen(parent, "hangman", false) {}

  IGame& table() override { return game; }

  HangmanTable game{true};
};

}  // namespace

std::unique_ptr<Screen> makeHangmanOnline(Context&, Screen* parent) {
  return std::make_unique<HangmanOnlineScreen>(parent);
}

}  // namespace orv
