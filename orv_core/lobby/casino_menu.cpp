#include "lobby/casino_menu.h"

#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/my_account_menu.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

void leaveCasino(Context& ctx, OnlineMenu& lobby) {
  if (ctx.online) ctx.online->disconnect();
  lobby.returnToParent(ctx);
}

}  // namespace

CasinoMenu::CasinoMenu(Context& ctx, Screen* parent)
    : OnlineMenu(parent, [lang = ctx.lang, client = ctx.online] {
        return lang->format("platform.casino_title", {Arg("name", client->ownName),
                                                      Arg("n", static_cast<long long>(client->players.size()))});
      }) {
  Lang const* lang = ctx.lang;
  auto label = [lang](char const* key) { return [lang, key] { return lang->get(key); }; };
  // In the lobby's order: tables, new table, saved tables, players, all
  // players, administration (administrators only), my account, leave.
  items.push_back({label("platform.casino_account"),
                   [this](Context& c) { c.push(makeMyAccountMenu(c, this->parent)); }});
  items.push_back({label("platform.casino_leave"), [this](Context& c) { leaveCasino(c, *this); }});
  onBack = [this](Context& c) { leaveCasino(c, *this); };
}

void CasinoMenu::help(Context& ctx) { ctx.speech->sayNow(ctx.lang->get("platform.casino_help")); }

void CasinoMenu::reply(Context& ctx, net::Reply const& answer) {
  if (answer.kind == "table") {
    if (auto table = makeTableMenu(ctx, parent)) ctx.push(std::move(table));
    return;
  }
  OnlineMenu::reply(ctx, answer);
}

std::unique_ptr<Screen> makeCasinoMenu(Context& ctx, Screen* parent, std::string const& notice) {
  auto menu = std::make_unique<CasinoMenu>(ctx, parent);
  menu->notice = notice;
  return menu;
}

}  // namespace orv
