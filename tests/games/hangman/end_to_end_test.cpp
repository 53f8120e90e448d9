// Hangman played through the host interface only: from the main menu to the
// local table, a letter typed in the host's form, the save command, resuming
// the saved game in French, stopping it and a new French game.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "api/orv.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using orv::test::TestHostOptions;
using Strings = std::vector<std::string>;

// Whether something spoken since `from` calls begins with `start`.
bool saidSince(TestHost& host, std::size_t from, std::string const& start) {
  auto const texts = host.textsOf("speak");
  return std::any_of(texts.begin() + static_cast<long>(std::min(from, texts.size())), texts.end(),
                     [&](std::string const& t) { return t.starts_with(start); });
}

std::string firstLine(TestHost& host) {
  auto const lines = host.display().lines;
  return lines.empty() ? std::string() : lines.front();
}

std::size_t spokenSoFar(TestHost& host) { return host.textsOf("speak").size(); }

void answerForm(TestHost& host, char const* text) {
  auto const forms = host.callsOf("show_form");
  ASSERT_FALSE(forms.empty());
  char const* texts[] = {text};
  int numbers[] = {0};
  orv_form_done(host.handle(), forms.back().token, 1, texts, numbers);
  host.tick();
}

// From the main menu to the hangman table.
void toTheTable(TestHost& host) {
  ASSERT_TRUE(host.choose(host.phrase("platform.games")));
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.games"));
  ASSERT_TRUE(host.choose(host.phrase("platform.table_create")));
  // The chooser asks for a kind of game only when there is more than one.
  (void)host.choose(host.phrase("platform.category_puzzle"));
  ASSERT_TRUE(host.choose(host.phrase("hangman.name")));
  ASSERT_EQ(firstLine(host), host.phrase("platform.table_start"));
}

// A game on its way out, stopped or saved to leave, shows its page while it
// says its last words: the host is told that page is leaving, every frame
// until the table's menu is back, and never while the game is played.
TEST(HangmanEndToEnd, AGameStoppedOrSavedIsMarkedLeavingUntilTheTableIsBack) {
  struct Way {
    char const* name;
    std::function<void(TestHost&)> leave;
  };
  Way const ways[] = {
      {"stopped", [](TestHost& host) {
         host.press(ORV_ACTION_HANGMAN_STOP);
         host.tick();
         ASSERT_TRUE(host.chooseByKeys(host.phrase("platform.yes")));
       }},
      {"saved", [](TestHost& host) { host.press(ORV_ACTION_SAVE); }},
  };
  for (Way const& way : ways) {
    SCOPED_TRACE(way.name);
    TestHostOptions options;
    options.resourceFiles["Words/en.txt"] = "word\t1\n";
    TestHost host(options);
    host.start();
    host.press(ORV_ACTION_HANGMAN_LETTER);  // past the welcome
    host.tick();
    toTheTable(host);
    ASSERT_TRUE(host.choose(host.phrase("platform.table_start")));
    ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, 0, "Word 1 of 5"); }));
    EXPECT_FALSE(host.display().leaving) << "a game played is no game leaving";

    way.leave(host);
    int gamePages = 0;
    host.tick();  // the frame that takes the key
    ASSERT_TRUE(host.tickUntil([&] {
      auto const d = host.display();
      if (d.title == "Hangman") {
        ++gamePages;
        EXPECT_TRUE(d.leaving) << "the game's page shown on its way out";
      }
      return firstLine(host) == host.phrase("platform.table_start") ||
             firstLine(host) == host.phrase("platform.table_resume");
    }));
    EXPECT_GT(gamePages, 0) << "the game's page stays while its last words are said";
    EXPECT_FALSE(host.display().leaving) << "the table's menu";
  }
}

TEST(HangmanEndToEnd, PlaySaveResumeInFrenchStopAndPlayAgain) {
  TestHostOptions options;
  options.resourceFiles["Words/en.txt"] = "\xC3\xA9l\xC3\xA8ve\t1\n";  // élève
  options.resourceFiles["Words/fr.txt"] = "\xC3\xA9t\xC3\xA9\t1\n";    // été
  TestHost host(options);
  host.start();
  host.press(ORV_ACTION_HANGMAN_LETTER);
  host.tick();
  ASSERT_EQ(host.display().title, host.phrase("platform.main_menu"));
  toTheTable(host);

  // A new game; the first word comes once the start has been spoken.
  ASSERT_TRUE(host.choose(host.phrase("platform.table_start")));
  EXPECT_EQ(host.display().title, "Hangman");
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, 0, "Word 1 of 5: 5 letters"); }));
  host.press(ORV_ACTION_HANGMAN_LETTER);
  ASSERT_EQ(host.callsOf("show_form").size(), 1u);
  EXPECT_EQ(host.callsOf("show_form").back().texts.front(), "Type a letter");
  std::size_t from = spokenSoFar(host);
  answerForm(host, "\xC3\x89");  // É
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, from, "E: yes, 3 times."); }));

  // Saved and left: back at the table, which now continues the saved game.
  from = spokenSoFar(host);
  host.press(ORV_ACTION_SAVE);
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, from, "Game saved."); }));
  ASSERT_TRUE(host.tickUntil([&] { return firstLine(host) == host.phrase("platform.table_resume"); }));
  orv::flushDataFiles();
  auto const games = orv::parseJsonFile(host.dataDir() / "games.json");
  ASSERT_EQ(games["hangman"]["saved"].size(), 1u);
  EXPECT_EQ(games["hangman"]["saved"][0]["table"]["game"]["board"]["tried"], "e");

  // Resumed in French, then stopped: the record is forgotten.
  orv_set_language(host.handle(), "fr");
  host.tick();
  from = spokenSoFar(host);
  ASSERT_TRUE(host.choose("Reprendre la partie sauvegardée"));
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, from, "Partie reprise au mot 1 sur 5."); }));
  host.press(ORV_ACTION_HANGMAN_STOP);
  host.tick();
  EXPECT_EQ(host.display().title, "Arrêter cette partie ? Elle ne sera pas gardée.");
  ASSERT_TRUE(host.choose(host.phrase("platform.yes")));
  ASSERT_TRUE(host.tickUntil([&] { return firstLine(host) == host.phrase("platform.table_start"); }));
  orv::flushDataFiles();
  EXPECT_TRUE(orv::parseJsonFile(host.dataDir() / "games.json")["hangman"]["saved"].empty());

  // A new French game draws from the French list.
  from = spokenSoFar(host);
  ASSERT_TRUE(host.choose(host.phrase("platform.table_start")));
  EXPECT_EQ(host.display().title, "Pendu");
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, from, "Mot 1 sur 5 : 3 lettres"); }));
  host.press(ORV_ACTION_HANGMAN_LETTER);
  from = spokenSoFar(host);
  answerForm(host, "e");
  ASSERT_TRUE(host.tickUntil([&] { return saidSince(host, from, "E accent aigu : oui, 2 fois."); }));
}

}  // namespace
