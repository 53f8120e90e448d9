#pragma once
// What the program said to the player, as an outline: a heading for each
// game, under it a heading for each part of the game (a hand, a round), and
// the messages; speech outside any game gathers under an outside heading.
// The player reads it back as an HTML page in the host's web view or saves
// the page through the host.

#include <cstdint>
#include <deque>
#include <string>

#include "base/lang.h"

namespace orv {

class History {
 public:
  struct Entry {
    int level;         // 1 game heading, 2 part heading, 3 message
    std::string text;  // empty at level 1: the heading of speech outside any game
    std::string time;  // local time of recording, "%H:%M:%S"
  };

  // Older entries are dropped beyond this many.
  static constexpr std::size_t maxEntries = 5000;

  // Appends an entry stamped with the local time.
  void push(int level, std::string const& text);
  // Starts the group of a new game.
  void game(std::string const& title);
  // A part heading; dropped outside a game.
  void part(std::string const& title);
  // A spoken text; the first one outside a game opens an outside heading.
  void message(std::string const& text);
  // The player left the game: later messages go under an outside heading.
  void leave();

  // The whole page; script, when not empty, is added in a script element.
  std::string html(Lang const& lang, std::string const& script) const;

  static std::string gameTitle(Lang const& lang, std::string const& name);
  // The visible text of an entry: its text (or the outside phrase), a space
  // and its time.
  static std::string shown(Lang const& lang, Entry const& e);
  // The entry as an h1, h2 or h3 element.
  static std::string element(Lang const& lang, Entry const& e);

  std::deque<Entry> entries;  // oldest first
  std::int64_t count = 0;     // entries ever recorded; keeps growing past the cap
  bool inGame = false;
  bool outsideOpen = false;  // an outside heading was written since the last game
};

}  // namespace orv
