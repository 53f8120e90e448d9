// The rule for a page's name, walked along the paths a player takes: each
// page named once, by the window's title a reader reads or by the program.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "page_title.h"

namespace orv::test {

namespace {

// One thing that happens on a path.
struct TitleStep {
  enum Kind { Page, Leaving, Active, Inactive, Closed, Reads, Acts, Asks, Say } kind;
  std::string text;  // the page, or the line the program is about to say
};

TitleStep page(std::string name) { return {TitleStep::Page, std::move(name)}; }
TitleStep leaving(std::string name) { return {TitleStep::Leaving, std::move(name)}; }
TitleStep say(std::string line) { return {TitleStep::Say, std::move(line)}; }
TitleStep const active{TitleStep::Active, {}};
TitleStep const inactive{TitleStep::Inactive, {}};
TitleStep const acts{TitleStep::Acts, {}};
TitleStep const asksReader{TitleStep::Asks, {}};
TitleStep const closed{TitleStep::Closed, {}};
TitleStep readsByFocus(std::string name) { return {TitleStep::Reads, std::move(name)}; }

struct TitlePath {
  char const* name;
  bool reader;
  std::vector<TitleStep> steps;
  std::vector<std::string> said;  // what the program says of the lines
  std::string title;              // the window's title at the end
  // Whether the title names the page for the reader at the end (the page
  // the focus rests on leaves its own name out).
  bool titleNames;
};

}  // namespace

TEST(PageTitle, EachPageIsNamedOnceByTheTitleTheReaderReadsOrByTheProgram) {
  TitlePath const paths[] = {
      {"signing in: the casino comes as the sheet closes, the program names it and the title none",
       true,
       {page("Account"), inactive, active, page("Casino, Ann, 1 player here"), say("Casino, Ann, 1 player here"),
        say("Open tables: 0")},
       {"Casino, Ann, 1 player here", "Open tables: 0"},
       "Orvane",
       false},
      {"signing in: the casino comes before the window system gives the keyboard back",
       true,
       {page("Account"), inactive, closed, page("Casino"), say("Casino"), active, say("Open tables: 0")},
       {"Casino", "Open tables: 0"},
       "Orvane",
       false},
      {"a loss under a sheet: the title follows under it and names the page the sheet closes onto",
       true,
       {page("Casino"), inactive, page("Play online"), say("Play online"), active, say("The connection was lost."),
        say("Play online")},
       {"The connection was lost."},
       "Orvane - Play online",
       true},
      {"the page come back to, however often the core names it: the title's",
       true,
       {page("Hangman"), inactive, active, say("Hangman"), say("Hangman")},
       {},
       "Orvane - Hangman",
       true},
      {"the player acts on the page come back to: the program names it, the title none",
       true,
       {page("Hangman"), inactive, active, acts, say("Hangman")},
       {"Hangman"},
       "Orvane",
       false},
      {"a game resumed in a hurry after a sheet: however late the reader reads the title, it names no page",
       true,
       {page("Paused"), inactive, active, acts, page("Blackjack"), say("Your turn."), page("Blackjack")},
       {"Your turn."},
       "Orvane",
       false},
      {"the player's next key on the resumed game: the title follows it again",
       true,
       {page("Paused"), inactive, active, acts, page("Blackjack"), acts, page("Blackjack")},
       {},
       "Orvane - Blackjack",
       false},
      {"keys on the page come back to do not end the reading",
       true,
       {page("Paused"), inactive, active, acts, acts, page("Blackjack")},
       {},
       "Orvane",
       false},
      {"another sheet opens before the line: the reader reads that sheet, the title the page under it",
       true,
       {page("Hangman"), inactive, active, inactive, say("Hangman")},
       {},
       "Orvane - Hangman",
       true},
      {"a page read by its focus (back from a side view)",
       true,
       {page("Play online"), readsByFocus("Play online"), say("Game"), say("Play online"), say("Play online")},
       {"Game", "Play online"},
       "Orvane - Play online",
       false},
      {"without a reader the program names every page",
       false,
       {page("Account"), inactive, page("Casino"), active, say("Casino"), readsByFocus("Casino"), say("Casino")},
       {"Casino", "Casino"},
       "Orvane - Casino",
       false},
      {"a page come by itself after the window came back: named by its focus or the program, the title none",
       true,
       {page("Hangman"), inactive, active, page("Paused")},
       {},
       "Orvane",
       false},
      {"a passing page, then the page come back to, the player not having acted: the title's again",
       true,
       {page("Play online"), inactive, active, page("Connecting"), page("Play online"), say("Play online")},
       {},
       "Orvane - Play online",
       true},
      {"a key on a page come by itself: the title follows again",
       true,
       {page("Hangman"), inactive, active, page("Paused"), acts, page("Paused")},
       {},
       "Orvane - Paused",
       false},
      {"the player asks the reader where they are: it reads the title, which names the page come since",
       true,
       {page("Account"), inactive, active, page("Casino"), say("Casino"), asksReader, say("Casino")},
       {"Casino", "Casino"},
       "Orvane - Casino",
       false},
      {"asked after a key on the page come back to: the title names that page again",
       true,
       {page("List of keys"), inactive, active, acts, asksReader},
       {},
       "Orvane - List of keys",
       false},
      {"asked with no reading awaited: nothing changes",
       true,
       {page("Main menu"), asksReader, say("Main menu")},
       {"Main menu"},
       "Orvane - Main menu",
       false},
      {"a game stopped: its page on the way out is not the title's, the table's is",
       true,
       {page("Stop this game?"), acts, leaving("Hangman"), say("Game stopped."), page("You at Hangman"),
        say("You at Hangman")},
       {"Game stopped.", "You at Hangman"},
       "Orvane - You at Hangman",
       false},
      {"a page without a name: the product's",
       true,
       {page("Hangman"), page(""), inactive, active, say("Hangman")},
       {"Hangman"},
       "Orvane",
       true},
  };
  for (TitlePath const& path : paths) {
    desktop::PageTitle title;
    title.setReader(path.reader);
    std::vector<std::string> said;
    for (TitleStep const& step : path.steps) {
      switch (step.kind) {
        case TitleStep::Page: title.follow(step.text); break;
        case TitleStep::Leaving: title.follow(step.text, true); break;
        case TitleStep::Active: title.setWindowActive(true); break;
        case TitleStep::Inactive: title.setWindowActive(false); break;
        case TitleStep::Closed: title.sheetClosed(); break;
        case TitleStep::Reads: title.readerReads(step.text); break;
        case TitleStep::Acts: title.playerActed(); break;
        case TitleStep::Asks: title.readerAsked(); break;
        case TitleStep::Say:
          if (!title.leftToReader(step.text)) said.push_back(step.text);
          break;
      }
    }
    EXPECT_EQ(said, path.said) << path.name;
    EXPECT_EQ(title.title(), path.title) << path.name;
    EXPECT_EQ(title.titleNamesPage(), path.titleNames) << path.name;
  }
}

// Simulated players and a simulated reader. The window comes back from
// sheets, pages come by themselves and by the player's keys, a loss moves
// the page under a sheet, and the core names each page as it comes. The
// reader reads the title once, at any moment from the window's coming back
// until the player presses a key on a page come since: every such moment is
// taken. A command the player gives the reader is read at once: the title
// then names the page on show. At each moment, the title names the page on
// show or none; a page it names is not named by the program too, nor by its
// focus, since the last key; no line is left out that the title does not
// name. Out of that stretch the title follows the page at once.
TEST(PageTitle, SimulatedPlayersHearEachPageOnceHoweverLateTheReaderReads) {
  int const seeds = ORV_SANITIZED ? 300 : 5000;
  std::vector<std::string> const pages = {"Main menu", "Paused", "Hangman", "Play online", ""};
  for (int seed = 0; seed < seeds; ++seed) {
    std::mt19937 random(static_cast<unsigned>(seed));
    auto const chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto const anyPage = [&] { return pages[random() % pages.size()]; };
    bool const reader = seed % 10 != 0;
    desktop::PageTitle title;
    title.setReader(reader);
    std::string on = pages[0];
    bool active = true;
    bool reading = false;             // the reader may still read the title
    std::string cameBackTo;           // the page on show as the sheet closed
    std::set<std::string> said;       // let through since the last key, while reading
    std::set<std::string> titleNamed;  // named by the title since the last key, while reading
    std::set<std::string> titleAlways;  // named by the title at every moment since the window came back
    bool acted = false;                 // a key since the window came back
    std::string fault;
    std::function<void()> check;
    auto const page = [&](std::string const& name) {
      on = name;
      title.follow(name);
      if (check) check();
    };
    page(on);
    auto const coreSays = [&](std::string const& line, bool answer = false) {
      if (line.empty()) return;
      if (title.leftToReader(line)) {
        if (!reader || title.title() != desktop::PageTitle::titleOf(line) || !title.titleNamesPage())
          fault = "'" + line + "' left out while the title is '" + title.title() + "'";
        // A reader may have read the title at any moment since the window
        // came back: it named this page all along, or the player is still
        // on the page the window came back to (gone back to by itself).
        if (reading && !titleAlways.count(line) && !(line == cameBackTo && !acted))
          fault = "'" + line + "' left out, which the title did not name all along";
        if (answer) fault = "'" + line + "', the answer to the player's key, left out";
        return;
      }
      if (reading && titleNamed.count(line)) fault = "'" + line + "' said, which the title named";
      if (reading) said.insert(line);
    };
    check = [&] {
      std::string const& now = title.title();
      if (!reader || !reading) {
        if (now != desktop::PageTitle::titleOf(on)) fault = "the title '" + now + "' on '" + on + "'";
        return;
      }
      if (now == "Orvane" || now != desktop::PageTitle::titleOf(on) || !titleAlways.count(on)) titleAlways.clear();
      if (now == "Orvane") return;
      if (now != desktop::PageTitle::titleOf(on)) fault = "the title '" + now + "' read on '" + on + "'";
      if (!title.titleNamesPage()) fault = "the title names '" + on + "', and so does its focus";
      if (said.count(on)) fault = "the title names '" + on + "', which the program said";
      titleNamed.insert(on);
    };
    auto const key = [&] {
      if (reading && on != cameBackTo) reading = false;
      acted = true;
      said.clear();
      titleNamed.clear();
      title.playerActed();
    };
    std::string events;
    for (int event = 0; event < 60 && fault.empty(); ++event) {
      int const kind = static_cast<int>(random() % 100);
      if (!active) {
        if (kind < 30) {
          events += "loss ";
          page(anyPage());
          coreSays(on);
        } else {
          events += "close ";
          title.sheetClosed();
          cameBackTo = on;
          reading = reader;
          acted = false;
          said.clear();
          titleNamed.clear();
          titleAlways = {on};
          check();
          if (chance(30)) {
            events += "page ";
            page(anyPage());
            coreSays(on);
          }
          active = true;
          title.setWindowActive(true);
          check();
        }
      } else if (kind < 20) {
        events += "sheet ";
        active = false;
        reading = false;  // the reader reads the sheet
        title.setWindowActive(false);
      } else if (kind < 40) {
        events += "page ";
        page(anyPage());
        coreSays(on);
      } else if (kind < 50 && reader) {
        // A command to the reader: it reads the title now.
        events += "ask ";
        title.readerAsked();
        if (title.title() != desktop::PageTitle::titleOf(on))
          fault = "the reader, asked, reads '" + title.title() + "' on '" + on + "'";
        reading = false;
        said.clear();
        titleNamed.clear();
      } else if (kind < 70) {
        events += "key ";
        key();
        if (chance(30)) coreSays(on, true);  // where the player is, asked
      } else {
        events += "move ";
        key();
        page(anyPage());
        coreSays(on);
      }
      check();
    }
    ASSERT_TRUE(fault.empty()) << "seed " << seed << ": " << fault << " after " << events;
  }
}

// The title says when it changed, so that the window tells the reader.
TEST(PageTitle, FollowTellsAChangeOfTitleOnly) {
  desktop::PageTitle title;
  EXPECT_EQ(title.title(), "Orvane");
  EXPECT_FALSE(title.follow("")) << "no page: the product's name, as before";
  EXPECT_TRUE(title.follow("Hangman"));
  EXPECT_FALSE(title.follow("Hangman"));
  EXPECT_TRUE(title.follow("Orvane")) << "named as the product, as no page";
  EXPECT_EQ(title.title(), "Orvane");
}

}  // namespace orv::test
