#pragma once
// The terminal's side views beside the game: the leaderboard, the messages
// and the friends, each shown as a list of lines that the arrows read, as
// the desktop's views show them. Alt and a digit switch views (Alt stands
// for the desktop's Command): 1 the game, 2 messages, 4 friends, 0 the
// leaderboard (Alt+3 shows the voice view, which has a file of its own;
// the history view is not in the terminal). In a
// side view Up, Down, Home and End move, Left and Right change a choice
// (mode, game and period of the leaderboard, the friends' section), Enter
// acts on the line and Escape goes back a level, then to the game. Every
// line and answer is said through the core, so it is printed and spoken
// like the game's own texts. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "api/orv.h"
#include "key_reader.h"

namespace orv::shell {

class SideViews {
 public:
  struct Io {
    // A line typed by the player after the prompt; nullopt when cancelled.
    std::function<std::optional<std::string>(std::string const& prompt)> askLine;
    // The player's yes (true) or no to a question.
    std::function<bool(std::string const& question)> confirm;
  };

  SideViews(orv_handle* core, Io io);

  // The view number that Alt and a digit choose, -1 for any other key.
  static int shortcut(KeyEvent const& key);

  // Shows the view with this number; a view the core refuses is not shown
  // and the refusal is said. The game view is 1.
  void select(int number);
  // The view shown: 1 for the game.
  int view() const { return view_; }
  // One of the menu actions (1 to 9) in a side view.
  void act(int action);
  // After each frame: the shown list follows the core's data.
  void refresh();

  // What the shown list holds, and its selected line.
  std::vector<std::string> lines() const;
  int selected() const { return selected_; }

 private:
  struct Row {
    std::string text;
    int choice = -1;     // a choice row: which of the view's choices
    std::string name;    // the player or contact the line is about
    int action = -1;     // an action row: the action's kind
    bool secret = false;  // a line of a private conversation: never logged
  };
  enum class Level { List, Conversation, Actions };

  void build();
  void buildLeaderboard();
  void buildMessages();
  void buildFriends();
  void say(std::string const& text, bool secret = false);
  void sayRow();
  void move(int to);
  void change(int step);
  void enter();
  void back();
  void requestBoard();
  // Where an action of that kind stands in the core's list for the person
  // now; -1 when it no longer applies.
  int actionIndex(int kind);
  std::string phrase(char const* key) const;
  std::string choiceLine(char const* labelKey, std::string value) const;

  orv_handle* core_;
  Io io_;
  int view_ = 1;
  Level level_ = Level::List;
  std::vector<Row> rows_;
  int selected_ = 0;
  std::uint64_t revision_ = 0;

  // The leaderboard's choices.
  int mode_ = -1;  // 0 online, 1 offline; chosen when first shown
  int game_ = 0;
  int period_ = 0;  // 0 week, 1 all time
  // The friends' section, and the player whose actions are listed.
  int section_ = 0;
  std::string person_;
  // The contact whose conversation is open.
  std::string contact_;
};

}  // namespace orv::shell
