/*
 * Carries out moves that can start on different screens and end at a table or in a request about
 * another player. The two table functions find the topmost casino menu and pop down to it, so the
 * table's menu lies directly over the lobby. Friend actions go straight to the client, except
 * removal, which asks first, and joining, which goes through `goToTable`.
 */
#include "lobby/online_actions.h"

#include "base/lang.h"
#include "frame/casino_lobby.h"
#include "frame/context.h"
#include "lobby/friends_texts.h"
#include "lobby/online_menu.h"
#include "lobby/table_menu.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv::online {

bool goToTable(Context& ctx, int tableId) {
  net::OnlineClient* client = ctx.online;
  if (!client) return false;
  FoundLobby const lobby = topCasinoMenu(ctx);
  if (!lobby) return false;
  // Tested before the pop, so a busy player keeps the present screens. The result is still true,
  // because the player has been given an answer.
  if (client->atTable && client->table.playing) {
    ctx.topVoice().sayNow(ctx.lang->get("platform.invite_busy"));
    return true;
  }
  ctx.popTo(lobby.menu);
  client->joinTable(tableId, "");
  return true;
}

void openTableFromLobby(Context& ctx) {
  FoundLobby const lobby = topCasinoMenu(ctx);
  if (!lobby) return;
  ctx.popTo(lobby.menu);
  if (auto table = makeTableMenu(ctx, lobby.parent)) ctx.push(std::move(table));
}

void doFriendAction(Context& ctx, int action, std::string const& name) {
  net::OnlineClient* client = ctx.online;
  if (!client) return;
  switch (action) {
    case friends::Request:
      return client->friendAction("friend_request", name);
    case friends::Accept:
      return client->friendAction("friend_accept", name);
    case friends::Refuse:
      return client->friendAction("friend_refuse", name);
    case friends::Cancel:
      return client->friendAction("friend_cancel", name);
    case friends::Remove: {
      std::string const question = ctx.lang->format("platform.friend_remove_confirm", {Arg("name", name)});
      // The answer comes in a later frame, so the name is copied and the client is checked again.
      ctx.push(makeOnlineConfirm(ctx, topCasinoMenu(ctx).parent, question, [name](Context& c) {
        if (c.online) c.online->friendAction("friend_remove", name);
      }));
      return;
    }
    case friends::Join:
      if (net::FriendInfo const* pal = client->friendInfo(name)) goToTable(ctx, pal->table);
      return;
    case friends::Invite:
      return client->invite(name);
    default:
      return;
  }
}

}  // namespace orv::online
