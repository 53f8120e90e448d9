#pragma once
// The menu of the online table the player sits at. Its title tells the table
// (host, game, seats, the round of a saved game, who is awaited, the code
// spelled out); its lines start the game and open its options (the host's),
// list the people at the table and leave it; keys add and remove bots and
// call a tester. It stays on the stack for the whole stay at the table: the
// first message of a game pushes that game's online screen over it, and the
// answer "table_left" (or losing the table any other way) takes it off.

#include <cstdint>
#include <memory>

#include "lobby/online_menu.h"

namespace orv {

class TableMenu final : public OnlineMenu {
 public:
  // `parent` is the lobby's parent, handed on to the game screens and the
  // players list. The context must hold an online client.
  TableMenu(Context& ctx, Screen* parent);

  void enter(Context& ctx, bool back) override;
  void input(Context& ctx, Input const& in) override;
  // The casino's frame step, then the table's game messages.
  void update(Context& ctx, double seconds) override;
  void help(Context& ctx) override;
  void reply(Context& ctx, net::Reply const& answer) override;

  // Rebuilds the lines for the table as it is now; nothing away from a table.
  void build(Context& ctx);

  // The lines were last built for the table's host.
  bool builtAsHost = false;

 private:
  // Takes the table's game messages: drops the games' leftovers, says the
  // places, opens the screen of the first game message. True when a game
  // screen was pushed.
  bool takeGameMessages(Context& ctx);

  std::uint64_t builtRevision_ = 0;
};

std::unique_ptr<Screen> makeTableMenu(Context& ctx, Screen* parent);

}  // namespace orv
