// The dispatcher, and the messages that drive the connection and answer
// requests: welcome, update_required, ping, error, kicked, and the replies.

#include <array>
#include <string_view>

#include "base/log.h"
#include "net/fold_name.h"
#include "net/kept_bytes.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {

using nlohmann::json;

// Each family returns true once it has taken the message, which ends the search. handleReply comes
// last and its result is dropped, so a type it does not know either passes without a log line
// here.
void OnlineClient::receiveUnguarded(json const& message) {
  auto const* t = member(message, "t");
  if (!t || !t->is_string()) {
    log::write("online: unreadable message from the server");
    return;
  }
  std::string const type = t->get<std::string>();
  // Must run before the families: a table or game message such as one starting "poker_" is refused
  // here while the player sits at no table, so no handler below sees it.
  if (offTable(type)) return;
  // The order of recognition: the first family that knows the type handles it.
  if (handleSession(type, message)) return;
  if (handleCasino(type, message)) return;
  if (type == "told") return handleTold(message);
  if (handleTable(type, message)) return;
  if (handleFriends(type, message)) return;
  if (handleGame(type, message)) return;
  if (handleConversation(type, message)) return;
  if (handleNotice(type, message)) return;
  handleReply(type, message);
}

bool OnlineClient::handleSession(std::string const& type, json const& m) {
  if (type == "welcome") {
    // Only Connecting may turn into Connected, so a late welcome cannot revive a connection that
    // has already ended. It still counts as handled.
    if (status != Status::Connecting) return true;  // a second welcome changes nothing
    log::write("online: connected, server " + logSafe(readText(m, "server", "?")));
    status = Status::Connected;
    nextPingAt = clock + 20.0;
    return true;
  }
  if (type == "update_required") {
    end(Status::UpdateRequired, "server wants " + readText(m, "minimum", "a newer protocol"));
    return true;
  }
  if (type == "ping") {
    transport.send(json::object({{"t", "pong"}, {"id", readI64(m, "id", 0)}}).dump());
    return true;
  }
  if (type == "error") {
    log::write("online: server error " + logSafe(readText(m, "code", "?")));
    // The request it answers will get no reply: let the screens ask again.
    replyAwaited = false;
    return true;
  }
  if (type == "kicked") {
    // Both members are read before either field is assigned, so a reading that throws leaves the
    // previous kick details whole.
    std::string reason = readLine(m, "reason");
    kickDays = readI64(m, "days", 0, kCount);
    kickReason = std::move(reason);
    // Any other reason leaves the session in place here.
    if (kickReason == "banned") forgetSession();
    end(Status::Kicked, kickReason);
    return true;
  }
  return false;
}

