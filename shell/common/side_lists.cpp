/*
 * Reads the core's lists into vectors of owned strings that a view can keep while the core moves
 * on. Each reader asks for the count once, which also selects what the calls per line refer to,
 * and then fetches the entries by index. An empty list simply gives an empty vector.
 * requestLeaderboard is the exception: it reads no list, but asks for a board or speaks why it
 * cannot.
 */
#include "side_lists.h"

namespace orv::host {

std::vector<std::string> friendSections(orv_handle* core) {
  std::vector<std::string> out;
  if (!core) return out;
  // This count takes no handle, so a null core has to be caught above, before a name is asked for.
  for (int i = 0, n = orv_friends_section_count(); i < n; ++i) out.emplace_back(orv_friends_section_name(core, i));
  return out;
}

// The line calls take no section: they read the one last counted, so two sections must not be read
// in turns.
std::vector<FriendLine> friendLines(orv_handle* core, int section) {
  std::vector<FriendLine> out;
  for (int i = 0, n = orv_friends_line_count(core, section); i < n; ++i)
    out.push_back({i, orv_friends_line_name(core, i), orv_friends_line(core, i)});
  return out;
}

std::vector<FriendAction> friendActions(orv_handle* core, std::string const& name) {
  std::vector<FriendAction> out;
  for (int i = 0, n = orv_friend_action_count(core, name.c_str()); i < n; ++i)
    out.push_back({i, orv_friend_action_kind(core, i), orv_friend_action_label(core, i)});
  return out;
}

// The fresh read also leaves the core's list on this player, which the returned index refers to.
// With kinds 0, 6 and 7 on offer, asking for 6 gives 1.
int friendActionIndex(orv_handle* core, std::string const& name, int kind) {
  for (FriendAction const& a : friendActions(core, name))
    if (a.kind == kind) return a.index;
  return -1;
}

// Braces initialise in order, so the name is already copied into its string when the label is
// fetched.
std::vector<MessageContact> contacts(orv_handle* core) {
  std::vector<MessageContact> out;
  for (int i = 0, n = orv_contact_count(core); i < n; ++i)
    out.push_back({orv_contact_name(core, i), orv_contact_label(core, i)});
  return out;
}

std::vector<MessageLine> messages(orv_handle* core, std::string const& name) {
  std::vector<MessageLine> out;
  for (int i = 0, n = orv_message_count(core, name.c_str()); i < n; ++i)
    out.push_back({i, orv_message_level(core, i), orv_message_text(core, i)});
  return out;
}

std::vector<LeaderboardGame> leaderboardGames(orv_handle* core) {
  std::vector<LeaderboardGame> out;
  if (!core) return out;
  for (int i = 0, n = orv_leaderboard_game_count(); i < n; ++i)
    out.push_back({orv_leaderboard_game_id(i), orv_leaderboard_game_name(core, i)});
  return out;
}

// Reads what the core holds now and sends no request itself; requestLeaderboard does that.
std::vector<std::string> leaderboardLines(orv_handle* core, std::string const& mode, std::string const& game,
                                          std::string const& period) {
  std::vector<std::string> out;
  for (int i = 0, n = orv_leaderboard_line_count(core, mode.c_str(), game.c_str(), period.c_str()); i < n; ++i)
    out.emplace_back(orv_leaderboard_line(core, i));
  return out;
}

void requestLeaderboard(orv_handle* core, std::string const& mode, std::string const& game,
                        std::string const& period) {
  // Other modes end here, so the request below needs no mode.
  if (!core || mode != "online") return;
  if (orv_online(core) == 0) {
    // Both texts share the core's one buffer: the first is copied.
    std::string const name = orv_leaderboard_mode_name(core, mode.c_str());
    // The phrase is appended straight away, before another call can reuse the buffer.
    std::string const text = name + ", " + orv_phrase(core, "platform.leaderboard_not_connected");
    orv_say(core, text.c_str());
    return;
  }
  orv_leaderboard_request(core, game.c_str(), period.c_str());
}

std::vector<std::string> voiceLines(orv_handle* core) {
  std::vector<std::string> out;
  for (int i = 0, n = orv_voice_line_count(core); i < n; ++i) out.emplace_back(orv_voice_line(core, i));
  return out;
}

// The name can be empty, so a view needs the url to fall back on.
std::vector<RememberedStation> rememberedStations(orv_handle* core) {
  std::vector<RememberedStation> out;
  for (int i = 0, n = orv_stream_history_count(core); i < n; ++i)
    out.push_back({orv_stream_history_url(core, i), orv_stream_history_name(core, i)});
  return out;
}

}  // namespace orv::host
