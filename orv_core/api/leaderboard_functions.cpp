// The host's leaderboard view: its games, the names of modes and periods,
// and the lines of a board, stored on this computer or from the server.

#include <chrono>

#include "api/api_instance.h"
#include "api/host_lists.h"
#include "lobby/leaderboard_texts.h"

namespace {

using orv::api::guarded;
using orv::api::singleText;

using orv::api::textOf;

// The result may be null, so a caller tests it before reading a field; both callers below then
// answer an empty string.
orv::leaderboard::GameEntry const* gameAt(int i) { return orv::api::at(orv::leaderboard::games(), i); }

}  // namespace

int orv_leaderboard_game_count(void) { return static_cast<int>(orv::leaderboard::games().size()); }

// Takes no handle because the id is read from the game entry as it stands, while the name below is
// looked up in the handle's language.
char const* orv_leaderboard_game_id(int i) {
  auto const* game = gameAt(i);
  return game ? game->id : "";
}

char const* orv_leaderboard_game_name(orv_handle* h, int i) {
  auto const* game = gameAt(i);
  if (!h || !game) return "";
  return guarded("orv_leaderboard_game_name", "", [&] { return singleText(*h, h->lang.get(game->nameKey)); });
}

char const* orv_leaderboard_period_name(orv_handle* h, char const* period) {
  if (!h) return "";
  return guarded("orv_leaderboard_period_name", "",
                 [&] { return singleText(*h, orv::leaderboard::periodName(h->lang, textOf(period))); });
}

char const* orv_leaderboard_mode_name(orv_handle* h, char const* mode) {
  if (!h) return "";
  return guarded("orv_leaderboard_mode_name", "",
                 [&] { return singleText(*h, orv::leaderboard::modeName(h->lang, textOf(mode))); });
}

void orv_leaderboard_request(orv_handle* h, char const* game, char const* period) {
  if (!h || !h->online) return;
  guarded("orv_leaderboard_request", [&] { h->online->requestLeaderboard(textOf(game), textOf(period)); });
}

int orv_leaderboard_line_count(orv_handle* h, char const* mode, char const* game, char const* period) {
  if (!h) return 0;
  h->leaderboardLines.clear();
  return guarded("orv_leaderboard_line_count", 0, [&] {
    // Only the exact word "offline" reads the stored results; another word or a null mode takes
    // the online branch. Null is tested first because a string_view must not be made from a null
    // pointer.
    if (mode && std::string_view(mode) == "offline") {
      long long const now =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
      h->leaderboardLines = orv::leaderboard::offlineLines(h->lang, h->storage, textOf(game), textOf(period), now);
    } else {
      // Without an online client the pointer passed here is null.
      h->leaderboardLines = orv::leaderboard::lines(h->lang, h->online.get(), textOf(game), textOf(period));
    }
    return static_cast<int>(h->leaderboardLines.size());
  });
}

char const* orv_leaderboard_line(orv_handle* h, int i) { return h ? orv::api::textAt(h->leaderboardLines, i) : ""; }
