// Random covers at random moments over a stand-in game that talks and goes
// on (see random_covers.h): every line it queued is said exactly once, in
// order, never under a cover, and no cover's line is said again after the
// cover.

#include "random_covers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cover_cases.h"
#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/input.h"
#include "frame_fixture.h"

namespace orv::test {
namespace {

using Strings = std::vector<std::string>;

// A game that says numbered lines at random moments, some of them from a
// step that waits for what came before, and goes on behind a side view
// unless it plays against the clock.
struct TalkingGame : IGame {
  TalkingGame(std::mt19937& rng, bool clock) : rng(rng), clock(clock) {}
  void start(Context&, Mode) override {}
  void input(Context&, Input const&) override {}
  void update(Context& ctx, double) override {
    int const roll = std::uniform_int_distribution<int>(0, 9)(rng);
    if (roll < 3) {
      line(ctx);
    } else if (roll == 3) {
      voice(ctx).then([this, &ctx] { line(ctx); });
    } else if (roll == 4) {
      voice(ctx).pause(0.2);
    }
  }
  void pause(Context&) override {}
  void resume(Context& ctx) override { line(ctx); }
  void help(Context& ctx) override { voice(ctx).sayNow("Help #" + std::to_string(++helps)); }
  bool finished() override { return false; }
  bool realTime() const override { return clock; }

  void line(Context& ctx) {
    queued.push_back("@" + std::to_string(queued.size() + 1));
    voice(ctx).say(queued.back());
  }

  std::mt19937& rng;
  bool clock;
  int helps = 0;
  Strings queued;  // the ledger: every line the game queued, in order
};

class RandomCovers : public FrameTest {
 protected:
  RandomCovers() {
    writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") + "platform.shortcut_1 = F1 help\n");
    lang.load("en");
  }

  // Says the text being spoken to the end, then runs a frame.
  void frame(double dt, bool covered) {
    std::size_t const before = reader.saidCount;
    reader.finishCurrent();
    if (reader.saidCount != before) said.push_back({reader.lastSaid, covered || begunCovered});
    std::size_t const begun = output.completions.size();
    ctx.update(dt);
    if (output.completions.size() != begun) begunCovered = covered;
  }

  struct Said {
    std::string text;
    bool covered;  // a cover was up while it was said
  };
  std::vector<Said> said;
  bool begunCovered = false;
  ReportingReader reader{output};
};

TEST_F(RandomCovers, EveryLineOnceInOrderNeverUnderACover) {
  auto const [first, last] = coverSeeds(1, 150);
  for (int seed = first; seed <= last; ++seed) {
    SCOPED_TRACE(seedTrace(seed));
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    said.clear();
    reader.reset();
    begunCovered = false;
    TalkingGame game(rng, seed % 3 == 0);
    CoverLedger ledger(speech);
    ledger.follow(game.owner());
    auto const info = hostGame(ctx, game, "fake");
    Coverer covers(ctx, rng, ledger, ctx.screens.back().get());

    for (int step = 0; step < 200; ++step) {
      if (covers.roll(12) < 9) ledger.asCover([&] { covers.act(); });
      frame(0.05 * (1 + covers.roll(10)), covers.anyOpen());
    }
    ledger.asCover([&] { covers.closeAll(); });
    for (int i = 0; i < 400 && !speech.idle(); ++i) frame(0.5, false);

    Strings games;
    Strings hostLines;
    for (Said const& s : said) {
      if (s.text.starts_with("@")) {
        games.push_back(s.text);
        EXPECT_FALSE(s.covered) << s.text << " said under a cover";
      } else if (Coverer::isHostLine(s.text)) {
        EXPECT_EQ(std::count(hostLines.begin(), hostLines.end(), s.text), 0) << s.text << " said again";
        hostLines.push_back(s.text);
      }
    }
    EXPECT_EQ(games, game.queued) << "every line of the game once, in order";
    Strings numbered;
    std::copy_if(ledger.said.begin(), ledger.said.end(), std::back_inserter(numbered),
                 [](std::string const& text) { return text.starts_with("@"); });
    EXPECT_EQ(numbered, game.queued) << "as the ledger saw it";
    EXPECT_EQ(ledger.faults, Strings{});
    ledger.leave();
    ctx.popTo(nullptr);
    ctx.update(0);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orv::test
