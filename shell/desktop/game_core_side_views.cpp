// GameCore's side views (friends, messages, the leaderboard, voice, the
// history): their lists read from the core in one go, and their actions.

#include "game_core.h"

#include <algorithm>

namespace orv::desktop {

// ---- Side views --------------------------------------------------------------------------

void GameCore::raiseFriendsEnter() {
  // The count rises before the signal goes out, so whoever reads it in answer finds the new
  // number, and two requests in a row still differ.
  ++friendsEnterRequest_;
  emit friendsEnterRequested();
}

std::vector<std::string> GameCore::friendSections() {
  return readCore<std::vector<std::string>>([&](orv_handle* core) { return host::friendSections(core); });
}

std::vector<host::FriendLine> GameCore::friendLines(int section) {
  return readCore<std::vector<host::FriendLine>>([&](orv_handle* core) { return host::friendLines(core, section); });
}

std::vector<host::FriendAction> GameCore::friendActions(std::string const& name) {
  return readCore<std::vector<host::FriendAction>>([&](orv_handle* core) { return host::friendActions(core, name); });
}

std::vector<host::MessageContact> GameCore::contacts() {
  return readCore<std::vector<host::MessageContact>>([&](orv_handle* core) { return host::contacts(core); });
}

std::vector<host::MessageLine> GameCore::messages(std::string const& name) {
  return readCore<std::vector<host::MessageLine>>([&](orv_handle* core) { return host::messages(core, name); });
}

std::vector<host::LeaderboardGame> GameCore::leaderboardGames() {
  return readCore<std::vector<host::LeaderboardGame>>([&](orv_handle* core) { return host::leaderboardGames(core); });
}

std::vector<std::string> GameCore::leaderboardLines() {
  return readCore<std::vector<std::string>>([&](orv_handle* core) {
    // The three choices are read from the members at the moment of the call, so a list read after
    // a setter ran is the one for the new choice.
    return host::leaderboardLines(core, leaderboardMode_, leaderboardGame_, leaderboardPeriod_);
  });
}

std::vector<std::string> GameCore::voiceLines() {
  return readCore<std::vector<std::string>>([&](orv_handle* core) { return host::voiceLines(core); });
}

std::string GameCore::historyHtml() {
  return readCore<std::string>([&](orv_handle* core) { return orv_history_html(core); });
}

std::uint64_t GameCore::historyCountNow() {
  // A negative count is raised to 0 before the cast: -1 cast straight to 64 unsigned bits would
  // read as 18446744073709551615 entries.
  return readCore<std::uint64_t>(
      [&](orv_handle* core) { return static_cast<std::uint64_t>(std::max(0, orv_history_count(core))); });
}

void GameCore::friendsOpen() {
  useCore([&](orv_handle* core) { orv_friends_open(core); });
}

std::string GameCore::friendRemoveQuestion(std::string const& name) {
  return readCore<std::string>([&](orv_handle* core) { return orv_friend_remove_question(core, name.c_str()); });
}

void GameCore::friendAct(int index, std::string const& name) {
  // With no core free the action is dropped, not put off until later, and view and title stay as
  // they are.
  orv_handle* core = free();
  if (!core) return;
  int joined = 0;
  {
    InCore in(calls_);
    // The core acts on its list for that player as it is now.
    orv_friend_action_count(core, name.c_str());
    joined = orv_friend_act(core, name.c_str(), index);
  }
  // Zero leaves the player in the view they acted from, and no signal is sent.
  if (joined == 0) return;
  // At a table now: the game view, without telling the core of it.
  activeList_.reset();
  // Set here and not through selectView, which would also release held keys and report the view
  // with orv_view_entered. Already in the game view, only the title below is brought up to date.
  if (view_ != PlatformView::Game) {
    view_ = PlatformView::Game;
    emit viewChanged();
  }
  updateWindowTitle();
}

void GameCore::openConversation(std::string const& name) {
  if (messagesContact_ == name) return;
  orv_handle* core = free();
  if (!core) return;
  // Stored only once the core is known to be free: stored earlier, a dropped call would make the
  // next try with the same name return at the first check, the conversation never opened.
  messagesContact_ = name;
  {
    InCore in(calls_);
    orv_open_conversation(core, name.c_str());
  }
  // Sent after the guard's block has ended, so a view that reads the messages in answer does so
  // outside this call into the core.
  emit messagesContactChanged();
}

void GameCore::sendMessage(std::string const& to, std::string const& text) {
  useCore([&](orv_handle* core) { orv_send_message(core, to.c_str(), text.c_str()); });
}

bool GameCore::online() {
  return readCore<bool>([&](orv_handle* core) { return orv_online(core) != 0; });
}

void GameCore::setLeaderboardMode(std::string mode) {
  // Choosing the same value again sends no signal. The setters only store and announce; asking the
  // core for the lines is left to requestLeaderboard.
  if (mode == leaderboardMode_) return;
  leaderboardMode_ = std::move(mode);
  emit leaderboardChoiceChanged();
}

void GameCore::setLeaderboardGame(std::string game) {
  if (game == leaderboardGame_) return;
  leaderboardGame_ = std::move(game);
  emit leaderboardChoiceChanged();
}

void GameCore::setLeaderboardPeriod(std::string period) {
  if (period == leaderboardPeriod_) return;
  leaderboardPeriod_ = std::move(period);
  emit leaderboardChoiceChanged();
}

void GameCore::requestLeaderboard() {
  useCore([&](orv_handle* core) {
    // The same three members that leaderboardLines passes, so what is asked for and what is read
    // agree as long as no choice changes in between.
    host::requestLeaderboard(core, leaderboardMode_, leaderboardGame_, leaderboardPeriod_);
  });
}

std::string GameCore::leaderboardModeName(std::string const& mode) {
  return readCore<std::string>([&](orv_handle* core) { return orv_leaderboard_mode_name(core, mode.c_str()); }, mode);
}

std::string GameCore::leaderboardPeriodName(std::string const& period) {
  return readCore<std::string>([&](orv_handle* core) { return orv_leaderboard_period_name(core, period.c_str()); },
                               period);
}

void GameCore::voiceAct(int value, int kind, int index) {
  orv_handle* core = free();
  if (!core) return;
  {
    InCore in(calls_);
    // The kind decides what value means: for 0 and 1 it goes to the core with the index, otherwise
    // it picks the command. So value -1, kind 1, index 3 steps entry 3 by -1, while value 1, kind
    // 2 unmutes all and leaves the index unused.
    if (kind == 0)
      orv_voice_param(core, index, value);
    else if (kind == 1)
      orv_voice_step(core, index, value);
    else if (value == 0)
      orv_voice_mute(core, index);
    else if (value == 1)
      orv_voice_unmute_all(core);
    else
      orv_voice_enter(core, index);
  }
  // Raised after each call that reached the core, whichever branch ran, and before the signal, so
  // that a listener reads the new number.
  ++voiceRevision_;
  emit voiceRevisionChanged();
}

void GameCore::toggleMicrophone() {
  useCore([&](orv_handle* core) { orv_voice_toggle_mic(core); });
}

}  // namespace orv::desktop
