// The screen that holds a poker table at a server's table: the shared online
// table screen (keys, frames, casino news, refusals, the pause menu, the way
// out) over an online PokerTable, whose dealer says goodbye before the
// player leaves.

#include "frame/context.h"
#include "games/online_game_screen.h"
#include "games/poker/online.h"
#include "games/poker/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

class PokerOnlineScreen final : public PacedOnlineScreen<PokerTable> {
 public:
  explicit PokerOnlineScreen(Screen* parent) : PacedOnlineScreen(parent, "poker", true) {}

  bool farewell(Context& ctx, std::function<void(Context&)> then) override {
    leaving = true;
    bool const saidResults = stopButSayResults(ctx);
    if (!game.dealer.goodbye(ctx) && !saidResults) return false;
    pendingLeave.queue(ctx, voice(ctx), std::move(then));
    return true;
  }
};

}  // namespace

std::unique_ptr<Screen> makePokerOnline(Context&, Screen* parent) {
  return std::make_unique<PokerOnlineScreen>(parent);
}

}  // namespace orv
