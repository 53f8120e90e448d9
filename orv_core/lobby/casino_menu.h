#pragma once
// The spoken lobby reached after signing in: the root of every other casino
// menu, found on the stack through topCasinoMenu (frame/casino_lobby.h).
// Each menu it opens gets the lobby's parent as its own, so that a lost
// connection, leaving, signing out and deleting the account all return to
// that one screen.

#include <memory>
#include <string>

#include "frame/casino_lobby.h"
#include "lobby/online_menu.h"

namespace orv {

class CasinoMenu final : public OnlineMenu, public CasinoLobby {
 public:
  // The context must hold an online client.
  CasinoMenu(Context& ctx, Screen* parent);

  // The first entry after signing in waits for the server's list of
  // tables (at most kListWait), so that its first line counts the tables
  // open rather than none: the list follows the sign-in's answer, and may
  // come a frame or more after it.
  void enter(Context& ctx, bool back) override;
  void update(Context& ctx, double seconds) override;
  void input(Context& ctx, Input const& in) override;
  void help(Context& ctx) override;
  void reply(Context& ctx, net::Reply const& answer) override;
  Screen* lobbyParent() const override { return parent; }
  std::unique_ptr<Screen> inviteMenu(Context& ctx) override;

  static constexpr double kListWait = 1.0;

 private:
  // The entry waits for the list of tables, this long so far.
  bool entryWaits = false;
  double waited = 0;
  void enterNow(Context& ctx);
  // News waits for the entry.
  bool receivesEvents() const override;
};

// `notice`, when not empty, is said once on entry, before the title.
std::unique_ptr<Screen> makeCasinoMenu(Context& ctx, Screen* parent, std::string const& notice);

}  // namespace orv
