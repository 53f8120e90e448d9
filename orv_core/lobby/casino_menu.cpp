/*
 * Builds the lobby's lines over the online client and decides when its entry is said. A first
 * entry without the list of tables is put off by enter(), and ends through enterNow(), called by
 * update() when the list has come or the wait is over, or by input() on a key press. The title and
 * counts are functions that read the client afresh when called, so they follow its state. Replies
 * about a table or the saved games open their menus here, and other kinds go to OnlineMenu.
 */
#include "lobby/casino_menu.h"

#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/admin_menu.h"
#include "lobby/invite_menu.h"
#include "lobby/my_account_menu.h"
#include "lobby/new_table_menu.h"
#include "lobby/player_lists.h"
#include "lobby/saved_tables_menu.h"
#include "lobby/table_menu.h"
#include "lobby/tables_menu.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

// Shared by the leave line and onBack, so that both ways out disconnect before the parent returns
// to the top.
void leaveCasino(Context& ctx, OnlineMenu& lobby) {
  if (ctx.online) ctx.online->disconnect();
  lobby.returnToParent(ctx);
}

}  // namespace

// The title and labels keep the plain pointers taken here, so the language and the client must
// outlive the menu. The actions use the context they are given instead.
CasinoMenu::CasinoMenu(Context& ctx, Screen* parent)
    : OnlineMenu(parent, [lang = ctx.lang, client = ctx.online] {
        return lang->format("platform.casino_title", {Arg("name", client->ownName),
                                                      Arg("n", static_cast<long long>(client->players.size()))});
      }) {
  Lang const* lang = ctx.lang;
  net::OnlineClient const* client = ctx.online;
  // The key is held as a pointer, so it must be a literal or live as long as the menu.
  auto counted = [lang](char const* key, auto count) {
    return [lang, key, count] { return lang->format(key, {Arg("n", static_cast<long long>(count()))}); };
  };
  // In the lobby's order: tables, new table, saved tables, players, all
  // players, administration (administrators only), my account, leave.
  items.push_back({counted("platform.casino_tables", [client] { return client->tables.size(); }),
                   [this](Context& c) { c.push(makeTablesMenu(c, this->parent)); }});
  items.push_back({phraseLabel(lang, "platform.table_create"),
                   [this](Context& c) { c.push(makeNewTableMenu(c, this->parent)); }});
  // No menu is pushed here: reply() does that when the "saved_games" answer arrives, or says that
  // there are none.
  items.push_back({phraseLabel(lang, "platform.saved_title"), [](Context& c) { c.online->requestSavedGames(); }});
  items.push_back({counted("platform.casino_players", [client] { return client->players.size(); }),
                   [this](Context& c) { c.push(makePlayersMenu(c, this->parent)); }});
  // The list asks the server for the accounts itself.
  items.push_back({counted("platform.casino_all_players", [client] { return client->accounts; }),
                   [this](Context& c) { c.push(makeAllPlayersMenu(c, this->parent)); }});
  // Tested once, at construction: a change of the client's admin flag later neither adds nor
  // removes this line.
  if (client->admin) {
    items.push_back({phraseLabel(lang, "platform.casino_admin"),
                     [this](Context& c) { c.push(makeAdminMenu(c, this->parent)); }});
  }
  items.push_back({phraseLabel(lang, "platform.casino_account"),
                   [this](Context& c) { c.push(makeMyAccountMenu(c, this->parent)); }});
  items.push_back({phraseLabel(lang, "platform.casino_leave"), [this](Context& c) { leaveCasino(c, *this); }});
  onBack = [this](Context& c) { leaveCasino(c, *this); };
}

// Coming back from another menu never waits, whether the list is loaded or not.
void CasinoMenu::enter(Context& ctx, bool back) {
  if (!back && ctx.online && !ctx.online->tablesLoaded) {
    entryWaits = true;
    waited = 0;
    return;
  }
  entryWaits = false;
  OnlineMenu::enter(ctx, back);
}

// The flag is cleared first, so that receivesEvents() already answers true during the base entry
// and update() does not enter a second time.
void CasinoMenu::enterNow(Context& ctx) {
  entryWaits = false;
  OnlineMenu::enter(ctx, false);
}

void CasinoMenu::update(Context& ctx, double seconds) {
  // The entry before the news that came with the list (a table closed while
  // the connection was lost): an entry drops what the screens had said.
  if (entryWaits && ctx.online && ctx.online->status == net::Status::Connected) {
    // Time adds up only while connected, so a lost connection does not use up the wait. With
    // frames of 0.25 seconds the entry comes on the fourth at the latest.
    waited += seconds;
    if (ctx.online->tablesLoaded || waited >= kListWait) enterNow(ctx);
  }
  OnlineMenu::update(ctx, seconds);
}

bool CasinoMenu::receivesEvents() const { return !entryWaits; }

void CasinoMenu::input(Context& ctx, Input const& in) {
  // A key does not wait: the entry is said first, then the key is taken.
  if (entryWaits && in.down) enterNow(ctx);
  OnlineMenu::input(ctx, in);
}

void CasinoMenu::help(Context& ctx) { voice(ctx).sayNow(ctx.lang->get("platform.casino_help")); }

void CasinoMenu::reply(Context& ctx, net::Reply const& answer) {
  if (answer.kind == "table") {
    ctx.push(makeTableMenu(ctx, parent));
    return;
  }
  if (answer.kind == "saved_games") {
    if (ctx.online->savedGames.empty()) {
      voice(ctx).sayNow(ctx.lang->get("platform.saved_none"));
    } else {
      ctx.push(makeSavedTablesMenu(ctx, parent));
    }
    return;
  }
  OnlineMenu::reply(ctx, answer);
}

std::unique_ptr<Screen> CasinoMenu::inviteMenu(Context& ctx) { return makeInviteMenu(ctx, parent); }

// The notice is set before the menu is handed out, so it is in place for the first entry, even one
// that waits.
std::unique_ptr<Screen> makeCasinoMenu(Context& ctx, Screen* parent, std::string const& notice) {
  auto menu = std::make_unique<CasinoMenu>(ctx, parent);
  menu->notice = notice;
  return menu;
}

}  // namespace orv
