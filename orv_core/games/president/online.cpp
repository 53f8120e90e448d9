#include "games/president/online.h"

#include "games/online_table_screen.h"
#include "games/president/table.h"

namespace orv {

namespace {

// President has no goodbye: leaving sends the request at once.
class PresidentOnlineScreen final : public OnlineTableScreen {
 public:
  explicit PresidentOnlineScreen(Screen* parent) : OnlineTableScreen(parent, "president", true) {}

  IGame& table() override { return game; }

  PresidentTable game{true};

 protected:
  // The table takes a new move and announces the turn again.
  void refused() override {
    game.offerTurnAgain();
  }
};

}  // namespace

std::unique_ptr<Screen> makePresidentOnline(Context&, Screen* parent) {
  return std::make_unique<PresidentOnlineScreen>(parent);
}

}  // namespace orv
