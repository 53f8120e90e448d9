/*
 * Adds up the memory held by the client's records, from single strings and parsed messages up to
 * the whole client. Most record overloads start from the record's own size, take out the members
 * that have a count of their own, and add those counts back with their buffers. The event and
 * reply overloads instead leave the strings in and add their capacity. The results feed the byte
 * bounds on the lists and conversations, so a member left out here would escape those bounds.
 */
#include "net/kept_bytes.h"

#include "net/online_client.h"

namespace orv::net {

// Recurses through the tree. Numbers, booleans and null cost only the value itself.
std::size_t keptBytes(nlohmann::json const& value) {
  // The nodes of the tree an object is kept in: links, colour and alignment.
  constexpr std::size_t kNode = 4 * sizeof(void*);
  std::size_t n = sizeof value;
  if (value.is_string()) {
    n += keptBytes(value.get_ref<std::string const&>());
  } else if (value.is_object()) {
    n += sizeof(nlohmann::json::object_t);
    for (auto const& [key, member] : value.get_ref<nlohmann::json::object_t const&>())
      n += kNode + keptBytes(key) + keptBytes(member);
  } else if (value.is_array()) {
    auto const& list = value.get_ref<nlohmann::json::array_t const&>();
    // Spare slots are counted at full size, used ones by their own count: with room for 8 and 5
    // elements, 3 empty slots are added here.
    n += sizeof list + (list.capacity() - list.size()) * sizeof value;
    for (auto const& e : list) n += keptBytes(e);
  }
  return n;
}

std::size_t keptBytes(ChatLine const& line) {
  // The strings' own size comes off because keptBytes() of a string includes it. With a short name
  // and a text buffer of 40 the result is sizeof line + 40.
  return sizeof line - 2 * sizeof(std::string) + keptBytes(line.from) + keptBytes(line.text);
}

std::size_t keptBytes(TableInfo const& t) {
  // What is taken off must match what is added back: a string or list added to TableInfo has to
  // appear in both halves.
  return sizeof t - 3 * sizeof(std::string) - 3 * sizeof(std::vector<std::string>) - sizeof t.options +
         keptBytes(t.game) + keptBytes(t.host) + keptBytes(t.code) + keptBytes(t.options) + keptBytes(t.players) +
         keptBytes(t.spectators) + keptBytes(t.waiting);
}

std::size_t keptBytes(FriendInfo const& f) {
  return sizeof f - 3 * sizeof(std::string) + keptBytes(f.name) + keptBytes(f.where) + keptBytes(f.game);
}

std::size_t keptBytes(AccountInfo const& a) { return sizeof a - sizeof(std::string) + keptBytes(a.name); }

std::size_t keptBytes(ConversationInfo const& c) { return sizeof c - sizeof(std::string) + keptBytes(c.name); }

std::size_t keptBytes(ReportInfo const& r) {
  return sizeof r - 3 * sizeof(std::string) + keptBytes(r.from) + keptBytes(r.name) + keptBytes(r.reason);
}

std::size_t keptBytes(SavedGameInfo const& s) {
  return sizeof s - sizeof(std::string) - sizeof(std::vector<std::string>) + keptBytes(s.game) +
         keptBytes(s.players);
}

std::size_t keptBytes(GameEvent const& e) {
  // The capacity is added without the test for short strings, so a short one counts its inline
  // room twice, a little too high.
  std::size_t n = sizeof e - sizeof e.message + keptBytes(e.message) + e.type.capacity() + e.player.capacity();
  for (auto const& name : e.names) n += keptBytes(name);
  for (auto const& r : e.ranking) n += sizeof r + r.name.capacity();
  for (auto const& s : e.standings) n += sizeof s + s.name.capacity();
  return n;
}

std::size_t keptBytes(CasinoEvent const& e) {
  return sizeof e + e.who.capacity() + e.other.capacity() + e.text.capacity();
}

std::size_t keptBytes(Reply const& r) {
  return sizeof r + r.kind.capacity() + r.code.capacity() + r.recovery.capacity() + r.name.capacity() +
         r.what.capacity();
}

std::size_t keptBytes(PlayerList const& players) {
  std::size_t n = sizeof players;
  // The name counts twice, once for itself and once for its folded key, as folding a well-formed
  // name keeps its length.
  for (PlayerInfo const& p : players) n += 2 * keptBytes(p.name) + sizeof p + 64;
  return n;
}

// This member hides the free functions of the same name, so they have to be brought in before they
// can be called. The size of the client already covers the head of each list, which the lists then
// count again: a small fixed excess.
std::size_t OnlineClient::keptBytes() const {
  using net::keptBytes;
  std::size_t n = sizeof *this;
  n += keptBytes(players);
  n += keptBytes(casinoChat) + keptBytes(reports) + keptBytes(conversationList) + keptBytes(conversations) +
       keptBytes(tables) + keptBytes(table) + keptBytes(tableChat) + keptBytes(gameEvents) + keptBytes(archeryLine) +
       keptBytes(savedGames) + keptBytes(friends) + keptBytes(incoming) + keptBytes(outgoing) + keptBytes(allPlayers) +
       keptBytes(replies) + keptBytes(events);
  // Each name sits in a node of its own, counted as four pointers as in the maps.
  for (auto const& name : ignored) n += 4 * sizeof(void*) + keptBytes(name);
  for (auto const& row : leaderboard.rows) n += sizeof row + row.name.capacity();
  return n;
}

}  // namespace orv::net
