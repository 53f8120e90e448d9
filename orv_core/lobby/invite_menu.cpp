/*
 * Makes a menu with one line for each player who may be invited, filtered once from the client's
 * list of players present; later arrivals and departures do not change it.
 */
#include "lobby/invite_menu.h"

#include <algorithm>
#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/online_menu.h"
#include "net/fold_name.h"
#include "net/online_client.h"

namespace orv {

std::unique_ptr<Screen> makeInviteMenu(Context& ctx, Screen* parent) {
  Lang const* lang = ctx.lang;
  auto menu = std::make_unique<OnlineMenu>(parent, [lang] { return lang->get("platform.invite_title"); });
  net::OnlineClient const& client = *ctx.online;
  bool const seated = client.atTable;
  std::string const me = net::foldName(client.ownName);
  // Expects a name already folded, and folds each seat's name too, so that both sides are compared
  // in the same form.
  auto const atTable = [&](std::string const& folded) {
    auto const& seats = client.table.players;
    return std::any_of(seats.begin(), seats.end(), [&](auto const& p) { return net::foldName(p) == folded; });
  };
  for (net::PlayerInfo const& p : client.players) {
    std::string const folded = net::foldName(p.name);
    if (folded == me || (seated && atTable(folded))) continue;
    // The name is copied into both functions, since `p` refers to the client's own list, which may
    // change while the menu is open.
    menu->items.push_back({[name = p.name] { return name; },
                           [name = p.name](Context& c) {
                             // The client is tested again at the time of choosing; the menu closes
                             // either way.
                             if (c.online) c.online->invite(name);
                             c.pop();
                           }});
  }
  if (menu->items.empty()) menu->items.push_back({[lang] { return lang->get("platform.invite_nobody"); }, nullptr});
  return menu;
}

}  // namespace orv
