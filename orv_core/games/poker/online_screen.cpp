// The screen that holds a poker table at a server's table: it starts and
// resumes the table, hands it keys and frames, speaks the casino's events
// and the server's refusals meanwhile, offers the pause menu (resume, pause
// the table for everybody, leave), lets the dealer say goodbye before the
// player leaves, and goes when the game is over, the player is no longer at
// a table or the connection is lost.

#include "base/lang.h"
#include "frame/context.h"
#include "frame/menu_screen.h"
#include "frame/online_table.h"
#include "games/poker/online.h"
#include "games/poker/table.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {

namespace {

class PokerOnlineScreen : public Screen {
 public:
  explicit PokerOnlineScreen(Screen* parent) : parent(parent), table(true) { manualPage = "poker"; }

  void enter(Context& ctx, bool back) override {
    if (!started) {
      started = true;
      table.start(ctx, IGame::Mode::New);
    } else if (back) {
      table.resume(ctx);
    }
  }

  void hide(Context& ctx) override { table.pause(ctx); }

  void input(Context& ctx, Input const& in) override {
    // Once the player leaves, the table takes no more moves.
    if (leaving) return;
    if (in.action == actions::Back && in.down && !in.repeat) {
      ctx.push(makePause(ctx));
      return;
    }
    table.input(ctx, in);
  }

  void update(Context& ctx, double seconds) override {
    leave.update(ctx);
    net::OnlineClient* const client = ctx.online;
    if (!client || client->status != net::Status::Connected) {
      ctx.deadline.stop();
      ctx.popTo(parent);
      return;
    }
    speakCasinoEvents(ctx, *client);
    net::Reply reply;
    while (client->nextReply(reply)) {
      if (reply.kind != "account_error") continue;
      ctx.speech->sayNow(tableErrorText(ctx, reply, "poker"));
      // The move is refused: the turn is offered again.
      table.sent = false;
      table.prompted = false;
    }
    table.update(ctx, seconds);
    if (table.finished() || !client->atTable) {
      ctx.deadline.stop();
      ctx.pop();
    }
  }

  void help(Context& ctx) override { table.help(ctx); }

  std::string title(Context& ctx) override { return ctx.lang->get("poker.name"); }

  bool farewell(Context& ctx, std::function<void(Context&)> then) override {
    leaving = true;
    ctx.speech->stop();
    if (!table.dealer.goodbye(ctx)) return false;
    leave.queue(ctx, std::move(then));
    return true;
  }

  std::unique_ptr<Screen> makePause(Context& ctx) {
    Context* const host = &ctx;
    std::vector<MenuItem> items{{[host] { return host->lang->get("platform.resume"); }, [](Context& c) { c.pop(); }}};
    net::OnlineClient const* client = ctx.online;
    if (client && client->atTable &&
        (net::foldName(client->table.host) == net::foldName(client->ownName) || client->admin)) {
      items.push_back({[host] { return host->lang->get("poker.pause_table"); },
                       [](Context& c) {
                         c.pop();
                         if (c.online) c.online->sendGame({{"t", "poker_pause"}});
                       }});
    }
    items.push_back({[host] { return host->lang->get("platform.table_leave"); },
                     [](Context& c) {
                       c.pop();
                       auto const leaveTable = [](Context& c) {
                         if (c.online) c.online->leaveTable();
                       };
                       if (!c.screens.empty() && c.screens.back()->farewell(c, leaveTable)) return;
                       leaveTable(c);
                     }});
    auto menu = std::make_unique<MenuScreen>([host] { return host->lang->get("platform.pause"); }, std::move(items), 0);
    menu->onBack = [](Context& c) { c.pop(); };
    return menu;
  }

  Screen* parent;
  PokerTable table;
  bool started = false;
  bool leaving = false;
  PendingLeave leave;
};

}  // namespace

std::unique_ptr<Screen> makePokerOnline(Context&, Screen* parent) {
  return std::make_unique<PokerOnlineScreen>(parent);
}

}  // namespace orv
