/*
 * Turns server replies and records into phrases of the current language. An error code passes a
 * row of special cases before the table of plain codes, so the order of the tests matters, and a
 * code that matches nothing gets a general phrase. Player names go through `heardName` or
 * `heardLine` before they enter a text.
 */
#include "lobby/online_texts.h"

#include <set>
#include <string_view>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/heard_text.h"
#include "net/records.h"

namespace orv::online {
namespace {

// The error codes that have a phrase of their own, "platform.account_<code>".
std::set<std::string, std::less<>> const& knownCodes() {
  // Built once, on the first call. A code added here also needs its phrase in the language; one
  // left out is spoken as the busy phrase unless `errorText` catches it earlier.
  static std::set<std::string, std::less<>> const codes{
      "name_invalid",  "name_taken",     "name_reserved",      "password_invalid",  "wrong_credentials",
      "wrong_recovery", "session_expired", "too_many_attempts", "chat_invalid",     "chat_too_fast",
      "no_such_player", "not_yourself",   "not_present",        "not_admin",         "cannot_moderate_admin",
      "table_not_found", "already_playing", "table_full",       "wrong_code",        "not_host",
      "need_players",  "not_your_turn",  "already_seated",     "no_bot",            "no_bots_here",
      "no_tester",     "not_seated",     "invite_too_fast",    "report_too_soon",   "private_table",
      "saved_private", "banned_table",   "stream_refused",     "already_friends",   "already_requested",
      "no_request",    "unknown_game",   "no_game",            "game_not_found",    "already_open",
      "reserved_table"};
  return codes;
}

}  // namespace

std::string errorText(Context& ctx, net::Reply const& reply, bool signedIn) {
  Lang const& lang = *ctx.lang;
  std::string const& code = reply.code;
  long long const n = reply.number;
  // For a player not yet signed in the code falls through to the table, which has a phrase for it.
  if (code == "wrong_credentials" && signedIn) return lang.get("platform.account_wrong_password");
  if (code == "not_logged_in") return lang.get("platform.account_session_expired");
  if (code == "banned") {
    // A number below 1 means a ban without end; 3 gives the phrase for days with n = 3.
    return n < 1 ? lang.get("platform.account_banned_forever")
                 : lang.format("platform.account_banned_days", {Arg("n", n)});
  }
  if (code == "chat_muted") return lang.format("platform.chat_muted", {Arg("n", n)});
  if (code == "rename_too_soon") return lang.format("platform.account_rename_too_soon", {Arg("n", n)});
  if (code == "too_many_saved") return lang.format("platform.account_too_many_saved", {Arg("n", n)});
  if (code == "too_many_friends") return lang.format("platform.account_too_many_friends", {Arg("n", n)});
  if (code == "players_missing")
    return lang.format("platform.account_players_missing", {Arg("names", heardLine(lang, reply.name))});
  // With 4 the phrase names the number. With 2 or less the code falls through to its plain phrase
  // in the table.
  if (code == "need_players" && n >= 3) return lang.format("platform.account_need_players_n", {Arg("n", n)});
  // The whole code becomes part of the key, so "refuses_x" looks up "platform.account_refuses_x"
  // without passing the table.
  if (code.starts_with("refuses_"))
    return lang.format("platform.account_" + code, {Arg("name", heardName(lang, reply.name))});
  // Has to stand before the table, which holds the same code for a reply that names nobody.
  if (code == "reserved_table" && !reply.name.empty()) {
    return lang.format("platform.account_reserved_table_names", {Arg("names", heardLine(lang, reply.name))});
  }
  if (knownCodes().contains(code)) return lang.get("platform.account_" + code);
  return lang.get("platform.account_busy");
}

std::string placeText(Context& ctx, net::GameEvent const& event) {
  return ctx.lang->format("platform.leaderboard_place",
                          {Arg("score", event.total), Arg("best", event.best), Arg("week", event.week),
                           Arg("all", event.all)});
}

// An id the language does not know is said as it came, bounded.
std::string gameName(Lang const& lang, std::string const& id) { return heardName(lang, lang.get(id + ".name")); }

std::string joinNames(Lang const& lang, std::vector<std::string> const& names) {
  std::string out;
  // The separator depends on the text so far: "A" and "B" give "A, B", and an empty list gives an
  // empty string.
  for (auto const& name : names) out += (out.empty() ? "" : ", ") + heardName(lang, name);
  return out;
}

}  // namespace orv::online
