// The rules engine: scoring, the word series and its events, the snapshot,
// and whole games of random play checked after every event.

#include <gtest/gtest.h>

#include <algorithm>

#include "games/hangman/game.h"
#include "games/hangman/letters.h"

namespace orv::hangman {
namespace {

using nlohmann::json;

// A game whose board holds `word`, as a saved game would bring it back.
Game gameOn(std::string const& word, int level = 1, int allowed = 6) {
  Game g;
  // Goes through load so that no word list or random draw is needed: only these keys are given,
  // and load has to accept a snapshot without the others. word_number 1 makes the word count as
  // the first of the series.
  g.load(json{{"settings", {{"level", level}, {"errors", allowed}}},
              {"board", {{"word", word}, {"allowed", allowed}, {"level", level}}},
              {"word_number", 1}});
  return g;
}

// Empties the queue as it reads, so a second call lists only what was recorded since the first.
std::vector<std::string> types(Game& g) {
  std::vector<std::string> out;
  for (auto const& e : g.events) out.push_back(e["t"]);
  g.events.clear();
  return out;
}

TEST(HangmanGame, WordPointsRoundHalvesAwayFromZero) {
  struct Case {
    int level, hidden, allowed, errors;
    long long points;
  };
  // The expected points fit ten a level, three for each position still hidden at a right guess,
  // and up to thirty in proportion to the errors left. Level 3 with 2 of 6 errors gives 30 + 30 *
  // 4 / 6 = 50, and three hidden positions add 9. With 9 errors out of 6 the share stays at 0, so
  // level 2 gives 20.
  Case const cases[] = {
      {3, 0, 6, 2, 50},  {3, 3, 6, 2, 59}, {1, 0, 4, 3, 18},  // 7.5 rounds up
      {1, 0, 7, 4, 23},                                         // 12.86
      {1, 0, 9, 8, 13},                                         // 3.33
      {1, 0, 6, 6, 10},  {5, 0, 10, 0, 80}, {2, 0, 6, 9, 20},   // none left, never below 0
  };
  for (auto const& c : cases) {
    // The fields are set by hand because the last case has more errors than are allowed, a state
    // that Referee below forbids in a played game.
    Board b;
    b.level = c.level;
    b.guessed_hidden = c.hidden;
    b.allowed = c.allowed;
    b.errors = c.errors;
    EXPECT_EQ(wordPoints(b), c.points) << c.level << " " << c.hidden << " " << c.allowed << " " << c.errors;
  }
}

TEST(HangmanGame, ScoringThroughTheMoves) {
  Game byLetters = gameOn("chat", 3);
  for (char const* l : {"x", "y", "c", "h", "a", "t"}) byLetters.letter(l);
  EXPECT_EQ(byLetters.points, 50);
  EXPECT_EQ(byLetters.events.back()["t"], "won");
  EXPECT_EQ(byLetters.events.back()["points"], 50);

  // After c three positions are still hidden, which adds 9 to the 50 above. The capitals show that
  // a guess is folded before it is compared.
  Game byGuess = gameOn("chat", 3);
  for (char const* l : {"x", "y", "c"}) byGuess.letter(l);
  byGuess.word("CHAT");
  EXPECT_EQ(byGuess.points, 59);
  EXPECT_EQ(byGuess.words_won, 1);

  std::mt19937 rng(2);
  // Both positions hold a, so a single hint opens the whole word and wins it. It costs one error
  // of six, hence 10 + 30 * 5 / 6 = 35.
  Game byHint = gameOn("aa", 1);
  byHint.hint(rng);
  EXPECT_EQ(types(byHint), (std::vector<std::string>{"hint", "won"}));
  EXPECT_EQ(byHint.points, 10 + 25) << "the hint's error counts against the bonus";
}

TEST(HangmanGame, AWordSeriesEndsOnce) {
  Words words;
  // levels counts from 0, so this is the list of level 2. Three words for a series of five force
  // the draw to start repeating at the fourth.
  words.levels[1] = {"un", "deux", "trois"};
  Settings s;
  s.words = 5;
  s.level = 2;
  Game g;
  g.start(s);
  EXPECT_EQ(g.events.front(), (json{{"t", "game_start"}, {"words", 5}, {"level", 2}, {"errors", 6}}));
  g.events.clear();
  std::mt19937 rng(9);
  for (int n = 1; n <= 5; ++n) {
    ASSERT_TRUE(g.nextWord(words, rng));
    json const e = g.events.back();
    EXPECT_EQ(e["t"], "word_start");
    EXPECT_EQ(e["n"], n);
    EXPECT_EQ(e["of"], 5);
    EXPECT_EQ(e["errors"], 6);
    EXPECT_EQ(e["length"], g.board.word.size());
    if (n <= 3) {
      EXPECT_EQ(g.used.size(), static_cast<std::size_t>(n)) << "no word twice before the level runs out";
    }
    g.word(encode(g.board.word));
  }
  // The points earned so far depend on the lengths of the words drawn, so they are replaced by a
  // fixed total: 95 over 5 words gives the average 19.
  g.points = 95;
  g.events.clear();
  EXPECT_FALSE(g.nextWord(words, rng));
  ASSERT_EQ(g.events.size(), 1u);
  EXPECT_EQ(g.events.back(), (json{{"t", "game_end"}, {"points", 95}, {"won", 5}, {"words", 5}, {"average", 19}}));
  EXPECT_TRUE(g.finished);
  EXPECT_FALSE(g.nextWord(words, rng));
  EXPECT_EQ(g.events.size(), 1u) << "a finished game records nothing more";
}

TEST(HangmanGame, AverageRoundsHalvesUp) {
  struct Case {
    long long points;
    int words;
    long long average;
  };
  std::mt19937 rng(1);
  // word_number already equals settings.words, so nextWord ends the game without looking for a
  // word and the empty Words does no harm. 95 over 2 is 47.5 and becomes 48; no words at all must
  // give 0 and not divide by zero.
  for (Case c : {Case{95, 2, 48}, Case{95, 3, 32}, Case{7, 1, 7}, Case{0, 0, 0}}) {
    Game g;
    g.settings.words = c.words;
    g.word_number = c.words;
    g.points = c.points;
    EXPECT_FALSE(g.nextWord(Words{}, rng));
    ASSERT_EQ(g.events.size(), 1u);
    EXPECT_EQ(g.events.back()["average"], c.average) << c.points << "/" << c.words;
  }
}

TEST(HangmanGame, NoWordAvailableChangesNothing) {
  Game g;
  g.start(Settings{});
  g.events.clear();
  std::mt19937 rng(1);
  // nextWord returns false both here and at the end of a series; only finished and the game_end
  // event tell the two apart.
  EXPECT_FALSE(g.nextWord(Words{}, rng));
  EXPECT_TRUE(g.events.empty());
  EXPECT_FALSE(g.finished);
  EXPECT_EQ(g.word_number, 0);
}

TEST(HangmanGame, LetterEvents) {
  struct Case {
    char const* word;
    std::vector<std::string> moves;
    json last;
  };
  // Only the event of the last move is compared. "letter" is the base letter; "written" is é for
  // été, where both matches are spelled alike, and plain e for élève, where é, è and e differ. The
  // e followed by U+0301 is two code points and must still pass as one letter.
  Case const cases[] = {
      {"chat", {"ab"}, {{"t", "not_a_letter"}}},
      {"chat", {"7"}, {{"t", "not_a_letter"}}},
      {"chat", {""}, {{"t", "not_a_letter"}}},
      {"élève", {"  É "}, {{"t", "good"}, {"letter", "e"}, {"written", "e"}, {"count", 3}, {"errors_left", 6}}},
      {"été", {"e\u0301"}, {{"t", "good"}, {"letter", "e"}, {"written", "é"}, {"count", 2}, {"errors_left", 6}}},
      {"élève", {"e", "é"}, {{"t", "repeat"}, {"letter", "e"}}},
      {"chat", {"z"}, {{"t", "bad"}, {"letter", "z"}, {"errors", 1}, {"errors_left", 5}}},
      {"chat", {"xyz"}, {{"t", "not_a_letter"}}},
  };
  for (auto const& c : cases) {
    Game g = gameOn(c.word);
    for (auto const& m : c.moves) g.letter(m);
    ASSERT_FALSE(g.events.empty()) << c.word;
    EXPECT_EQ(g.events.back(), c.last) << c.word;
  }
}

TEST(HangmanGame, GuessEventsAndClosedBoards) {
  Game g = gameOn("mot", 1, 4);
  // Three of the four errors go here, so the wrong guess that follows is the one that hangs.
  for (char const* l : {"a", "b", "c"}) g.letter(l);
  g.events.clear();
  g.word("mat");
  EXPECT_EQ(types(g), (std::vector<std::string>{"guess", "hanged"}));
  std::mt19937 rng(1);
  g.letter("m");
  g.word("mot");
  EXPECT_TRUE(g.events.empty()) << "no letter or guess after the word ended";
  // A hint on a closed board still records an event, unlike a letter or a guess.
  g.hint(rng);
  EXPECT_EQ(types(g), (std::vector<std::string>{"hint_refused"}));

  Game right = gameOn("mot");
  right.word(" MOT ");
  EXPECT_EQ(right.events.front(), (json{{"t", "guess"}, {"word", "mot"}, {"right", true}, {"errors", 0},
                                         {"errors_left", 6}}));
  EXPECT_EQ(right.events.back()["t"], "won");
}

TEST(HangmanGame, HintRefusalSaysWhetherALetterIsLeft) {
  std::mt19937 rng(1);
  Game g = gameOn("a-b");
  // Two hints reveal a and b at one error each, which leaves 6 - 2 = 4. The hyphen is nothing a
  // hint can give, so the third is refused with "found".
  g.hint(rng);
  g.hint(rng);
  g.events.clear();
  g.hint(rng);
  EXPECT_EQ(g.events.back(), (json{{"t", "hint_refused"}, {"errors_left", 4}, {"found", true}}));
  Game poor = gameOn("mot", 1, 4);
  // Letters are still hidden here, but the one error left is what a hint would cost. The event
  // then has no "found" key, which is how the two refusals differ.
  poor.board.errors = 3;
  poor.hint(rng);
  EXPECT_EQ(poor.events.back(), (json{{"t", "hint_refused"}, {"errors_left", 1}}));
}

TEST(HangmanGame, SnapshotRoundTripsWithUsedSorted) {
  Words words;
  words.levels[0] = {"zèbre", "arbre", "Été", "mur"};
  Settings s;
  s.words = 10;
  Game g;
  g.start(s);
  std::mt19937 rng(4);
  // Three words are closed and a fourth is left open with a letter tried, so the snapshot covers a
  // board in play. Four draws from a list of four use each word once.
  for (int i = 0; i < 3; ++i) {
    g.nextWord(words, rng);
    g.word(encode(g.board.word));
  }
  g.nextWord(words, rng);
  g.letter("r");
  json const saved = g.save();
  std::vector<std::string> used = saved["used"];
  EXPECT_TRUE(std::is_sorted(used.begin(), used.end()));
  EXPECT_EQ(used.size(), 4u);
  Game back;
  // Events are no part of the snapshot, so load has to drop those the object held before.
  back.events.push_back({{"t", "stale"}});
  ASSERT_TRUE(back.load(saved));
  EXPECT_TRUE(back.events.empty());
  EXPECT_EQ(back.save(), saved);
  EXPECT_EQ(back.used, g.used);
}

TEST(HangmanGame, MalformedSnapshotChangesNothing) {
  // Each text has one value of a kind load refuses. The comparison of whole snapshots catches a
  // load that writes some fields before it finds the bad one.
  for (char const* bad : {R"([])", R"({"settings": []})", R"({"board": {"word": 1}})", R"({"used": "a"})",
                          R"({"points": "9"})", R"({"finished": 0})", R"({"settings": {"mode": 2}})"}) {
    Game g = gameOn("mot");
    json const before = g.save();
    EXPECT_FALSE(g.load(json::parse(bad))) << bad;
    EXPECT_EQ(g.save(), before) << bad;
  }
  Game g;
  ASSERT_TRUE(g.load(json::parse(R"({"used": ["b", 3, "a"]})")));
  EXPECT_EQ(g.used, (std::set<std::string>{"a", "b"})) << "elements that are no text are skipped";
}

// Checks what must hold after every event of a game.
class Referee {
 public:
  // The game is already in its state after the whole step while `e` may be an earlier event of it,
  // so the board is checked as it ended up.
  void check(Game const& g, json const& e) {
    std::string const t = e["t"];
    Board const& b = g.board;
    if (t == "word_start") guessed = false;
    if (t == "guess" && e["right"]) guessed = true;
    ASSERT_EQ(b.shown.size(), b.word.size());
    ASSERT_LE(b.errors, b.allowed);
    std::u32string seen;
    for (char32_t c : b.tried) {
      ASSERT_TRUE(c >= U'a' && c <= U'z') << "tried holds base letters only";
      ASSERT_EQ(seen.find(c), std::u32string::npos) << "no letter tried twice";
      seen.push_back(c);
    }
    // A right guess opens the word without trying its letters, so shown and tried need not agree
    // from then until the next word_start. Otherwise a position is shown just when its base letter
    // was tried, and a character that folds to 0 is not shown.
    if (!guessed) {
      for (std::size_t i = 0; i < b.word.size(); ++i)
        ASSERT_EQ(b.shown[i], b.tried.find(foldLetter(b.word[i])) != std::u32string::npos && foldLetter(b.word[i]));
    }
    // Before the first word the board is empty and hides nothing, yet it is not won.
    ASSERT_EQ(b.won, b.hidden() == 0 && !b.word.empty());
    if (auto const it = e.find("errors_left"); it != e.end()) {
      ASSERT_EQ(*it, b.errorsLeft());
    }
    if (t == "word_start") {
      ASSERT_FALSE(b.won);
      ASSERT_EQ(b.errors, 0);
      ASSERT_LE(g.word_number, g.settings.words);
    }
    if (t == "won") {
      sum += e["points"].get<long long>();
      ++won;
      ASSERT_EQ(e["total"], sum);
      ASSERT_GE(e["points"].get<long long>(), 10 * b.level);
    }
    if (t == "game_end") {
      ++ends;
      ASSERT_EQ(g.word_number, g.settings.words);
      // Half the divisor is added before the integer division, which rounds halves up: (95 + 2 /
      // 2) / 2 = 48.
      ASSERT_EQ(e["average"], (g.points + g.word_number / 2) / g.word_number);
    }
    ASSERT_LE(ends, 1);
  }

