#pragma once
// The lobby fixture with the player "Ann" in the casino, its menu over a
// connection probe, and a way to seat her at a table the way the server
// does: a "table" message the lobby answers with the table's menu. Game
// routes set by a test are put back afterwards.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/display.h"
#include "lobby/casino_menu.h"
#include "lobby/game_routes.h"
#include "lobby_fixture.h"

namespace orv::test {

class AtTableTest : public LobbyTest {
 protected:
  using Strings = std::vector<std::string>;

  AtTableTest() {
    ctx.push(probe("connection"));
    parent = top();
    signIn("Ann");
    ctx.push(makeCasinoMenu(ctx, parent, {}));
    lobby = top();
    heard();
  }
  ~AtTableTest() override { restoreGameRoutes(); }

  // The server's table: Ann hosts a poker table with Bob, unless `members`
  // say otherwise. The lobby then opens the table's menu.
  void sit(nlohmann::json members = nlohmann::json::object()) {
    nlohmann::json table = {{"t", "table"}, {"id", 5},   {"game", "poker"}, {"host", "Ann"},
                            {"players", {"Ann", "Bob"}}, {"max", 4}, {"code", ""}};
    for (auto const& [key, value] : members.items()) table[key] = value;
    current = table;
    receive(table);
    frame();
    heard();
    transport.sent.clear();
  }
  // The table as the server sends it again with some members changed.
  void change(nlohmann::json members) {
    for (auto const& [key, value] : members.items()) current[key] = value;
    receive(current);
  }

  Display shown() {
    Display d;
    top()->display(ctx, d);
    return d;
  }
  Strings lines() { return shown().lines; }
  int selectedLine() { return shown().selected; }
  // The phrase keys of the lines (their first word).
  Strings lineKeys() {
    Strings keys;
    for (auto const& line : lines()) keys.push_back(line.substr(0, line.find(' ')));
    return keys;
  }

  Screen* parent = nullptr;
  Screen* lobby = nullptr;
  nlohmann::json current;
};

}  // namespace orv::test
