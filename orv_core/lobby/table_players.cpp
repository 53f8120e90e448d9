/*
 * Lists the people at the table, taken once when the list opens, so later arrivals and departures
 * do not change its lines. Whoever may ban gets an action on the lines of other people, which
 * leads through a yes/no menu to the ban request. Names are compared in folded form and sent as
 * the table holds them.
 */
#include "lobby/table_players.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/menu_screen.h"
#include "lobby/heard_text.h"
#include "lobby/online_menu.h"
#include "net/fold_name.h"
#include "net/online_client.h"

namespace orv {
namespace {

// A plain yes/no menu, no online menu: it stays when the connection drops,
// and the list below goes back once it is closed.
std::unique_ptr<Screen> makeBanConfirm(Context& ctx, std::string const& name) {
  Lang const* lang = ctx.lang;
  std::vector<MenuItem> lines;
  lines.push_back({[lang] { return lang->get("platform.yes"); },
                   [name](Context& c) {
                     c.pop();
                     if (c.online) c.online->banFromTable(name);
                   }});
  lines.push_back({[lang] { return lang->get("platform.no"); }, [](Context& c) { c.pop(); }});
  return std::make_unique<MenuScreen>(
      [lang, name] { return lang->format("platform.table_ban_confirm", {Arg("name", name)}); }, std::move(lines), 1);
}

// Bots are named "Bot 1", "Bot 2", ...: the server does not ban them.
bool isBot(std::string const& name) { return name.starts_with("Bot "); }

// Needs a client in the context, which openTablePlayers has checked before it calls. The label is
// the heard form of the name and is made once, while the ban action keeps the raw name the server
// knows.
void addPerson(Context& ctx, OnlineMenu& list, std::string const& name, bool onlooker, bool mayBan) {
  net::OnlineClient const& client = *ctx.online;
  std::string const label =
      onlooker ? ctx.lang->format("platform.table_spectator_line", {Arg("name", online::heardName(*ctx.lang, name))})
               : online::heardName(*ctx.lang, name);
  MenuItem line{[label] { return label; }, nullptr};
  // Nobody is offered a ban on themselves. "Bot 2" gets no action either, while "Botany" does, as
  // the prefix tested ends in a space.
  if (mayBan && net::foldName(name) != net::foldName(client.ownName) && !isBot(name)) {
    line.action = [name](Context& c) { c.push(makeBanConfirm(c, name)); };
  }
  list.items.push_back(std::move(line));
}

}  // namespace

void openTablePlayers(Context& ctx, Screen* parent) {
  Lang const* lang = ctx.lang;
  auto list = std::make_unique<OnlineMenu>(parent, [lang] { return lang->get("platform.table_players_title"); });
  net::OnlineClient const* client = ctx.online;
  if (client && client->atTable) {
    // Worked out once for the whole list: a host bans at their own table, an administrator at
    // whichever table they sit.
    bool const mayBan = net::foldName(client->table.host) == net::foldName(client->ownName) || client->admin;
    for (auto const& name : client->table.players) addPerson(ctx, *list, name, false, mayBan);
    for (auto const& name : client->table.spectators) addPerson(ctx, *list, name, true, mayBan);
  }
  list->selected = 0;
  ctx.push(std::move(list));
}

}  // namespace orv
