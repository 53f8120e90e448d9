// The rule for a page's name, walked along the paths a player takes: each
// page named once, by the window's title a reader reads or by the program.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_title.h"

namespace orv::test {

namespace {

// One thing that happens on a path.
struct TitleStep {
  enum Kind { Page, Leaving, Active, Inactive, Closed, Reads, Acts, Ticks, Say } kind;
  std::string text;  // the page, or the line the program is about to say
  int ticks = 0;
};

TitleStep page(std::string name) { return {TitleStep::Page, std::move(name)}; }
TitleStep leaving(std::string name) { return {TitleStep::Leaving, std::move(name)}; }
TitleStep say(std::string line) { return {TitleStep::Say, std::move(line)}; }
TitleStep const active{TitleStep::Active, {}};
TitleStep const inactive{TitleStep::Inactive, {}};
TitleStep const acts{TitleStep::Acts, {}};
TitleStep const closed{TitleStep::Closed, {}};
TitleStep ticks(int n) { return {TitleStep::Ticks, {}, n}; }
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
  int const reading = desktop::PageTitle::kReadingTicks;
  int const held = desktop::PageTitle::kHeldTicks;
  TitlePath const paths[] = {
      {"signing in: the casino comes as the sheet closes",
       true,
       {page("Account"), inactive, active, page("Casino, Ann, 1 player here"), say("Casino, Ann, 1 player here"),
        say("Open tables: 0")},
       {"Open tables: 0"},
       "Orvane - Casino, Ann, 1 player here",
       true},
      {"signing in: the casino comes before the window system gives the keyboard back",
       true,
       {page("Account"), inactive, closed, page("Casino"), say("Casino"), active, say("Open tables: 0")},
       {"Open tables: 0"},
       "Orvane - Casino",
       true},
      {"the keyboard given back late: the reader reads the title then",
       true,
       {page("Account"), inactive, closed, ticks(reading), active, page("Casino"), say("Casino"), say("Casino")},
       {"Casino"},
       "Orvane - Casino",
       true},
      {"signing in: the casino comes once the reader has read the old page",
       true,
       {page("Account"), inactive, active, ticks(reading), page("Casino"), say("Casino")},
       {"Casino"},
       "Orvane",
       false},
      {"a loss under a sheet: the title follows under it",
       true,
       {page("Casino"), inactive, page("Play online"), active, say("The connection was lost."), say("Play online")},
       {"The connection was lost."},
       "Orvane - Play online",
       true},
      {"reconnected while the reader reads: the page it comes to",
       true,
       {page("Play online"), inactive, active, page("Account"), say("List with 4 items"), say("Account")},
       {"List with 4 items"},
       "Orvane - Account",
       true},
      {"left once: said again later",
       true,
       {page("Hangman"), inactive, active, say("Hangman"), say("Hangman")},
       {"Hangman"},
       "Orvane - Hangman",
       true},
      {"the player acts before the line: said",
       true,
       {page("Hangman"), inactive, active, acts, say("Hangman")},
       {"Hangman"},
       "Orvane - Hangman",
       false},
      {"a game resumed in a hurry after a sheet: the title the reader reads late keeps the page it came back to",
       true,
       {page("Paused"), inactive, active, ticks(25), acts, page("Blackjack"), say("Your turn."), ticks(held - 30),
        page("Blackjack")},
       {"Your turn."},
       "Orvane",
       false},
      {"the same, once the reader has surely read the title: the title follows",
       true,
       {page("Paused"), inactive, active, ticks(25), acts, page("Blackjack"), ticks(held - 25), page("Blackjack")},
       {},
       "Orvane - Blackjack",
       false},
      {"another sheet opens before the line: the reader reads that sheet",
       true,
       {page("Hangman"), inactive, active, inactive, say("Hangman")},
       {"Hangman"},
       "Orvane - Hangman",
       true},
      {"a page read by its focus (back from a side view)",
       true,
       {page("Play online"), readsByFocus("Play online"), say("Game"), say("Play online")},
       {"Game"},
       "Orvane - Play online",
       false},
      {"without a reader the program names every page",
       false,
       {page("Account"), inactive, page("Casino"), active, say("Casino"), readsByFocus("Casino"), say("Casino")},
       {"Casino", "Casino"},
       "Orvane - Casino",
       false},
      {"a reader slow to read: the title names the page until the player acts",
       true,
       {page("Hangman"), inactive, active, ticks(reading), say("Hangman")},
       {},
       "Orvane - Hangman",
       true},
      {"a reader slow to read, then a page in the window: not the title's, which names none meanwhile",
       true,
       {page("Hangman"), inactive, active, ticks(reading), page("Paused")},
       {},
       "Orvane",
       false},
      {"a passing page, then the page the title named: its focus names it, the title none meanwhile",
       true,
       {page("Play online"), inactive, active, ticks(reading), page("Connecting"), page("Play online"),
        say("Play online")},
       {},
       "Orvane",
       false},
      {"the same page long after: the title's again",
       true,
       {page("Hangman"), inactive, active, ticks(held), page("Paused")},
       {},
       "Orvane - Paused",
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
        case TitleStep::Ticks:
          for (int i = 0; i < step.ticks; ++i) title.tick();
          break;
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
