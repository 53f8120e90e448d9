#pragma once
// The screen that stands on the stack while the player sits (or watches) at
// an online table of a card or word game. The game's own table, an IGame
// built for online play, reads the server's messages, narrates them and
// sends the moves; this screen starts, pauses and resumes it, hands it keys
// and frames, speaks the casino news and the server's error replies that
// arrive meanwhile, offers the pause menu (resume, pause the table for
// everybody, leave the table), and goes when the game is over, when the
// player is no longer at a table, or when the connection is gone.
//
// The lobby's table menu pushes it when a game's first message arrives and
// leaves that message queued for the table. Main thread only.

#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "frame/game.h"
#include "frame/online_table.h"
#include "frame/screen.h"

namespace orv {

class OnlineTableScreen : public Screen {
 public:
  // `game` is the prefix of the game's phrases and its manual page
  // ("president"); `prefix` starts its message types at the server
  // ("<game>_" when empty); `turnTimer` tells that the table runs the shared
  // turn timer, stopped whenever the screen goes.
  OnlineTableScreen(Screen* parent, std::string game, bool turnTimer, std::string prefix = {});
  ~OnlineTableScreen() override;

  void enter(Context& ctx, bool back) override;
  void hide(Context& ctx) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double dt) override;
  void help(Context& ctx) override;
  std::vector<std::string> stillTrue(Context& ctx) override { return table().stillTrue(ctx); }
  void where(Context& ctx) override;
  std::string title(Context& ctx) override;
  // Marked on its way out, as a local game is: left, or its game over.
  void display(Context& ctx, Display& d) override;
  // Until the player leaves, whatever covers the table keeps what it says,
  // to be said after; the table follows the server meanwhile.
  bool keepsVoice() const override { return !leaving; }
  bool goesOnUnderCover() const override { return true; }
  // Without a goodbye of its own, the way out still says once the results
  // it cut, and leaves once they are said.
  bool farewell(Context& ctx, std::function<void(Context&)> then) override;

  // The game's online table, owned by the screen that derives from this one.
  virtual IGame& table() = 0;

  // The screen to fall back to when the connection is lost.
  Screen* parent;
  std::string const game;
  std::string const prefix;
  bool const turnTimer;
  bool started = false;
  // The player chose to leave: the table takes no more keys, is neither
  // resumed nor read any more, and its turn timer is stopped.
  bool leaving = false;
  // A screen whose farewell says goodbye queues the leave request here, so
  // that it goes out even when a later stop cuts the goodbye.
  PendingLeave pendingLeave;

 protected:
  // Stops the table's speech on the way out and says once the results
  // already decided that the stop cut (before any goodbye queued after);
  // true when there were some.
  bool stopButSayResults(Context& ctx);
  // An error reply has been spoken: the move the player sent, if any, was
  // refused.
  virtual void refused() {}
  // Speaks an error reply's text; a game whose dealer answers some refusals
  // first says the text after him.
  virtual void sayRefusal(Context& ctx, net::Reply const& reply, std::string const& text);
  // False for a game whose server cannot pause its tables: the pause menu
  // then has no line for it.
  virtual bool pausesTable() const { return true; }
  // The table is over: true lets the screen go now. A screen that runs
  // under its own questions takes them away here and stays while another
  // screen's dialog is on top.
  virtual bool goesNow(Context&) { return true; }

 private:
  std::unique_ptr<Screen> makePause(Context& ctx);
  void leave(Context& ctx);
  // The results not yet heard, taken before a cover's close can drop them.
  void keepResults(Context& ctx);
  std::vector<std::string> results;
  bool resultsKept = false;
  bool opened = false;  // the table read its first messages
  // The pause menu's leave line holds the screen weakly.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace orv
