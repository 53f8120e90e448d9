// Random covers at random moments over every real game at a local table,
// played by random keys with bots in the other seats (see random_covers.h):
// every line the game queued is said exactly once, in order, never under a
// cover; no cover drops one, and nothing a cover says comes back as the
// game's.

#include "random_covers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/storage.h"
#include "frame/form_field.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "games/game_list.h"
#include "local_tables.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// Steps of play and covers in one seed.
constexpr int kSteps = 600;

struct Game {
  char const* id;
  // The key of the game's own stop question, else the table key's.
  Action question = actions::TableKey;
};

class RandomCoversAtTables : public FrameTest, public testing::WithParamInterface<Game> {
 protected:
  RandomCoversAtTables() : FrameTest(Resources::Build) {
    useGameList(&makeGameList);
    ctx.storage = &storage;
    // A sheet the game asks for is answered at the next step, as a player
    // types: a letter, a word or an amount.
    ctx.showForm = [this](std::string const&, std::vector<FormField> fields,
                          std::function<void(bool, std::vector<FormField>)> done) {
      form = [this, fields = std::move(fields), done = std::move(done)]() mutable {
        for (FormField& f : fields) {
          if (f.kind == FormField::Choice) {
            f.selected = f.choices.empty() ? 0 : rollOf(static_cast<int>(f.choices.size()));
            if (!f.choices.empty()) f.value = f.choices[static_cast<std::size_t>(f.selected)];
          } else if (f.kind == FormField::CheckBox) {
            f.checked = rollOf(2) == 0;
          } else {
            static constexpr char const* kTyped[] = {"e", "a", "s", "t", "q", "word", "20", "5"};
            f.value = kTyped[rollOf(8)];
          }
        }
        done(rollOf(6) != 0, std::move(fields));
      };
    };
  }

  int rollOf(int n) { return std::uniform_int_distribution<int>(0, n - 1)(*rng); }

  // Says the text being spoken to the end, then runs a frame.
  void frame(double dt) {
    reader.finishCurrent();
    ctx.update(dt);
  }

  // Seats bots and opens the game as the player does at its local table;
  // the game's screen, or null when it never opened.
  Screen* open(GameInfo const& info) {
    if (!info.table) {
      ctx.push(makeGameScreen(info, IGame::Mode::New, nullptr));
      return ctx.game();
    }
    // As many bots as the table takes, three at least (some need three).
    storage.game(info.id)["bots"] = 3 + rollOf(4);
    // Every other table plays against the clock, which runs on behind a
    // side view.
    if (rollOf(2) == 0) storage.game(info.id)["options"] = {{"think_seconds", 5 + rollOf(20)}};
    return startAtTable(ctx, info, [this](double dt) { frame(dt); });
  }

  // A question of the game's own on top, or a sheet it asked for: any
  // answer.
  void answerGame(Coverer& covers) {
    if (form) {
      std::exchange(form, nullptr)();
      return;
    }
    if (covers.anyOpen() || covers.gameOnTop() || ctx.screens.empty()) return;
    if (auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get()); menu && !menu->items.empty())
      menu->choose(ctx, covers.roll(static_cast<int>(menu->items.size())));
  }

  Storage storage;
  ReportingReader reader{output};
  std::mt19937* rng = nullptr;
  std::function<void()> form;
};

