// The screen that holds a blackjack table at a server's table: the shared
// online table screen (keys, frames, casino news, refusals, the pause menu,
// the way out) over an online BlackjackOnline, whose questions stand over it
// while it runs on and whose dealer says goodbye before the player leaves.

#include "frame/context.h"
#include "frame/input.h"
#include "games/blackjack/online.h"
#include "games/blackjack/online_table.h"
#include "games/online_table_screen.h"
#include "speech/speech.h"

namespace orv {

namespace {

class BlackjackOnlineScreen final : public OnlineTableScreen {
 public:
  BlackjackOnlineScreen(Context& ctx, Screen* parent) : OnlineTableScreen(parent, "blackjack", true, "bj_"), game(ctx) {}

  IGame& table() override { return game; }

  // The insurance and surrender questions leave the table running beneath.
  bool updatesUnderDialog() const override { return true; }

  void where(Context& ctx) override { game.where(ctx); }

  void enter(Context& ctx, bool back) override {
    OnlineTableScreen::enter(ctx, back);
    // The table's ambience plays on under the dealer's goodbye.
    if (leaving) game.resume(ctx);
  }

  void input(Context& ctx, Input const& in) override {
    // On the way out no key is taken, not even back: the goodbye is not cut.
    if (!leaving) OnlineTableScreen::input(ctx, in);
  }

  bool farewell(Context& ctx, std::function<void(Context&)> then) override {
    leaving = true;
    ctx.deadline.stop();
    bool const saidResults = stopButSayResults(ctx);
    if (!game.dealer.goodbye(ctx) && !saidResults) return false;
    pendingLeave.queue(ctx, voice(ctx), std::move(then));
    return true;
  }

  BlackjackOnline game;

 protected:
  void sayRefusal(Context& ctx, net::Reply const& reply, std::string const& text) override {
    game.sayRefusal(ctx, reply, text);
  }

  // The blackjack server has no pause of its tables.
  bool pausesTable() const override { return false; }

  bool goesNow(Context& ctx) override {
    // Our own question goes with the table; another screen's dialog on top
    // is left to close first.
    if (!ctx.screens.empty() && ctx.screens.back().get() != this) game.dropQuestion(ctx);
    return !ctx.screens.empty() && ctx.screens.back().get() == this;
  }
};

}  // namespace

std::unique_ptr<Screen> makeBlackjackOnline(Context& ctx, Screen* parent) {
  return std::make_unique<BlackjackOnlineScreen>(ctx, parent);
}

}  // namespace orv
