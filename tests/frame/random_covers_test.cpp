// Random covers at random moments over a game that talks and goes on:
// whatever covers it (pause, stop question, help, key list, side view, the
// radio's typed line, mixer keys in a view, covers stacked), every line the
// game queued is said exactly once, in order, never under a cover, and no
// cover's line is said again after the cover. A failing seed is printed;
// ORV_COVER_SEED=<n> runs that seed alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cover_cases.h"
#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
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

enum class Kind { Pause, Question, KeyList, SideView };

class RandomCovers : public FrameTest {
 protected:
  RandomCovers() {
    writeFile(app / "Lang" / "en.txt", readFile(app / "Lang" / "en.txt") + "platform.shortcut_1 = F1 help\n");
    lang.load("en");
    output.reports = true;
  }

  // Says the text being spoken to the end, as a reader reports it (one
  // that was cut is not said), then runs a frame.
  void frame(double dt, bool covered) {
    auto const last = std::find_if(output.calls.rbegin(), output.calls.rend(), [](std::string const& c) {
      return c.starts_with("speak:") || c == "stop";
    });
    if (last != output.calls.rend() && *last != "stop" && completed < output.completions.size()) {
      completed = output.completions.size();
      output.completions.back()();
      said.push_back({last->substr(6), covered || begunCovered});
    }
    std::size_t const before = output.completions.size();
    ctx.update(dt);
    if (output.completions.size() != before) begunCovered = covered;
  }

  struct Said {
    std::string text;
    bool covered;  // a cover was up while it was said
  };
  std::vector<Said> said;
  std::size_t completed = 0;
  bool begunCovered = false;
};

void key(Context& ctx, Action action) {
  ctx.input(Input{action, true, false});
  ctx.input(Input{action, false, false});
}

void chooseOnTop(Context& ctx, int line) {
  auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(menu, nullptr);
  menu->choose(ctx, line);
}

TEST_F(RandomCovers, EveryLineOnceInOrderNeverUnderACover) {
  int first = 1;
  int last = 150;
  if (char const* one = std::getenv("ORV_COVER_SEED")) first = last = std::atoi(one);
  for (int seed = first; seed <= last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed) + " (ORV_COVER_SEED=" + std::to_string(seed) + " replays it)");
    std::mt19937 rng(static_cast<std::uint32_t>(seed));
    auto roll = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    said.clear();
    output.calls.clear();
    output.completions.clear();
    completed = 0;
    begunCovered = false;
    TalkingGame game(rng, seed % 3 == 0);
    auto const info = hostGame(ctx, game, "fake");

    std::vector<Kind> open;
    // The host's lines, each told apart by its number.
    int n = 0;
    auto uniqueHostLine = [&n](std::string const& text) { return text + " #" + std::to_string(++n); };
    auto close = [&] {
      Kind const kind = open.back();
      open.pop_back();
      switch (kind) {
        case Kind::Pause:
          chooseOnTop(ctx, 0);
          break;
        case Kind::Question:
          chooseOnTop(ctx, 1);
          break;
        case Kind::KeyList:
          key(ctx, actions::Back);
          break;
        case Kind::SideView:
          ctx.viewEntered(false, uniqueHostLine("Game"));
          break;
      }
    };
    for (int step = 0; step < 200; ++step) {
      bool const view = std::find(open.begin(), open.end(), Kind::SideView) != open.end();
      bool const gameOnTop = open.empty() || (open.back() == Kind::SideView && ctx.screens.size() == 1);
      switch (roll(12)) {
        case 0:
          if (gameOnTop && !view) {
            key(ctx, actions::Back);
            open.push_back(Kind::Pause);
          }
          break;
        case 1:
          if (gameOnTop && !view) {
            key(ctx, actions::TableKey);
            open.push_back(Kind::Question);
          }
          break;
        case 2:
          // The help covers the game until it has been said; in a view it
          // is the view's.
          if (!view && !gameOnTop) break;
          key(ctx, actions::Help);
          break;
        case 3:
          key(ctx, actions::Shortcuts);
          open.push_back(Kind::KeyList);
          break;
        case 4:
          if (!view) {
            ctx.viewEntered(true, uniqueHostLine("Leaderboard"));
            // The host reads the view's current line over its name.
            ctx.speech->as(Speech::Owner::host()).sayNow(uniqueHostLine("1. Ann, 40 points"));
            open.push_back(Kind::SideView);
          }
          break;
        case 5:
          // The radio's typed line, cancelled: the host's word over the game.
          ctx.speech->as(Speech::Owner::host()).sayNow(uniqueHostLine("No station chosen."));
          break;
        case 6:
          if (view) key(ctx, roll(2) == 0 ? actions::NextChannel : actions::VolumeUp);
          break;
        case 7:
        case 8:
          if (!open.empty()) close();
          break;
        default:
          break;
      }
      frame(0.05 * (1 + roll(10)), !open.empty());
    }
    while (!open.empty()) close();
    for (int i = 0; i < 400 && !speech.idle(); ++i) frame(0.5, false);

    Strings games;
    Strings covers;
    for (Said const& s : said) {
      if (s.text.starts_with("@")) {
        games.push_back(s.text);
        EXPECT_FALSE(s.covered) << s.text << " said under a cover";
      } else if (s.text.find('#') != std::string::npos) {
        EXPECT_EQ(std::count(covers.begin(), covers.end(), s.text), 0) << s.text << " said again";
        covers.push_back(s.text);
      }
    }
    EXPECT_EQ(games, game.queued) << "every line of the game once, in order";
    ctx.popTo(nullptr);
    ctx.update(0);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace orv::test
