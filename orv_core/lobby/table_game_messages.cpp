// The table menu's frame: the casino's step, then the game messages of the
// table. The first message of a game opens that game's online screen over
// the menu, which from then on reads the messages itself; what a finished
// game leaves in the queue is dropped here, and the places it reports are
// said.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "lobby/game_routes.h"
#include "lobby/online_texts.h"
#include "lobby/table_menu.h"
#include "net/message_reader.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

// The end, saved and paused messages that arrive once a game screen is gone.
bool isLeftover(std::string_view type) {
  static constexpr std::array<std::string_view, 10> kLeftovers{
      "bj_end",        "poker_end",        "poker_saved",       "poker_paused",    "president_end",
      "president_saved", "president_paused", "hangman_end", "hangman_saved", "hangman_paused"};
  return std::find(kLeftovers.begin(), kLeftovers.end(), type) != kLeftovers.end();
}

OnlineScreenRoute const* routeOf(std::string const& type) {
  auto const& rows = onlineScreenMakers();
  auto const row = std::find_if(rows.begin(), rows.end(), [&](auto const& r) { return type.starts_with(r.prefix); });
  return row != rows.end() ? &*row : nullptr;
}

void sayHangmanPlace(Context& ctx, nlohmann::json const& place) {
  if (!place.is_object()) return;
  auto number = [&](char const* key) { return Arg(key, jsonInteger<long long>(place, key, 0)); };
  ctx.topVoice().say(ctx.lang->format("platform.leaderboard_place",
                                   {number("score"), number("best"), number("week"), number("all")}));
}

}  // namespace

void TableMenu::update(Context& ctx, double seconds) {
  OnlineMenu::update(ctx, seconds);
  if (ctx.screens.empty() || ctx.screens.back().get() != this) return;
  net::OnlineClient* client = ctx.online;
  if (!client) return;
  if (!client->atTable) {
    ctx.pop();
    return;
  }
  if (takeGameMessages(ctx)) return;
  // The lines follow the table while the menu is shown: a player who becomes
  // host gets the start line at once.
  if (client->revision != builtRevision_) build(ctx);
}

bool TableMenu::takeGameMessages(Context& ctx) {
  net::OnlineClient& client = *ctx.online;
  auto& queue = client.gameEvents;
  net::GameEvent event;
  while (!queue.empty()) {
    std::string const& type = queue.front().type;
    if (isLeftover(type)) {
      client.nextGameEvent(event);
    } else if (type == "hangman_place") {
      client.nextGameEvent(event);
      sayHangmanPlace(ctx, event.message);
    } else if (type == "archery_place") {
      client.nextGameEvent(event);
      voice(ctx).say(online::placeText(ctx, event));
    } else {
      break;
    }
  }
  while (!queue.empty()) {
    std::string const type = queue.front().type;
    if (OnlineScreenRoute const* route = routeOf(type)) {
      if (auto screen = route->make(ctx, parent)) {
        // The message stays queued: the game's screen reads it first.
        ctx.push(std::move(screen));
        return true;
      }
    }
    log::write("online: a game message of no game: " + net::logSafe(type));
    client.nextGameEvent(event);
  }
  return false;
}

}  // namespace orv
