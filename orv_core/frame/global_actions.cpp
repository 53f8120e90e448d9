#include "frame/global_actions.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "speech/speech.h"
#include "streams/stream_player.h"

namespace orv {
namespace {

// The table and invitation keys act on the player's online table through
// the online client. This build has no online client yet, so nobody is ever
// signed in or at an online table: these keys give the answers for a player
// who is not, and each key's online half comes with the client.

void sayKey(Context& ctx, char const* key) { ctx.speech->sayNow(ctx.lang->get(key)); }

Screen* topScreen(Context& ctx) { return ctx.screens.empty() ? nullptr : ctx.screens.back().get(); }

void help(Context& ctx) {
  if (Screen* top = topScreen(ctx)) top->help(ctx);
}

// The phrases "platform.shortcut_1", "_2" and so on, up to the first
// missing number, as a list the player reads with the menu keys.
void showShortcuts(Context& ctx) {
  Lang const* lang = ctx.lang;
  std::vector<MenuItem> lines;
  for (int n = 1;; ++n) {
    std::string key = "platform.shortcut_" + std::to_string(n);
    if (lang->get(key) == key) break;
    lines.push_back({[lang, key = std::move(key)] { return lang->get(key); }, nullptr});
  }
  ctx.push(std::make_unique<MenuScreen>([lang] { return lang->get("platform.shortcuts"); }, std::move(lines), 0));
}

// Who hosts (29). At an online table it names the table's host; away from
// one, the local player when a screen of a local table is on the stack.
void whoHosts(Context& ctx) {
  bool const local =
      std::any_of(ctx.screens.begin(), ctx.screens.end(), [](auto const& s) { return s && s->hostsLocally(); });
  if (local) {
    ctx.speech->sayNow(ctx.lang->format("platform.host_is", {Arg("name", localPlayerName(ctx))}));
  } else {
    sayKey(ctx, "platform.not_at_table");
  }
}

bool radioPlays(Context const& ctx) { return ctx.streams && ctx.streams->running(); }

// Stops the radio, or offers the host's stream window when nothing plays.
// The host of an online table (or an administrator) stops the table's shared
// stream through the game server instead.
void streamStop(Context& ctx) {
  if (!radioPlays(ctx)) {
    if (ctx.openStreamDialog) {
      ctx.openStreamDialog();
    } else {
      sayKey(ctx, "platform.online_unavailable");
    }
    return;
  }
  ctx.streams->stop();
  ctx.tableStreamPlaying = false;
  sayKey(ctx, "platform.stream_stopped");
}

void streamTitle(Context& ctx) {
  if (!radioPlays(ctx)) {
    sayKey(ctx, "platform.stream_none");
    return;
  }
  std::string const station = ctx.streams->station();
  std::string const title = ctx.streams->title();
  if (ctx.streams->connecting()) {
    ctx.speech->sayNow(ctx.lang->format("platform.stream_connecting", {Arg("name", station)}));
  } else if (title.empty()) {
    ctx.speech->sayNow(ctx.lang->format("platform.stream_no_title", {Arg("name", station)}));
  } else {
    ctx.speech->sayNow(ctx.lang->format("platform.stream_title", {Arg("name", station), Arg("title", title)}));
  }
}

// The table key (32). At an online table it leaves the table, asking
// first while the player plays at a running game; away from one it lets a
// local game ask whether to quit.
void tableKey(Context& ctx) {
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

  switch (in.action) {
    case actions::Help:
      help(ctx);
      return true;
    case actions::Shortcuts:
      showShortcuts(ctx);
      return true;
    case actions::Silence:
      ctx.speech->silence();
      return true;
    case actions::NextChannel:
    case actions::PreviousChannel:
    case actions::VolumeDown:
    case actions::VolumeUp:
      ctx.mixer(in.action);
      return true;
    case actions::Invite:
    case actions::JoinInvitation:
      // Signed in, these belong to the lobby menu on the stack.
      sayKey(ctx, "platform.invite_offline");
      return true;
    case actions::TablePrivacy:
    case actions::Spectator:
      // Requests to the game server about the player's online table.
      sayKey(ctx, "platform.not_at_table");
      return true;
    case actions::WhoHosts:
      whoHosts(ctx);
      return true;
    case actions::StreamStop:
      streamStop(ctx);
      return true;
    case actions::StreamTitle:
      streamTitle(ctx);
      return true;
    case actions::TableKey:
      tableKey(ctx);
      return true;
    case actions::Manual:
      manualKey(ctx);
      return true;
    case actions::Changes:
      ctx.openManual(true);
      return true;
    default:
      return false;
  }
}

}  // namespace orv
