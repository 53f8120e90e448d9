#include "games/online_table_screen.h"

#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/lobby_voice.h"
#include "frame/menu_screen.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "net/status.h"
#include "speech/speech.h"

namespace orv {

OnlineTableScreen::OnlineTableScreen(Screen* parent, std::string game, bool turnTimer)
    : parent(parent), game(std::move(game)), turnTimer(turnTimer) {
  manualPage = this->game;
}

OnlineTableScreen::~OnlineTableScreen() = default;

void OnlineTableScreen::enter(Context& ctx, bool back) {
  if (!started) {
    started = true;
    table().start(ctx, IGame::Mode::New);
  } else if (back) {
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
    ctx.popTo(parent);
    return;
  }
  net::CasinoEvent event;
  while (client->nextEvent(event)) sayCasinoEvent(ctx, event);
  net::Reply reply;
  while (client->nextReply(reply)) {
    if (reply.kind != "account_error") continue;
    std::string const key = game + "." + reply.code;
    std::string text = ctx.lang->get(key);
    if (text == key) text = tableErrorText(ctx, reply);
    ctx.speech->sayNow(text);
    refused();
  }
  // A goodbye cut short by a later stop never ran its continuation.
  if (leaving && !leaveSent && ctx.speech->idle()) sendLeave(ctx);
  table().update(ctx, dt);
  if (table().finished() || !client->atTable) {
    if (turnTimer) ctx.deadline.stop();
    ctx.pop();
  }
}

void OnlineTableScreen::help(Context& ctx) { table().help(ctx); }

std::string OnlineTableScreen::title(Context& ctx) { return ctx.lang->get(game + ".name"); }

std::unique_ptr<Screen> OnlineTableScreen::makePause(Context& ctx) {
  Context* const c = &ctx;
  std::weak_ptr<int> const live = alive;
  std::vector<MenuItem> items;
  items.push_back({[c] { return c->lang->get("platform.resume"); }, [](Context& ctx) { ctx.pop(); }});
  net::OnlineClient const* const client = ctx.online;
  bool const mayPause = client && client->atTable &&
                        (net::foldName(client->table.host) == net::foldName(client->ownName) || client->admin);
  if (mayPause) {
    std::string const label = game + ".pause_table";
    std::string const type = game + "_pause";
    items.push_back({[c, label] { return c->lang->get(label); },
                     [type](Context& ctx) {
                       ctx.pop();
                       if (ctx.online) ctx.online->sendGame({{"t", type}});
                     }});
  }
  items.push_back({[c] { return c->lang->get("platform.table_leave"); },
                   [this, live](Context& ctx) {
                     ctx.pop();
                     if (!live.expired()) leave(ctx);
                   }});
  return std::make_unique<MenuScreen>([c] { return c->lang->get("platform.pause"); }, std::move(items), 0);
}

void OnlineTableScreen::leave(Context& ctx) {
  leaving = true;
  std::weak_ptr<int> const live = alive;
  // The goodbye is the screen's on top, which is this one once the menu is
  // gone.
  Screen* const top = ctx.screens.empty() ? nullptr : ctx.screens.back().get();
  bool const waits = top && top->farewell(ctx, [this, live](Context& ctx) {
    if (!live.expired()) sendLeave(ctx);
  });
  if (!waits) sendLeave(ctx);
}

void OnlineTableScreen::sendLeave(Context& ctx) {
  if (leaveSent) return;
  leaveSent = true;
  if (ctx.online) ctx.online->leaveTable();
}

}  // namespace orv
