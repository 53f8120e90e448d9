/*
 * Keeps one list of rows for whichever side view is shown and turns menu actions into moves,
 * changed choices or requests to the core. The view, the level within it and the selection decide
 * what a key does; build() makes the rows afresh from the core's data after each of them changes
 * what is listed. Call refresh() regularly so that data arriving later reaches the list, since
 * select() and change() show what the core holds at that moment. While the game is shown the rows
 * are empty and actions are ignored.
 */
#include "side_views.h"

#include <algorithm>
#include <utility>

#include "side_lists.h"

namespace orv::shell {

namespace {

// mode_ and period_ are positions in these tables, not the core's own values; change() keeps both
// at 0 or 1.
constexpr auto const& kModes = host::kLeaderboardModes;
constexpr auto const& kPeriods = host::kLeaderboardPeriods;

// The core's view functions take a position in its own list, which need not equal the digit the
// player pressed, so the number is searched for.
int coreIndexOf(int number) {
  for (int i = 0, n = orv_view_count(); i < n; ++i)
    if (orv_view_number(i) == number) return i;
  return -1;
}

}  // namespace

SideViews::SideViews(orv_handle* core, Io io) : core_(core), io_(std::move(io)) {}

// Alt must be the only modifier, so Alt+Shift+2 is no shortcut. The base key is preferred where
// the terminal reports one. 3 and 5 are returned as well, though select() answers them only with a
// phrase.
int SideViews::shortcut(KeyEvent const& key) {
  if (key.key != Key::Char || key.kind == KeyKind::Release || key.mods != mod::Alt) return -1;
  char32_t const c = key.base != 0 ? key.base : key.code;
  if (c == '0') return 0;
  if (c >= '1' && c <= '5') return static_cast<int>(c - '0');
  return -1;
}

std::string SideViews::phrase(char const* key) const { return orv_phrase(core_, key); }

void SideViews::say(std::string const& text, bool secret) {
  orv_say_with(core_, text.c_str(), secret ? ORV_SAY_PRIVATE : 0);
}

void SideViews::sayRow() {
  if (selected_ >= 0 && static_cast<std::size_t>(selected_) < rows_.size())
    say(rows_[selected_].text, rows_[selected_].secret);
}

std::vector<std::string> SideViews::lines() const {
  std::vector<std::string> out;
  for (Row const& r : rows_) out.push_back(r.text);
  return out;
}

// Nothing of the present view is touched until the core has accepted the new one, so after a
// refusal the player is still where they were, with the same row selected.
void SideViews::select(int number) {
  if (number == 1) {
    view_ = 1;
    rows_.clear();
    orv_view_entered(core_, 1);
    return;
  }
  if (number != 0 && number != 2 && number != 4) {
    say(phrase("platform.online_unavailable"));
    return;
  }
  int const index = coreIndexOf(number);
  std::string const refusal = orv_view_refusal(core_, index);
  if (!refusal.empty()) {
    say(refusal);
    return;
  }
  view_ = number;
  level_ = Level::List;
  selected_ = 0;
  if (number == 0) {
    // Only the first visit picks a mode from the connection; later visits keep the player's
    // choice.
    if (mode_ < 0) mode_ = orv_online(core_) ? 0 : 1;
    requestBoard();
  }
  if (number == 4) orv_friends_open(core_);
  build();
  orv_view_entered(core_, number);
  // Said over the view's name, which the core has only queued.
  std::string const name = orv_view_name(core_, index);
  say(rows_.empty() ? name : name + ", " + rows_[selected_].text);
}

void SideViews::refresh() {
  if (view_ == 1) return;
  std::uint64_t const now = orv_messages_revision(core_);
  // build() records the revision too, so a list just rebuilt by a key is not built again on the
  // next frame.
  if (now == revision_) return;
  revision_ = now;
  build();
}

void SideViews::build() {
  revision_ = orv_messages_revision(core_);
  rows_.clear();
  switch (view_) {
    case 0: buildLeaderboard(); break;
    case 2: buildMessages(); break;
    case 4: buildFriends(); break;
    default: break;
  }
  // The selection is kept by position, not by content: with row 4 selected and only three rows
  // left it becomes 2, and with none it is 0.
  selected_ = rows_.empty() ? 0 : std::clamp(selected_, 0, static_cast<int>(rows_.size()) - 1);
}

// A choice as one line: its label, then its value. Both texts live in the
// core's single-text buffer, so each is copied before the next is asked for.
std::string SideViews::choiceLine(char const* labelKey, std::string value) const {
  return phrase(labelKey) + ": " + value;
}

// The numbers 0, 1 and 2 tie these rows to the cases in change(). They come before the results, so
// a choice keeps its position when the results below it change.
void SideViews::buildLeaderboard() {
  std::string const game = orv_leaderboard_game_id(game_);
  rows_.push_back({choiceLine("platform.leaderboard_mode", orv_leaderboard_mode_name(core_, kModes[mode_])), 0});
  rows_.push_back({choiceLine("platform.leaderboard_game", orv_leaderboard_game_name(core_, game_)), 1});
  rows_.push_back({choiceLine("platform.leaderboard_period", orv_leaderboard_period_name(core_, kPeriods[period_])), 2});
  for (std::string& line : host::leaderboardLines(core_, kModes[mode_], game, kPeriods[period_]))
    rows_.push_back({std::move(line)});
}

void SideViews::buildMessages() {
  if (level_ == Level::Conversation) {
    // A conversation with one player is private; the chats are not.
    bool const secret = !contact_.empty() && contact_ != "#table";
    for (host::MessageLine& line : host::messages(core_, contact_)) {
      Row row{std::move(line.text)};
      row.secret = secret && line.level != 0;
      rows_.push_back(std::move(row));
    }
    // This row must stay last, because enter() selects the last row on opening a conversation.
    rows_.push_back({phrase("platform.messages_write")});
    return;
  }
  for (host::MessageContact& c : host::contacts(core_)) rows_.push_back({std::move(c.label), -1, std::move(c.name)});
}

void SideViews::buildFriends() {
  if (level_ == Level::Actions) {
    for (host::FriendAction& a : host::friendActions(core_, person_))
      rows_.push_back({std::move(a.label), -1, person_, a.kind});
    return;
  }
  rows_.push_back({choiceLine("platform.friends_section", orv_friends_section_name(core_, section_)), 0});
  for (host::FriendLine& line : host::friendLines(core_, section_))
    rows_.push_back({std::move(line.text), -1, std::move(line.name)});
}

void SideViews::act(int action) {
  if (view_ == 1) return;
  int const last = static_cast<int>(rows_.size()) - 1;
  switch (action) {
    case ORV_ACTION_UP: return move(selected_ - 1);
    case ORV_ACTION_DOWN: return move(selected_ + 1);
    case ORV_ACTION_FIRST: return move(0);
    case ORV_ACTION_LAST: return move(last);
    case ORV_ACTION_LEFT: return change(-1);
    case ORV_ACTION_RIGHT: return change(1);
    case ORV_ACTION_ACTIVATE: return enter();
    case ORV_ACTION_BACK: return back();
    default: return;
  }
}

// A step past an end plays the edge sound and reads the same row again: with five rows, Down on
// row 4 asks for 5 and is clamped to 4. Home on the first row asks for 0, which is in range, so it
// makes no edge sound.
void SideViews::move(int to) {
  if (rows_.empty()) return;
  int const last = static_cast<int>(rows_.size()) - 1;
  if (to < 0 || to > last) {
    orv_edge_sound(core_);
    to = std::clamp(to, 0, last);
  }
  selected_ = to;
  sayRow();
}

// Choices do not wrap round. Rows without a choice, such as messages and players, ignore Left and
// Right.
void SideViews::change(int step) {
  if (rows_.empty() || rows_[selected_].choice < 0) return;
  int const choice = rows_[selected_].choice;
  int* value = nullptr;
  int count = 0;
  if (view_ == 0) {
    value = choice == 0 ? &mode_ : choice == 1 ? &game_ : &period_;
    count = choice == 0 ? 2 : choice == 1 ? orv_leaderboard_game_count() : 2;
  } else if (view_ == 4) {
    value = &section_;
    count = orv_friends_section_count();
  }
  if (!value) return;
  int const next = *value + step;
  if (next < 0 || next >= count) {
    orv_edge_sound(core_);
    sayRow();
    return;
  }
  *value = next;
  // The request goes out for the new choice before the rows are rebuilt.
  if (view_ == 0) requestBoard();
  build();
  sayRow();
}

void SideViews::requestBoard() {
  host::requestLeaderboard(core_, kModes[static_cast<std::size_t>(mode_)], orv_leaderboard_game_id(game_),
                           kPeriods[static_cast<std::size_t>(period_)]);
}

void SideViews::enter() {
  if (rows_.empty()) return;
  // A copy, since build() clears rows_ while the row's name and text are still needed.
  Row const row = rows_[selected_];
  switch (view_) {
    case 0:
      if (mode_ == 0 && !orv_online(core_)) say(phrase("platform.leaderboard_not_connected"));
      return;
    case 2:
      if (level_ == Level::List) {
        contact_ = row.name;
        orv_open_conversation(core_, contact_.c_str());
        level_ = Level::Conversation;
        selected_ = 0;
        build();
        // The newest line and the way to write are nearest the end.
        selected_ = static_cast<int>(rows_.size()) - 1;
        say(phrase("platform.messages_conversation") + ", " + row.text);
        return;
      }
      // Enter on any row of a conversation asks for a message, not only on the last one. An empty
      // line sends nothing and says nothing.
      if (auto text = io_.askLine ? io_.askLine(phrase("platform.messages_write")) : std::nullopt; !text) {
        sayRow();  // cancelled: where the player is again
      } else if (!text->empty()) {
        orv_send_message(core_, contact_.c_str(), text->c_str());
      }
      return;
    case 4:
      if (level_ == Level::List) {
        if (row.name.empty()) return;
        person_ = row.name;
        level_ = Level::Actions;
        selected_ = 0;
        build();
        sayRow();
        return;
      }
      if (row.action < 0) return;
      if (row.action == 5) {
        std::string const question = orv_friend_remove_question(core_, person_.c_str());
        if (!io_.confirm || !io_.confirm(question)) {
          sayRow();
          return;
        }
      }
      // The position is looked up only now, after any question, because the core's list of actions
      // may have changed since the row was built. If the action no longer applies, nothing is done
      // and the list of players returns.
      if (int const index = actionIndex(row.action); index >= 0 && orv_friend_act(core_, person_.c_str(), index) != 0) {
        // Joined a table: the core said the game view's name itself.
        view_ = 1;
        rows_.clear();
        return;
      }
      back();
      return;
    default:
      return;
  }
}

int SideViews::actionIndex(int kind) { return host::friendActionIndex(core_, person_, kind); }

// Leaving a conversation or a player's actions selects the first row of the list, not the one it
// was opened from.
void SideViews::back() {
  if (level_ != Level::List) {
    level_ = Level::List;
    selected_ = 0;
    build();
    sayRow();
    return;
  }
  select(1);
}

}  // namespace orv::shell
