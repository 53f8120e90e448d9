/*
 * Opens the options menu of the table's game over a copy of the table's options and passes the
 * edited result to the game server, and gives a hangman table a language before it starts. Both
 * functions read the online client's table at the moment of the call and answer through sendGame.
 */
#include "lobby/table_options.h"

#include <string>
#include <utility>

#include "base/json.h"
#include "base/lang.h"
#include "frame/context.h"
#include "lobby/game_routes.h"
#include "net/online_client.h"

namespace orv {
namespace {

// The table's options as an object; empty when they are anything else.
nlohmann::json storedOptions(net::OnlineClient const& client) {
  nlohmann::json const& options = client.table.options;
  return options.is_object() ? options : nlohmann::json::object();
}

}  // namespace

void openTableOptions(Context& ctx) {
  net::OnlineClient const* client = ctx.online;
  bool const seated = client && client->atTable;
  std::string const game = seated ? client->table.game : std::string();
  TableOptionsRoute const* route = tableOptionsFor(game);
  if (!route || !route->make) return;
  nlohmann::json const settings = seated ? storedOptions(*client) : nlohmann::json::object();
  // Only the prefix is kept: the menu may outlive the table menu.
  OptionsDone done = [prefix = route->prefix](Context& c, nlohmann::json const& edited) {
    // The client is looked up again here, since the menu reports back long after it was opened. A
    // prefix of "hangman" gives the message type "hangman_options".
    if (c.online) c.online->sendGame({{"t", prefix + "_options"}, {"options", edited}});
  };
  if (auto menu = route->make(ctx, settings, std::move(done))) ctx.push(std::move(menu));
}

void applyHangmanLanguageDefault(Context& ctx) {
  net::OnlineClient* client = ctx.online;
  if (!client || !client->atTable || client->table.game != "hangman" || client->table.saved) return;
  nlohmann::json const& options = client->table.options;
  // A language already named is kept; options that are no object, or whose language reads as
  // empty, go on to the default.
  if (options.is_object() && !jsonText(options, "language").empty()) return;
  std::string const language = ctx.lang->code == "fr" ? "fr" : "en";
  client->sendGame({{"t", "hangman_options"}, {"options", {{"language", language}}}});
}

}  // namespace orv
