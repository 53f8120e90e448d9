#include "lobby/table_menu.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/local_table.h"
#include "lobby/game_routes.h"
#include "lobby/heard_text.h"
#include "lobby/online_texts.h"
#include "lobby/spell_out.h"
#include "speech/speech.h"
#include "lobby/table_options.h"
#include "lobby/table_players.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

constexpr Action kAddBot = actions::AddBot;
constexpr Action kRemoveBot = actions::RemoveBot;
constexpr Action kCallTester = actions::CallTester;
// The games' own keys, which mean nothing before a game runs.
constexpr Action kGameKeys[] = {actions::WhoseTurn, actions::Score, actions::Save, actions::Round};

std::string tableTitle(Lang const& lang, net::OnlineClient const& client) {
  if (!client.atTable) return {};
  net::TableInfo const& t = client.table;
  std::string title = lang.format("platform.table_title",
                                  {Arg("name", online::heardName(lang, t.host)),
                                   Arg("game", online::gameName(lang, t.game)),
                                   Arg("n", static_cast<long long>(t.players.size())),
                                   Arg("max", static_cast<long long>(t.max))});
  if (t.saved) title += savedTableTitle(lang, t.game, t.round);
  if (!t.waiting.empty()) title += " " + lang.format("platform.table_waiting", {Arg("names", online::joinNames(lang, t.waiting))});
  if (!t.code.empty())
    title += " " + lang.format("platform.table_code", {Arg("code", online::heardName(lang, spellOut(t.code)))});
  return title;
}

bool isHost(net::OnlineClient const& client) {
  return net::foldName(client.table.host) == net::foldName(client.ownName);
}

}  // namespace

TableMenu::TableMenu(Context& ctx, Screen* parent)
    : OnlineMenu(parent, [lang = ctx.lang, client = ctx.online] {
        return client ? tableTitle(*lang, *client) : std::string();
      }) {
  onBack = [](Context& c) {
    // One request at a time: a second "leave_table" would only be refused.
    if (c.online && !c.online->replyAwaited) c.online->leaveTable();
  };
}

void TableMenu::build(Context& ctx) {
  net::OnlineClient* client = ctx.online;
  if (!client || !client->atTable) return;
  builtRevision_ = client->revision;
  bool const host = isHost(*client);
  bool const first = items.empty();
  bool const wasHost = !first && builtAsHost;
  long long const old = static_cast<long long>(selected);
  items.clear();
  builtAsHost = host;

  Lang const* lang = ctx.lang;
  net::TableInfo const& t = client->table;
  if (host) {
    items.push_back({[lang, client] {
                       return lang->get(client->atTable && client->table.saved ? "platform.table_resume"
                                                                               : "platform.table_start");
                     },
                     [](Context& c) {
                       applyHangmanLanguageDefault(c);
                       if (!c.online) return;
                       // The key's answer is the game's opening: nothing of
                       // others begins before the game's first message.
                       c.online->startTable();
                       c.speech->others.owe(OthersNews::Request::Opening);
                     }});
    if (tableOptionsFor(t.game) && !t.saved && !t.playing) {
      items.push_back({[lang] { return lang->get("platform.table_options"); },
                       [](Context& c) { openTableOptions(c); }});
    }
  }
  items.push_back({[lang, client] {
                     long long const n = client->atTable ? static_cast<long long>(client->table.players.size()) : 0;
                     return lang->format("platform.table_players", {Arg("n", n)});
                   },
                   [this](Context& c) { openTablePlayers(c, this->parent); }});
  items.push_back({[lang] { return lang->get("platform.table_leave"); },
                   [](Context& c) {
                     if (c.online) c.online->leaveTable();
                   }});

  // The selection follows its line when the host's lines come or go; the
  // first build opens on the first line. Signed: a host who loses the role
  // on the first line stays there.
  long long const moved = first ? old : old + (host ? 1 : 0) - (wasHost ? 1 : 0);
  selected = static_cast<std::size_t>(std::clamp(moved, 0LL, static_cast<long long>(items.size()) - 1));
}

void TableMenu::enter(Context& ctx, bool back) {
  // Back from a table the player has left: the menu goes in its next frame
  // and the casino speaks then, so it says nothing now; what the table
  // left queued goes with it.
  if (back && ctx.online && !ctx.online->atTable) {
    ctx.speech->stopScreens();
    return;
  }
  build(ctx);
  OnlineMenu::enter(ctx, back);
}

void TableMenu::input(Context& ctx, Input const& in) {
  if (in.down && !in.repeat && ctx.online) {
    net::OnlineClient& client = *ctx.online;
    switch (in.action) {
      case kAddBot:
        return client.addBot();
      case kRemoveBot:
        return client.removeBot();
      case kCallTester:
        return client.callTester();
      default:
        break;
    }
    if (std::find(std::begin(kGameKeys), std::end(kGameKeys), in.action) != std::end(kGameKeys)) {
      voice(ctx).sayNow(ctx.lang->get("platform.table_no_game"));
      return;
    }
  }
  OnlineMenu::input(ctx, in);
}

void TableMenu::help(Context& ctx) { voice(ctx).sayNow(ctx.lang->get("platform.table_help")); }

void TableMenu::reply(Context& ctx, net::Reply const& answer) {
  if (answer.kind == "table_left") {
    ctx.pop();
    return;
  }
  OnlineMenu::reply(ctx, answer);
}

std::unique_ptr<Screen> makeTableMenu(Context& ctx, Screen* parent) {
  return std::make_unique<TableMenu>(ctx, parent);
}

}  // namespace orv
