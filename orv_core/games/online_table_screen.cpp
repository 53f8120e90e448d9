#include "games/online_table_screen.h"

#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/display.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "net/status.h"
#include "speech/speech.h"

namespace orv {

OnlineTableScreen::OnlineTableScreen(Screen* parent, std::string game, bool turnTimer, std::string prefix)
    : parent(parent),
      game(std::move(game)),
      prefix(prefix.empty() ? this->game + "_" : std::move(prefix)),
      turnTimer(turnTimer) {
  manualPage = this->game;
}

OnlineTableScreen::~OnlineTableScreen() = default;

void OnlineTableScreen::enter(Context& ctx, bool back) {
  if (!started) {
    started = true;
    // The screen speaks as its table: a cover holds them as one.
    speakAs(table().owner());
    table().start(ctx, IGame::Mode::New);
    // The game's first lines, read in the next frame, come before others'.
    ctx.speech->others.answerNextFrame();
  } else if (back && !leaving) {
    // A player on the way out hears nothing more of the table.
    table().resume(ctx);
  }
}

void OnlineTableScreen::hide(Context& ctx) { table().pause(ctx); }

void OnlineTableScreen::input(Context& ctx, Input const& in) {
  if (in.action == actions::Back && in.down && !in.repeat) {
    ctx.push(makePause(ctx));
    return;
  }
  if (leaving) return;
  table().input(ctx, in);
}

void OnlineTableScreen::update(Context& ctx, double dt) {
  net::OnlineClient* const client = ctx.online;
  if (!client || client->status != net::Status::Connected) {
    if (turnTimer) ctx.deadline.stop();
    // The table is gone with the connection: nothing it had to say, the
    // line being cut included, is said on the page the player comes to.
    voice(ctx).stop();
    ctx.popTo(parent);
    return;
  }
  // A game under way: the casino's news takes its share of the minute.
  if (!leaving) ctx.speech->others.playing();
  {
    // The casino's news at the table is the table's to say: a cover keeps
    // it with the game's lines.
    Speech::Lend const lend(*ctx.speech, ctx.topVoice().owner(), owner());
    speakCasinoEvents(ctx, *client);
  }
  net::Reply reply;
  while (client->nextReply(reply)) {
    if (reply.kind != "account_error") continue;
    // The server refused the move sent from the table.
    ctx.speech->others.replied(OthersNews::Request::Move);
    sayRefusal(ctx, reply, tableErrorText(ctx, reply, game));
    refused();
  }
  pendingLeave.update(ctx);
  // Leaving, the table is left unread until the server lets the player go.
  if (!leaving) table().update(ctx, dt);
  // The start key was owed the game's opening, queued now from the game's
  // first message.
  if (!std::exchange(opened, true)) ctx.speech->others.replied(OthersNews::Request::Opening);
  if (table().finished() || !client->atTable) {
    if (turnTimer) ctx.deadline.stop();
    // It may be covered (it goes on under its covers).
    if (goesNow(ctx)) ctx.remove(this);
  }
}

void OnlineTableScreen::help(Context& ctx) { table().help(ctx); }

void OnlineTableScreen::where(Context& ctx) {
  // One line: the game's name, then whose turn it is.
  std::string const name = title(ctx);
  std::string const turn = table().whoseTurn(ctx);
  voice(ctx).say(turn.empty() ? name : name + ". " + turn);
}

void OnlineTableScreen::sayRefusal(Context& ctx, net::Reply const&, std::string const& text) {
  voice(ctx).sayNow(text);
}

std::string OnlineTableScreen::title(Context& ctx) { return ctx.lang->get(game + ".name"); }

void OnlineTableScreen::display(Context& ctx, Display& d) {
  Screen::display(ctx, d);
  d.leaving = leaving || table().leaving();
}

std::unique_ptr<Screen> OnlineTableScreen::makePause(Context& ctx) {
  Context* const c = &ctx;
  std::weak_ptr<int> const live = alive;
  std::vector<MenuItem> items;
  items.push_back({[c] { return c->lang->get("platform.resume"); }, [](Context& ctx) { ctx.pop(); }});
  net::OnlineClient const* const client = ctx.online;
  bool const mayPause = pausesTable() && client && client->atTable &&
                        (net::foldName(client->table.host) == net::foldName(client->ownName) || client->admin);
  if (mayPause) {
    std::string const label = game + ".pause_table";
    std::string const type = prefix + "pause";
    items.push_back({[c, label] { return c->lang->get(label); },
                     [type](Context& ctx) {
                       ctx.pop();
                       if (ctx.online) ctx.online->sendGame({{"t", type}});
                     }});
  }
  items.push_back({[c] { return c->lang->get("platform.table_leave"); },
                   [this, live](Context& ctx) {
                     // Marked before the menu goes, so that the table is not
                     // resumed beneath it; what it had decided is taken
                     // first, as the menu's close drops it.
                     if (!live.expired()) {
                       keepResults(ctx);
                       leaving = true;
                     }
                     ctx.pop();
                     if (!live.expired()) leave(ctx);
                   }});
  return std::make_unique<MenuScreen>([c] { return c->lang->get("platform.pause"); }, std::move(items), 0);
}

void OnlineTableScreen::leave(Context& ctx) {
  leaving = true;
  if (turnTimer) ctx.deadline.stop();
  auto const leaveTable = [](Context& c) {
    if (c.online) c.online->leaveTable();
  };
  // The goodbye is the top screen's, which is this one once the menu is
  // gone; a screen with a goodbye hands the request to pendingLeave.
  Screen* const top = ctx.screens.empty() ? nullptr : ctx.screens.back().get();
  if (top && top->farewell(ctx, leaveTable)) return;
  leaveTable(ctx);
}

void OnlineTableScreen::keepResults(Context& ctx) {
  if (resultsKept) return;
  resultsKept = true;
  results = table().unheardResults(ctx);
}

bool OnlineTableScreen::stopButSayResults(Context& ctx) {
  keepResults(ctx);
  voice(ctx).stop();
  // Already in the spoken history: said again without a second entry.
  for (std::string const& text : results) voice(ctx).sayTitle(text);
  bool const any = !results.empty();
  results.clear();
  return any;
}

bool OnlineTableScreen::farewell(Context& ctx, std::function<void(Context&)> then) {
  keepResults(ctx);
  if (results.empty()) return false;
  leaving = true;
  if (turnTimer) ctx.deadline.stop();
  stopButSayResults(ctx);
  pendingLeave.queue(ctx, voice(ctx), std::move(then));
  return true;
}

}  // namespace orv