  // Once a step's events are all taken, the totals agree with them.
  void after(Game const& g) {
    // This cannot be asked in check, since g.points already includes a win whose event is still in
    // the queue.
    ASSERT_EQ(g.points, sum);
    ASSERT_EQ(g.words_won, won);
  }

  // Added up from the events alone, so that they can disagree with the game's own totals.
  long long sum = 0;
  int won = 0;
  int ends = 0;
  bool guessed = false;
};

// Takes the events one by one, checking each; then the snapshot must come
// back unchanged through load.
void settle(Game& g, Referee& referee) {
  while (!g.events.empty()) {
    // A copy, because pop_front destroys the element before check reads it.
    json const e = g.events.front();
    g.events.pop_front();
    referee.check(g, e);
    // A failed ASSERT leaves only the function it stands in, so each caller has to look for the
    // failure itself.
    if (testing::Test::HasFatalFailure()) return;
  }
  referee.after(g);
  if (testing::Test::HasFatalFailure()) return;
  json const saved = g.save();
  Game back;
  ASSERT_TRUE(back.load(saved));
  ASSERT_EQ(back.save().dump(), saved.dump());
}

TEST(HangmanGame, RandomPlayKeepsEveryRule) {
#if ORV_SANITIZED
  int const games = 12;
#else
  int const games = 2000;
#endif
  Words words;
  // Level 3 has a single word, so a longer series must repeat it. The other levels bring accents,
  // capitals, an apostrophe, a hyphen, a space and a ligature.
  words.levels = {{{"chat", "maison", "été", "élève", "garçon"},
                   {"ambiguë", "naïf", "crème brûlée"},
                   {"zèbre"},
                   {"aujourd'hui", "porte-clé", "œuvre"},
                   {"kiwi", "xylophone", "Ÿ", "Éa"}}};
  std::u32string const keys = U"abcdeéèêëfghiïîjklmnoôpqrstuùûvwxyÿzÇÉ7- ";
  std::mt19937 rng(12345);
  auto roll = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (int n = 0; n < games; ++n) {
    Settings s;
    // The rolls give 4 to 10 errors and levels 1 to 5, all of which load must accept.
    ASSERT_TRUE(s.load(json{{"errors", 4 + roll(7)}, {"level", 1 + roll(5)}, {"words", std::array{1, 5, 10, 20}[roll(4)]}}));
    Game g;
    Referee referee;
    g.start(s);
    settle(g, referee);
    while (g.nextWord(words, rng)) {
      settle(g, referee);
      for (int moves = 0; moves < 60 && !g.board.closed(); ++moves) {
        // Of twenty rolls one is a guess, right half the time, one is a hint and the other
        // eighteen are single keys, among them some that are no letters.
        int const kind = roll(20);
        if (kind == 0) {
          g.word(roll(2) ? encode(g.board.word) : "faux");
        } else if (kind == 1) {
          g.hint(rng);
        } else {
          g.letter(encode(keys[static_cast<std::size_t>(roll(static_cast<int>(keys.size())))]));
        }
        settle(g, referee);
        if (HasFatalFailure()) return;
      }
      // Sixty random moves can leave a word open; the right guess closes it before the next one is
      // drawn.
      if (!g.board.closed()) g.word(encode(g.board.word));
      settle(g, referee);
      if (HasFatalFailure()) return;
    }
    // The nextWord call that ended the loop recorded game_end, which must be taken before
    // referee.ends is read.
    settle(g, referee);
    ASSERT_TRUE(g.finished);
    ASSERT_EQ(referee.ends, 1);
  }
}

}  // namespace
}  // namespace orv::hangman
