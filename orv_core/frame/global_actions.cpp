#include "frame/global_actions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/casino_lobby.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/speech.h"
#include "streams/stream_player.h"

namespace orv {
namespace {

// The table and invitation keys act on the player's online table through
// the online client.

void sayKey(Context& ctx, char const* key) { ctx.topVoice().sayNow(ctx.lang->get(key)); }

Screen* topScreen(Context& ctx) { return ctx.screens.empty() ? nullptr : ctx.screens.back().get(); }

// In a side view the keys are the view's, not those of the screen under it.
void help(Context& ctx) {
  if (ctx.sideView) {
    sayKey(ctx, ctx.sideViewHelp.c_str());
  } else if (Screen* top = topScreen(ctx)) {
    ctx.helpOver(*top);
  }
}

net::OnlineClient* signedIn(Context const& ctx) {
  net::OnlineClient* client = ctx.online;
  return client && client->loggedIn && client->status == net::Status::Connected ? client : nullptr;
}

// Signed in, connected and seated (or watching) at an online table.
net::OnlineClient* atOnlineTable(Context const& ctx) {
  net::OnlineClient* client = signedIn(ctx);
  return client && client->atTable ? client : nullptr;
}

bool atLocalTable(Context const& ctx) {
  return !atOnlineTable(ctx) &&
         std::any_of(ctx.screens.begin(), ctx.screens.end(), [](auto const& s) { return s && s->hostsLocally(); });
}

// The lines of the list that name keys of online tables only: who hosts,
// invitations, privacy and watching.
bool onlineTableLine(int n) { return n >= 9 && n <= 12; }

// The list of keys, told apart from any other menu: its key pressed again
// over it starts it again from its first line, in its place, instead of
// stacking another copy that one more Escape would have to close.
class ShortcutsList final : public MenuScreen {
 public:
  using MenuScreen::MenuScreen;
};

// The phrases "platform.shortcut_1", "_2" and so on, up to the first
// missing number, as a list the player reads with the menu keys. At a local
// table the keys of online tables are left out.
void showShortcuts(Context& ctx) {
  if (auto* shown = dynamic_cast<ShortcutsList*>(topScreen(ctx))) {
    // Entered again where it stands: whatever it covers stays covered.
    shown->selected = 0;
    shown->enter(ctx, false);
    return;
  }
  Lang const* lang = ctx.lang;
  bool const local = atLocalTable(ctx);
  std::vector<MenuItem> lines;
  for (int n = 1;; ++n) {
    std::string key = "platform.shortcut_" + std::to_string(n);
    if (lang->get(key) == key) break;
    if (local && onlineTableLine(n)) continue;
    lines.push_back({[lang, key = std::move(key)] { return lang->get(key); }, nullptr});
  }
  ctx.push(std::make_unique<ShortcutsList>([lang] { return lang->get("platform.shortcuts"); }, std::move(lines), 0));
}

bool hostsTable(net::OnlineClient const& client) {
  return net::foldName(client.table.host) == net::foldName(client.ownName);
}

// Invite (25) and join the invitation (26). They belong to the casino: away
// from it they are the top screen's keys. False hands the key on.
bool invitationKey(Context& ctx, Action action) {
  net::OnlineClient* client = signedIn(ctx);
  if (!client) {
    sayKey(ctx, "platform.invite_offline");
    return true;
  }
  FoundLobby const lobby = topCasinoMenu(ctx);
  auto* casino = dynamic_cast<CasinoLobby*>(lobby.menu);
  if (!casino) return false;
  if (action == actions::Invite) {
    if (!client->atTable) {
      sayKey(ctx, "platform.invite_not_seated");
    } else if (client->table.playing) {
      sayKey(ctx, "platform.invite_playing");
    } else {
      ctx.push(casino->inviteMenu(ctx));
    }
    return true;
  }
  if (!client->invitation.pending) {
    sayKey(ctx, "platform.invite_none");
  } else if (client->atTable && client->table.playing) {
    sayKey(ctx, "platform.invite_busy");
  } else {
    // Back at the lobby first: its entry would cut the sentence short.
    ctx.popTo(lobby.menu);
    ctx.topVoice().sayNow(ctx.lang->format("platform.invite_joining", {Arg("name", client->invitation.from)}));
    client->joinInvitation();
  }
  return true;
}

// Table privacy (27): the host's, or an administrator's.
void tablePrivacy(Context& ctx) {
  net::OnlineClient* client = atOnlineTable(ctx);
  if (!client) {
    sayKey(ctx, "platform.not_at_table");
  } else if (!hostsTable(*client) && !client->admin) {
    sayKey(ctx, "platform.account_not_host");
  } else {
    client->setTablePrivate(!client->table.isPrivate);
  }
}

void spectator(Context& ctx) {
  if (net::OnlineClient* client = atOnlineTable(ctx)) {
    client->toggleSpectator();
  } else {
    sayKey(ctx, "platform.not_at_table");
  }
}

// Who hosts (29). At an online table it names the table's host; away from
// one, the local player when a screen of a local table is on the stack.
void whoHosts(Context& ctx) {
  net::OnlineClient const* table = atOnlineTable(ctx);
  if (atLocalTable(ctx)) {
    ctx.topVoice().sayNow(ctx.lang->format("platform.host_is", {Arg("name", localPlayerName(ctx))}));
  } else if (!table) {
    sayKey(ctx, "platform.not_at_table");
  } else if (hostsTable(*table)) {
    sayKey(ctx, "platform.host_is_me");
  } else {
    ctx.topVoice().sayNow(ctx.lang->format("platform.host_is", {Arg("name", table->table.host)}));
  }
}

bool radioPlays(Context const& ctx) { return ctx.streams && ctx.streams->running(); }

// Stops the radio, or offers the host's stream window when nothing plays.
// The host of an online table (or an administrator) stops the table's shared
// stream through the game server instead; the player stops when the table's
// stream ends.
void streamStop(Context& ctx) {
  if (!radioPlays(ctx)) {
    if (ctx.openStreamDialog) {
      ctx.openStreamDialog();
    } else {
      sayKey(ctx, "platform.online_unavailable");
    }
    return;
  }
  net::OnlineClient* client = atOnlineTable(ctx);
  if (client && (hostsTable(*client) || client->admin) && ctx.tableStreamPlaying && !client->tableStream.empty()) {
    client->stopTableStream();
    return;
  }
  ctx.streams->stop();
  ctx.tableStreamPlaying = false;
  sayKey(ctx, "platform.stream_stopped");
  // An answer said at once is not recorded; the radio's stop is, for the
  // player reading back what happened.
  ctx.speech->history.message(ctx.lang->get("platform.stream_stopped"));
}

void streamTitle(Context& ctx) {
  if (!radioPlays(ctx)) {
    sayKey(ctx, "platform.stream_none");
    return;
  }
  std::string const station = ctx.streams->station();
  std::string const title = ctx.streams->title();
  if (ctx.streams->connecting()) {
    ctx.topVoice().sayNow(ctx.lang->format("platform.stream_connecting", {Arg("name", station)}));
  } else if (title.empty()) {
    ctx.topVoice().sayNow(ctx.lang->format("platform.stream_no_title", {Arg("name", station)}));
  } else {
    ctx.topVoice().sayNow(ctx.lang->format("platform.stream_title", {Arg("name", station), Arg("title", title)}));
  }
}

// Leaves the online table, after the top screen's goodbye when it has one.
void leaveTable(Context& ctx) {
  auto const then = [](Context& c) {
    if (c.online) c.online->leaveTable();
  };
  if (Screen* top = topScreen(ctx); top && top->farewell(ctx, then)) return;
  then(ctx);
}

std::unique_ptr<Screen> makeLeaveConfirm(Context& ctx) {
  Lang const* lang = ctx.lang;
  std::vector<MenuItem> lines;
  lines.push_back({[lang] { return lang->get("platform.yes"); },
                   [](Context& c) {
                     c.pop();
                     leaveTable(c);
                   }});
  lines.push_back({[lang] { return lang->get("platform.no"); }, [](Context& c) { c.pop(); }});
  auto dialog = std::make_unique<MenuScreen>([lang] { return lang->get("platform.leave_table_confirm"); },
                                             std::move(lines), 1);
  dialog->dialog = true;
  dialog->onBack = [](Context& c) { c.pop(); };
  return dialog;
}

// The table key (32). At an online table it leaves the table, asking
// first while the player plays at a running game; away from one it lets a
// local game ask whether to quit.
void tableKey(Context& ctx) {
  if (net::OnlineClient const* client = atOnlineTable(ctx)) {
    auto const& seats = client->table.players;
    std::string const me = net::foldName(client->ownName);
    bool const plays =
        std::any_of(seats.begin(), seats.end(), [&](auto const& name) { return net::foldName(name) == me; });
    if (client->table.playing && plays) {
      ctx.push(makeLeaveConfirm(ctx));
    } else {
      leaveTable(ctx);
    }
    return;
  }
  Screen* top = topScreen(ctx);
  if (top && top->quitLocal(ctx)) return;
  sayKey(ctx, "platform.not_at_table");
}

void manualKey(Context& ctx) {
  // A dialog's manual key repeats its question instead.
  if (Screen* top = topScreen(ctx); isDialogMenu(top)) {
    top->help(ctx);
  } else {
    ctx.openManual(false);
  }
}

// The keys that each run one handler, and are then handled.
struct Handler {
  Action action;
  void (*run)(Context&);
};

constexpr Handler kHandlers[] = {
    {actions::Help, help},
    {actions::Shortcuts, showShortcuts},
    {actions::Silence, [](Context& ctx) { ctx.speech->silence(); }},
    {actions::TablePrivacy, tablePrivacy},
    {actions::Spectator, spectator},
    {actions::WhoHosts, whoHosts},
    {actions::StreamStop, streamStop},
    {actions::StreamTitle, streamTitle},
    {actions::TableKey, tableKey},
    {actions::Manual, manualKey},
    {actions::Changes, [](Context& ctx) { ctx.openManual(true); }},
};

}  // namespace

bool globalAction(Context& ctx, Input const& in) {
  if (!in.down) return false;
  if (in.repeat) {
    switch (in.action) {
      case actions::VolumeDown:
      case actions::VolumeUp:
        ctx.mixer(in.action);
        return true;
      case actions::NextChannel:
      case actions::PreviousChannel:
        return true;
      default:
        return false;
    }
  }

  for (Handler const& handler : kHandlers) {
    if (handler.action != in.action) continue;
    handler.run(ctx);
    return true;
  }
  switch (in.action) {
    case actions::NextChannel:
    case actions::PreviousChannel:
    case actions::VolumeDown:
    case actions::VolumeUp:
      ctx.mixer(in.action);
      return true;
    case actions::Invite:
    case actions::JoinInvitation:
      return invitationKey(ctx, in.action);
    default:
      return false;
  }
}

}  // namespace orv
