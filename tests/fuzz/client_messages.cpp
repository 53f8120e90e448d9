/*
 * Checks one message text against a hand-written table of the protocol and returns a fault text,
 * empty when the message fits. protocolFault parses the text, compares it with its own
 * re-serialised form and reads the type from "t". The three game-move types then go to gameMove,
 * because their members depend on the move; other types are looked up in fixedTypes. Both paths
 * use exactly to compare the number, names and kinds of the members. The constant table is the
 * only state kept between calls.
 */
#include "client_messages.h"

#include <map>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::fuzz {
namespace {

using nlohmann::json;

// s string, i integer, b boolean, n number, a array, o object.
using Members = std::vector<std::pair<char const*, char>>;

// A row leaves out "t", which exactly counts by itself, so an empty row means a message of "t"
// alone. A type without a row is refused, so a new client message needs one here unless its
// members vary with a move.
std::map<std::string_view, Members> const& fixedTypes() {
  static std::map<std::string_view, Members> const types{
      // The connection.
      {"hello", {{"protocol", 'i'}, {"client", 's'}, {"platform", 's'}, {"language", 's'}}},
      {"ping", {{"id", 'i'}}},
      {"pong", {{"id", 'i'}}},
      {"bye", {}},
      // Account.
      {"register", {{"name", 's'}, {"password", 's'}}},
      {"login", {{"name", 's'}, {"password", 's'}}},
      {"recover", {{"name", 's'}, {"recovery", 's'}, {"password", 's'}}},
      {"resume", {{"token", 's'}}},
      {"logout", {}},
      {"change_password", {{"old", 's'}, {"new", 's'}}},
      {"delete_account", {{"password", 's'}}},
      {"rename", {{"name", 's'}}},
      // Players, chat and friends.
      {"say", {{"text", 's'}}},
      {"table_say", {{"text", 's'}}},
      {"tell", {{"name", 's'}, {"text", 's'}}},
      {"conversation", {{"name", 's'}}},
      {"conversations", {}},
      {"ignore", {{"name", 's'}}},
      {"unignore", {{"name", 's'}}},
      {"report", {{"name", 's'}, {"reason", 's'}}},
      {"invite", {{"name", 's'}}},
      {"all_players", {}},
      {"friends", {}},
      {"friend_request", {{"name", 's'}}},
      {"friend_accept", {{"name", 's'}}},
      {"friend_refuse", {{"name", 's'}}},
      {"friend_cancel", {{"name", 's'}}},
      {"friend_remove", {{"name", 's'}}},
      {"set_privacy", {{"messages", 'i'}, {"invites", 'i'}, {"joins", 'i'}, {"presence", 'i'}, {"tables", 'i'}}},
      // Moderation.
      {"warn", {{"name", 's'}, {"text", 's'}}},
      {"mute", {{"name", 's'}, {"minutes", 'i'}}},
      {"kick", {{"name", 's'}}},
      {"ban", {{"name", 's'}, {"days", 'i'}}},
      {"unban", {{"name", 's'}}},
      {"reports", {}},
      // Tables.
      {"create_table", {{"game", 's'}, {"max", 'i'}, {"private", 'b'}}},
      {"join_table", {{"id", 'i'}, {"code", 's'}}},
      {"leave_table", {}},
      {"start_table", {}},
      {"add_bot", {}},
      {"remove_bot", {}},
      {"call_tester", {}},
      {"toggle_spectator", {}},
      {"set_table_private", {{"private", 'b'}}},
      {"ban_from_table", {{"name", 's'}}},
      {"table_stream", {{"url", 's'}}},
      {"table_stream_stop", {}},
      // Saved games and leaderboard.
      {"save_game", {}},
      {"saved_games", {}},
      {"delete_saved", {{"id", 'i'}}},
      {"open_saved", {{"id", 'i'}}},
      {"leaderboard", {{"game", 's'}, {"period", 's'}}},
      // The games' own messages.
      {"bj_bet", {{"amount", 'i'}}},
      {"bj_hit", {}},
      {"bj_stand", {}},
      {"bj_double", {}},
      {"bj_split", {}},
      {"bj_surrender", {}},
      {"bj_insure", {{"yes", 'b'}}},
      {"archery_draw", {}},
      {"archery_cancel", {}},
      {"archery_aim", {}},
      {"archery_shoot", {{"elapsed", 'n'}}},
      {"archery_quit", {}},
      {"poker_stop", {}},
      {"poker_pause", {}},
      {"president_stop", {}},
      {"president_pause", {}},
      {"hangman_stop", {}},
      {"hangman_pause", {}},
      {"poker_options", {{"options", 'o'}}},
      {"president_options", {{"options", 'o'}}},
      {"hangman_options", {{"options", 'o'}}},
  };
  return types;
}

// 'i' is stricter than 'n': 3 passes both, while 2.0 parses as a floating-point number and passes
// only 'n'. A letter without a case of its own is taken as an object.
bool ofKind(json const& v, char kind) {
  switch (kind) {
    case 's': return v.is_string();
    case 'i': return v.is_number_integer();
    case 'b': return v.is_boolean();
    case 'n': return v.is_number();
    case 'a': return v.is_array();
    default: return v.is_object();
  }
}

// The + 1 stands for "t", which protocolFault has already found. With the count equal and each
// distinct listed name present, no room is left for an unknown member. For "ping" the size must be
// 1 + 1 = 2; a third member gives "ping: 2 members".
std::string exactly(json const& m, Members const& members, std::string const& type) {
  if (m.size() != members.size() + 1) return type + ": " + std::to_string(m.size() - 1) + " members";
  for (auto const& [name, kind] : members) {
    auto const it = m.find(name);
    if (it == m.end()) return type + ": no \"" + name + "\"";
    if (!ofKind(*it, kind)) return type + ": \"" + name + "\" of the wrong kind";
  }
  return {};
}

// Reads "move" first, as it decides which other members are due. The caller passes only the three
// move types; whatever is not poker or president is judged by the hangman rules.
std::string gameMove(json const& m, std::string const& type) {
  auto const move = m.find("move");
  if (move == m.end() || !move->is_string()) return type + ": no \"move\"";
  std::string const name = *move;
  if (type == "poker_act") {
    if (name != "fold" && name != "check_call" && name != "bet" && name != "all_in") return type + ": move " + name;
    // "to" is required with each poker move, even "fold". This check must come before m["to"]
    // below, since indexing a const object by a missing name is undefined.
    std::string const fault = exactly(m, {{"move", 's'}, {"to", 'i'}}, type);
    if (!fault.empty()) return fault;
    // Only "bet" may carry a "to" other than 0; its amount is not limited here.
    if (name != "bet" && m["to"] != 0) return type + ": \"to\" with " + name;
    return {};
  }
  if (type == "president_act") {
    if (name == "pass") return exactly(m, {{"move", 's'}}, type);
    if (name != "play") return type + ": move " + name;
    std::string const fault = exactly(m, {{"move", 's'}, {"cards", 'a'}}, type);
    auto const cards = m.find("cards");
    if (cards == m.end() || !cards->is_array() || cards->empty()) return type + ": no cards";
    for (auto const& card : *cards) {
      // The size is tested before card[0] and card[1] are touched. The ranges of rank and suit are
      // not checked.
      if (!card.is_array() || card.size() != 2 || !card[0].is_number_integer() || !card[1].is_number_integer())
        return type + ": a card that is no [rank, suit]";
    }
    // "t", "move" and "cards" are known to be present by now, so a size of 3 rules out anything
    // else.
    return m.size() == 3 ? std::string() : type + ": other members";
  }
  // hangman_act
  if (name == "hint") return exactly(m, {{"move", 's'}}, type);
  // These three moves need a "text", which may be empty; "hint" above must come without one.
  if (name != "letter" && name != "word" && name != "choose") return type + ": move " + name;
  return exactly(m, {{"move", 's'}, {"text", 's'}}, type);
}

}  // namespace

// The round trip through dump also catches what parsing hides: {"t":"ping","id":1} comes back as
// {"id":1,"t":"ping"} and is refused, and a repeated name comes back only once.
std::string protocolFault(std::string const& text) {
  // The false turns off exceptions: malformed or empty text gives a discarded value, which is no
  // object and so fails the next test.
  json const m = json::parse(text, nullptr, false);
  if (!m.is_object()) return "not a JSON object: " + text.substr(0, 200);
  // Compact, members in byte order: exactly what the JSON library writes.
  if (m.dump() != text) return "not written compactly in member order: " + text.substr(0, 200);
  auto const t = m.find("t");
  if (t == m.end() || !t->is_string() || t->get_ref<std::string const&>().empty()) return "no type: " + text;
  std::string const type = *t;
  // These types have no row in fixedTypes, so they must branch off before the lookup.
  if (type == "poker_act" || type == "president_act" || type == "hangman_act") return gameMove(m, type);
  auto const it = fixedTypes().find(type);
  if (it == fixedTypes().end()) return "a type the protocol does not have: " + type;
  return exactly(m, it->second, type);
}

}  // namespace orv::fuzz