bool OnlineClient::handleReply(std::string const& type, json const& m) {
  static constexpr std::array<std::string_view, 13> kinds = {
      "registered", "logged_in",     "logged_out", "password_changed", "account_deleted",
      "account_error", "ignored",    "unignored",  "reported",         "moderated",
      "reports",    "saved_games",   "saved_deleted"};
  bool known = false;
  for (auto k : kinds) known = known || type == k;
  if (!known) return false;

  Reply reply;
  reply.kind = type;
  reply.code = readText(m, "code");
  reply.recovery = readText(m, "recovery");
  reply.name = readName(m, "name");
  reply.what = readText(m, "what");
  // The first member present wins, in the order days, minutes, n, then 0: {"days": 2, "minutes":
  // 30} gives 2, {"minutes": 30} gives 30. The inner calls are arguments, so all three are read
  // each time.
  reply.number = readI64(m, "days", readI64(m, "minutes", readI64(m, "n", 0, kCount), kCount), kCount);
  if (auto const* names = member(m, "names"); names && names->is_array()) {
    // Joined behind any single name: name "a" with names ["b", "c"] becomes "a, b, c".
    for (std::string const& name : readNames(m, "names")) {
      if (!reply.name.empty()) reply.name += ", ";
      reply.name += name;
    }
  }
  // The lists are read whole before anything changes.
  std::vector<ReportInfo> newReports;
  std::vector<SavedGameInfo> newSaved;
  if (type == "reports") {
    walkList(m, "items", [&](json const& e) {
      json const& item = asObject(e);
      ReportInfo r;
      r.from = readName(item, "from");
      r.name = readName(item, "name");
      r.reason = readLine(item, "reason");
      r.daysAgo = readI64(item, "days_ago", 0, kCount);
      newReports.push_back(std::move(r));
    });
  } else if (type == "saved_games") {
    walkList(m, "items", [&](json const& e) {
      json const& item = asObject(e);
      SavedGameInfo s;
      s.id = readI64(item, "id", 0, kCount);
      s.game = readName(item, "game");
      s.round = readI32(item, "round", 1, kCount);
      s.players = readNames(item, "players");
      s.daysAgo = readI64(item, "days_ago", 0, kCount);
      newSaved.push_back(std::move(s));
    });
  }
  bool const signIn = type == "registered" || type == "logged_in";
  if (signIn || type == "account_error") {
    // One request, one answer: a second answer to a resume would undo the
    // first.
    if (!sessionAwaited && resumeAnswered && (signIn || reply.code == "session_expired")) {
      // The first sign-in answering a resume set resumeAnswered and cleared sessionAwaited, so a
      // second one lands here. The flag is used up, so just one answer is set aside, and
      // replyAwaited stays untouched for a request still under way.
      resumeAnswered = false;
      log::write("online: a second answer to the resume left aside (" + type + ")");
      return true;
    }
    // Computed before the two flags below are cleared, as it depends on both. A refused resume
    // leaves it false.
    resumeAnswered = sessionAwaited && resuming && signIn;
    sessionAwaited = false;
    resuming = false;
    // From here on an overflowing queue ends the connection at once instead of reading on for a
    // session answer.
    transport.awaitSession(false);
  }
  replyAwaited = false;

  if (type == "ignored") {
    // Bounded like every list the server can grow.
    if (ignored.size() < kMaxListItems) ignored.insert(foldName(reply.name));
  } else if (type == "unignored") {
    // Folded as on insertion, or the entry would not be found.
    ignored.erase(foldName(reply.name));
  } else if (type == "reports") {
    keepWithin(newReports, "items");
    reports = std::move(newReports);
  } else if (type == "saved_games") {
    keepWithin(newSaved, "items");
    savedGames = std::move(newSaved);
  } else if (signIn) {
    // Read every member before changing anything, so a bad one leaves the
    // client as it was.
    std::string const name = readName(m, "name");
    // Without a separate login the shown name serves as one.
    std::string const login = readName(m, "login", name);
    std::string const newToken = readText(m, "token");
    bool const isAdmin = readFlag(m, "admin", false);
    std::vector<std::string> const ignoredNames = readNames(m, "ignored");
    loggedIn = true;
    // The casino's list of tables follows this answer.
    tablesLoaded = false;
    ownName = name;
    loginName = login;
    token = newToken;
    admin = isAdmin;
    ignored.clear();
    for (auto const& n : ignoredNames) ignored.insert(foldName(n));
    log::write("online: " + type + " as " + logSafe(ownName));
    if (remember) {
      saveSession();
    } else {
      // Otherwise a session stored earlier would outlast a sign-in that is not to be remembered.
      eraseStored();
    }
  } else if (type == "password_changed") {
    // The new token replaces the one held, and the stored copy must follow it, or a later resume
    // would offer the old one.
    token = readText(m, "token");
    if (remember) saveSession();
  } else if (type == "logged_out" || type == "account_deleted") {
    loggedIn = false;
    admin = false;
    forgetSession();
  }
  // Sign-ins and password changes have just set a fresh token, which this must not discard; the
  // two logout kinds have already forgotten theirs.
  if (!signIn && type != "password_changed" && type != "logged_out" && type != "account_deleted" &&
      reply.code == "session_expired") {
    forgetSession();
  }
  if (type == "account_error") log::write("online: account error " + logSafe(reply.code));

  if (signIn) {
    // A sign-in's reply waits in this single slot instead of being pushed. The move empties reply,
    // so the checks of its code come earlier.
    heldReply = std::move(reply);
    replyHeld = true;
  } else {
    pushReply(std::move(reply));
  }
  return true;
}

}  // namespace orv::net