TEST_P(RandomCoversAtTables, EveryLineOnceInOrderNeverUnderACover) {
  Game const game = GetParam();
  GameInfo const* const info = findGame(game.id);
  ASSERT_NE(info, nullptr) << game.id;
  // A few seeds where the build checks memory and threads, many elsewhere.
  auto const [first, last] = coverSeeds(1, ORV_SANITIZED ? 3 : 100);
  for (int seed = first; seed <= last; ++seed) {
    SCOPED_TRACE(seedTrace(seed));
    std::mt19937 seeded(static_cast<std::uint32_t>(seed));
    rng = &seeded;
    reader.reset();
    storage.games = nlohmann::json::object();
    CoverLedger ledger(speech);
    ledger.allowUnderCover(lang.get("platform.time_left_10"));
    ledger.allowUnderCover(lang.get("platform.time_left_10_away"));
    ledger.followGames();
    Screen* const screen = open(*info);
    ASSERT_NE(screen, nullptr) << "the game opened";
    ledger.follow(screen->owner());
    Coverer covers(ctx, seeded, ledger, screen, game.question);
    auto playing = [&] { return ctx.game() == screen; };

    int words = 0;
    // The player's move: a key to the game on top (the help over it ends
    // there), else an answer to the game's question.
    auto move = [&] {
      if (covers.gameOnTop()) {
        Action const key = kPlayKeys[covers.roll(static_cast<int>(std::size(kPlayKeys)))];
        ledger.asMove([&] { covers.key(key); });
      } else {
        ledger.asMove([&] { answerGame(covers); });
      }
    };
    // Nothing but the help covers the game.
    auto bare = [&] { return !covers.anyOpen() && (!speech.covered(screen->owner()) || ctx.helpUp()); };

    for (int step = 0; step < kSteps && playing(); ++step) {
      int const what = covers.roll(13);
      if (form) {
        ledger.asMove([&] { answerGame(covers); });
      } else if (what < 2) {
        ledger.asCover([&] { covers.act(); });
      } else if (what < 4 && covers.anyOpen()) {
        // Covers come and go: the game is bare for most of its moments.
        ledger.asCover([&] { covers.close(); });
      } else if (what < 7 && bare()) {
        move();
      } else if (what == 7) {
        // Another player's words arrive, whatever is up; the player often
        // moves at once.
        std::string const text = "Cy, privately: hi #" + std::to_string(++words);
        ledger.theirs(text);
        ledger.asAnswer([&] { speech.as(Speech::Owner::host()).sayTheirs(text, true); });
        if (bare() && covers.roll(2) == 0) {
          frame(0.01 * covers.roll(3));
          move();
        }
      } else if (what == 8 && bare()) {
        // A move, a shot or a result, and at once something comes over it.
        move();
        ledger.asCover([&] { covers.act(); });
      } else if (what == 9 && !covers.anyOpen() && !speech.covered(screen->owner())) {
        // The game view's key, in the game view: where the player is, heard
        // to its end.
        ledger.asCover([&] { covers.gameView(); });
        for (int i = 0; i < 100 && speech.covered(screen->owner()); ++i) frame(0.25);
      }
      frame(0.05 * (1 + covers.roll(10)));
    }
    ledger.asCover([&] { covers.closeAll(); });
    // What the game had to say when the last cover went is said, however
    // long it takes; the game may go on meanwhile.
    std::size_t const mark = ledger.queuedCount();
    for (int i = 0; i < 2000 && playing() && !ledger.unsaidBefore(mark).empty(); ++i) {
      ledger.asMove([&] { answerGame(covers); });
      frame(0.25);
    }
    if (playing()) {
      EXPECT_EQ(ledger.unsaidBefore(mark), Strings{}) << "held and never said";
    }
    // Behind what the game still queued, its sounds included.
    for (int i = 0; i < 2000 && !ledger.wordsUnsaid().empty(); ++i) frame(1.0);
    EXPECT_EQ(ledger.wordsUnsaid(), Strings{}) << "another player's words never said";
    EXPECT_EQ(ledger.faults, Strings{});

    ledger.leave();
    form = nullptr;
    ctx.popTo(nullptr);
    ctx.update(0);
    if (HasFailure()) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Games, RandomCoversAtTables,
                         testing::Values(Game{"blackjack"}, Game{"poker", actions::KeyX},
                                         Game{"president", actions::KeyX}, Game{"hangman", actions::KeyX},
                                         Game{"archery"}, Game{"hen_sprint"}),
                         [](testing::TestParamInfo<Game> const& p) { return std::string(p.param.id); });

}  // namespace
}  // namespace orv::test
