// Every request to the game server, each under its send rule: "connected"
// and "signed in" test first and build nothing when they fail; "reply"
// serialises first (so text that is not UTF-8 fails in every state), then
// sends only while connected and marks the answer as awaited.

#include <utility>

#include "net/fold_name.h"
#include "net/message_reader.h"
#include "net/online_client.h"

namespace orv::net {

using nlohmann::json;

// Sends without looking at the connection, so each caller tests connected() or signedIn() before
// it gets here. Nothing is marked as awaited, which is what sets this path apart from
// sendReplyRequest.
void OnlineClient::sendMessage(json const& message) {
  // Compact, members in byte order, raw UTF-8; invalid UTF-8 throws.
  transport.send(message.dump());
}

// Takes a message already built by the caller and drops it silently while offline; the caller gets
// no result to tell the two cases apart.
void OnlineClient::sendReplyRequest(json const& message) {
  std::string const text = message.dump();
  if (!connected()) return;
  // Set only past the connection test, so a dropped request leaves no answer awaited, and set
  // before the text goes to the transport.
  replyAwaited = true;
  transport.send(text);
}

// ---- Account ----------------------------------------------------------

void OnlineClient::registerAccount(std::string const& name, std::string const& password, bool keep) {
  // The choice is stored before the connection is tested, so it changes even when the request is
  // then dropped.
  remember = keep;
  // Must come before the request: the session flags are reset and the transport told while nothing
  // has been sent yet. The same order holds in login, recover and resume.
  awaitSession();
  sendReplyRequest(json::object({{"t", "register"}, {"name", name}, {"password", password}}));
}

void OnlineClient::login(std::string const& name, std::string const& password, bool keep) {
  remember = keep;
  awaitSession();
  sendReplyRequest(json::object({{"t", "login"}, {"name", name}, {"password", password}}));
}

void OnlineClient::recover(std::string const& name, std::string const& recovery, std::string const& password,
                           bool keep) {
  remember = keep;
  awaitSession();
  sendReplyRequest(
      json::object({{"t", "recover"}, {"name", name}, {"recovery", recovery}, {"password", password}}));
}

// Asks for a session with the stored token instead of a password. Unlike the other three ways in,
// it leaves `remember` as it was.
void OnlineClient::resume() {
  awaitSession();
  // Has to follow awaitSession, which clears this flag while connected; set earlier, it would be
  // lost and the attempt would look like a plain login.
  resuming = true;
  sendReplyRequest(json::object({{"t", "resume"}, {"token", token}}));
}

// Common first step of register, login, recover and resume: clears what an earlier attempt left
// and marks a session as awaited, here and in the transport. Offline it changes nothing, matching
// sendReplyRequest, which then sends nothing.
void OnlineClient::awaitSession() {
  if (!connected()) return;
  sessionAwaited = true;
  resuming = false;
  resumeAnswered = false;
  transport.awaitSession(true);
}

// json::object is spelled out because nested braces around a single pair of strings can otherwise
// be taken for an array.
void OnlineClient::logout() { sendReplyRequest(json::object({{"t", "logout"}})); }

void OnlineClient::changePassword(std::string const& oldPassword, std::string const& newPassword) {
  sendReplyRequest(json::object({{"t", "change_password"}, {"old", oldPassword}, {"new", newPassword}}));
}

void OnlineClient::deleteAccount(std::string const& password) {
  sendReplyRequest(json::object({{"t", "delete_account"}, {"password", password}}));
}

void OnlineClient::rename(std::string const& name) {
  if (connected()) sendMessage(json::object({{"t", "rename"}, {"name", name}}));
}

// ---- Players, chat and friends -----------------------------------------

void OnlineClient::say(std::string const& text) {
  if (connected()) sendMessage(json::object({{"t", "say"}, {"text", text}}));
}

void OnlineClient::tableSay(std::string const& text) {
  if (connected()) sendMessage(json::object({{"t", "table_say"}, {"text", text}}));
}

void OnlineClient::ignore(std::string const& name, bool on) {
  // One method serves both directions: true sends "ignore", false "unignore", with the same
  // members.
  sendReplyRequest(json::object({{"t", on ? "ignore" : "unignore"}, {"name", name}}));
}

void OnlineClient::report(std::string const& name, std::string const& reason) {
  sendReplyRequest(json::object({{"t", "report"}, {"name", name}, {"reason", reason}}));
}

void OnlineClient::invite(std::string const& name) {
  if (connected()) sendMessage(json::object({{"t", "invite"}, {"name", name}}));
}

void OnlineClient::requestAllPlayers() {
  if (connected()) sendMessage(json::object({{"t", "all_players"}}));
}

// While not signed in this returns before touching anything, so a wanted refresh stays wanted and
// the time of the last request stays true.
void OnlineClient::requestFriends() {
  if (!signedIn()) return;
  friendsRefreshWanted = false;
  friendsRequestedAt = clock;
  sendMessage(json::object({{"t", "friends"}}));
}

// `type` goes out unchanged as the message's "t", so the caller must pass a message type the
// server knows; nothing is checked here.
void OnlineClient::friendAction(std::string const& type, std::string const& name) {
  if (connected()) sendMessage(json::object({{"t", type}, {"name", name}}));
}

void OnlineClient::setPrivacy(Privacy const& p) {
  if (!signedIn()) return;
  // Keeps a copy of the levels just asked for, apart from any answer. They are sent as given, with
  // no range check.
  privacySent = p;
  sendMessage(json::object({{"t", "set_privacy"},
                            {"messages", p.messages},
                            {"invites", p.invites},
                            {"joins", p.joins},
                            {"presence", p.presence},
                            {"tables", p.tables}}));
}

// ---- Moderation ---------------------------------------------------------

void OnlineClient::warn(std::string const& name, std::string const& text) {
  sendReplyRequest(json::object({{"t", "warn"}, {"name", name}, {"text", text}}));
}

void OnlineClient::mute(std::string const& name, long long minutes) {
  // The cast hands the JSON library its own 64-bit integer type, which on some platforms is a
  // different type from long long; the value stays the same.
  sendReplyRequest(json::object({{"t", "mute"}, {"name", name}, {"minutes", static_cast<std::int64_t>(minutes)}}));
}

void OnlineClient::kick(std::string const& name) {
  sendReplyRequest(json::object({{"t", "kick"}, {"name", name}}));
}

void OnlineClient::ban(std::string const& name, long long days) {
  sendReplyRequest(json::object({{"t", "ban"}, {"name", name}, {"days", static_cast<std::int64_t>(days)}}));
}

void OnlineClient::unban(std::string const& name) {
  sendReplyRequest(json::object({{"t", "unban"}, {"name", name}}));
}

void OnlineClient::requestReports() { sendReplyRequest(json::object({{"t", "reports"}})); }

// ---- Tables ---------------------------------------------------------------

void OnlineClient::createTable(std::string const& game, int max, bool isPrivate) {
  sendReplyRequest(json::object({{"t", "create_table"}, {"game", game}, {"max", max}, {"private", isPrivate}}));
}

void OnlineClient::joinTable(int id, std::string const& code) {
  sendReplyRequest(json::object({{"t", "join_table"}, {"id", id}, {"code", code}}));
}

// True means the join request was passed on, not that the server let the player in. The answer
// arrives later, as for any joinTable.
bool OnlineClient::joinInvitation() {
  if (!invitation.pending || !connected()) return false;
  // Cleared only once connected, so an invitation tried offline can be tried again, while a second
  // call after a sent one returns false.
  invitation.pending = false;
  // An invited player joins with an empty code.
  joinTable(invitation.table, "");
  return true;
}

void OnlineClient::leaveTable() { sendReplyRequest(json::object({{"t", "leave_table"}})); }

void OnlineClient::startTable() {
  if (connected()) sendMessage(json::object({{"t", "start_table"}}));
}

void OnlineClient::addBot() {
  if (!connected()) return;
  // Counted only when the message really goes out. The bot, spectator and privacy requests share
  // this counter; the other table requests leave it alone.
  ++requestsSent;
  sendMessage(json::object({{"t", "add_bot"}}));
}

void OnlineClient::removeBot() {
  if (!connected()) return;
  ++requestsSent;
  sendMessage(json::object({{"t", "remove_bot"}}));
}

void OnlineClient::callTester() {
  if (connected()) sendMessage(json::object({{"t", "call_tester"}}));
}

void OnlineClient::toggleSpectator() {
  if (!signedIn()) return;
  ++requestsSent;
  sendMessage(json::object({{"t", "toggle_spectator"}}));
}

void OnlineClient::setTablePrivate(bool isPrivate) {
  if (!signedIn()) return;
  ++requestsSent;
  sendMessage(json::object({{"t", "set_table_private"}, {"private", isPrivate}}));
}

void OnlineClient::banFromTable(std::string const& name) {
  if (signedIn()) sendMessage(json::object({{"t", "ban_from_table"}, {"name", name}}));
}

void OnlineClient::shareStream(std::string const& url) {
  if (signedIn()) sendMessage(json::object({{"t", "table_stream"}, {"url", url}}));
}

void OnlineClient::stopTableStream() {
  if (signedIn()) sendMessage(json::object({{"t", "table_stream_stop"}}));
}

// ---- Saved games and leaderboard ----------------------------------------

void OnlineClient::saveGame() {
  if (connected()) sendMessage(json::object({{"t", "save_game"}}));
}

void OnlineClient::requestSavedGames() { sendReplyRequest(json::object({{"t", "saved_games"}})); }

void OnlineClient::deleteSavedGame(long long id) {
  sendReplyRequest(json::object({{"t", "delete_saved"}, {"id", static_cast<std::int64_t>(id)}}));
}

void OnlineClient::openSavedGame(long long id) {
  sendReplyRequest(json::object({{"t", "open_saved"}, {"id", static_cast<std::int64_t>(id)}}));
}

void OnlineClient::requestLeaderboard(std::string const& game, std::string const& period) {
  if (!connected()) return;
  // A different game or period empties the board at once, `loaded` included, so old rows never
  // stand under the new heading; the revision rises with it. Asking again for the same pair keeps
  // the present rows and just sends the request.
  if (game != leaderboard.game || period != leaderboard.period) {
    leaderboard = Leaderboard{};
    leaderboard.game = game;
    leaderboard.period = period;
    revision += 1;
  }
  sendMessage(json::object({{"t", "leaderboard"}, {"game", game}, {"period", period}}));
}

// ---- Games -----------------------------------------------------------------

void OnlineClient::sendGame(json const& message) {
  if (!connected()) return;
  ++movesSent;
  sendMessage(message);
}

// `type` is the message type itself, and decides which argument is used: "bj_bet" with 50 sends
// {"amount":50,"t":"bj_bet"}, "bj_insure" sends only `yes`, and any other type ignores both.
void OnlineClient::blackjack(std::string const& type, long long amount, bool yes) {
  if (!connected()) return;
  json message = json::object({{"t", type}});
  if (type == "bj_bet") message["amount"] = static_cast<std::int64_t>(amount);
  if (type == "bj_insure") message["yes"] = yes;
  ++movesSent;
  sendMessage(message);
}

void OnlineClient::archeryDraw(bool cancel) {
  if (!connected()) return;
  // Cancelling a draw counts as a move just as drawing does, whereas aiming and quitting are sent
  // uncounted.
  ++movesSent;
  sendMessage(json::object({{"t", cancel ? "archery_cancel" : "archery_draw"}}));
}

void OnlineClient::archeryAim() {
  if (connected()) sendMessage(json::object({{"t", "archery_aim"}}));
}

// `elapsed` is sent as given; the JSON library writes a NaN or an infinity as null.
void OnlineClient::archeryShoot(double elapsed) {
  if (!connected()) return;
  ++movesSent;
  sendMessage(json::object({{"t", "archery_shoot"}, {"elapsed", elapsed}}));
}

void OnlineClient::archeryQuit() {
  if (connected()) sendMessage(json::object({{"t", "archery_quit"}}));
}

// ---- Conversations ----------------------------------------------------------

void OnlineClient::tell(std::string const& name, std::string const& text) {
  if (connected()) sendMessage(json::object({{"t", "tell"}, {"name", name}, {"text", text}}));
}

void OnlineClient::openConversation(std::string const& name) {
  // Set before the test below, so the view changes partner even offline or for a chat that needs
  // no request. The folded form is kept for comparing, while the message carries the name as
  // given.
  openPartner = foldName(keptText(name, kNameLength));
  // The casino chat ("") and the table's ("#table") are not conversations with a player, so
  // nothing is requested for them.
  if (name.empty() || name == "#table" || !connected()) return;
  sendMessage(json::object({{"t", "conversation"}, {"name", name}}));
}

}  // namespace orv::net
