#pragma once
// Everything that covers a game, as a table the game tests share: each case
// covers the game on top of the stack the way a player does and uncovers it
// again. With the helpers below a test checks that what the game was saying
// when it was covered is said once afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/context.h"
#include "frame/game.h"
#include "frame/game_registry.h"
#include "frame/game_screen.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "frame_fixture.h"
#include "speech/speech.h"
#include "support/recording_output.h"

namespace orv::test {

struct Cover {
  char const* name;
  std::function<void(Context&)> cover;
  // Back to the game; empty when the cover is over by itself (the help).
  std::function<void(Context&)> uncover;
  // The return says where the player is, which may repeat a line.
  bool restates = false;
  // Lines the host says under the cover: never the game's to say again.
  std::vector<std::string> hostLines = {};
};

namespace cover_detail {

inline void key(Context& ctx, Action action) {
  ctx.input(Input{action, true, false});
  ctx.input(Input{action, false, false});
}

// What a host does when the player switches views with its keys: it tells
// the core, then says the view's name with its current line at once (over
// the name the core queued), and reads another of the view's lines.
inline void switchView(Context& ctx, bool side, std::string const& name) {
  ctx.viewEntered(side, name);
  if (!side) return;
  Speech::Voice const host = ctx.speech->as(Speech::Owner::host());
  host.sayNow(name + ", Board: On this computer");
  host.sayNow("1. Ann, 40 points");
}

// The player's choice of line `line` on the menu on top.
inline void choose(Context& ctx, int line) {
  auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(menu, nullptr) << "a menu covers the game";
  menu->choose(ctx, line);
}

}  // namespace cover_detail

// The pause menu left by "resume", the leave question answered no, the
// help, the list of keys left with back, and a side view of the host left
// for the game view.
inline std::vector<Cover> gameCovers() {
  using cover_detail::choose;
  using cover_detail::key;
  return {
      {"pause menu", [](Context& c) { key(c, actions::Back); }, [](Context& c) { choose(c, 0); }},
      {"leave question answered no", [](Context& c) { key(c, actions::TableKey); }, [](Context& c) { choose(c, 1); }},
      {"help", [](Context& c) { key(c, actions::Help); }, nullptr},
      {"key list", [](Context& c) { key(c, actions::Shortcuts); }, [](Context& c) { key(c, actions::Back); }},
      {"side view", [](Context& c) { cover_detail::switchView(c, true, "Leaderboard"); },
       [](Context& c) { cover_detail::switchView(c, false, "Game"); }, true,
       {"Leaderboard", "Leaderboard, Board: On this computer", "1. Ann, 40 points"}},
  };
}

// A table game's own stop question (X), answered no.
inline Cover stopQuestionAnsweredNo() {
  return {"stop question answered no", [](Context& c) { cover_detail::key(c, actions::KeyX); },
          [](Context& c) { cover_detail::choose(c, 1); }};
}

// The text being said now and those waiting, in order.
inline std::vector<std::string> pendingTexts(Speech const& speech) {
  std::vector<std::string> out;
  if (!speech.recent.empty() && speech.saying(speech.recent.back())) out.push_back(speech.recent.back());
  for (auto const& item : speech.queued())
    if (item.kind == Speech::Item::Kind::Text) out.push_back(item.text);
  return out;
}

// Hosts a game made (and started) by the test in a game screen, so that the
// frame covers it as it covers any game. The game outlives the screen.
class BorrowedGame : public IGame {
 public:
  // It speaks as the game it runs, which queues on its own account.
  explicit BorrowedGame(IGame& game) : game(game) { speakAs(game.owner()); }
  void start(Context&, Mode) override {}
  void input(Context& ctx, Input const& in) override { game.input(ctx, in); }
  void update(Context& ctx, double seconds) override { game.update(ctx, seconds); }
  void pause(Context& ctx) override { game.pause(ctx); }
  void resume(Context& ctx) override { game.resume(ctx); }
  void help(Context& ctx) override { game.help(ctx); }
  bool keepsProgress(Context& ctx) override { return game.keepsProgress(ctx); }
  std::string quitQuestion() override { return game.quitQuestion(); }
  bool finished() override { return game.finished(); }
  bool realTime() const override { return game.realTime(); }

 private:
  IGame& game;
};

// Pushes a game screen over `game`; the returned entry must outlive it.
inline std::unique_ptr<GameInfo> hostGame(Context& ctx, IGame& game, std::string const& id) {
  auto info = std::make_unique<GameInfo>();
  info->id = id;
  IGame* const g = &game;
  info->make = [g] { return std::make_unique<BorrowedGame>(*g); };
  ctx.push(makeGameScreen(*info, IGame::Mode::New, nullptr));
  return info;
}

// Each of `cut` is in `heard` as often as in `cut`: said once more, not
// lost and not doubled.
inline void expectSaidOnce(std::vector<std::string> const& cut, std::vector<std::string> const& heard,
                           bool restated = false) {
  for (auto const& line : cut) {
    auto const times = std::count(heard.begin(), heard.end(), line);
    auto const wanted = std::count(cut.begin(), cut.end(), line);
    if (restated) {
      EXPECT_GE(times, wanted) << line;
    } else {
      EXPECT_EQ(times, wanted) << line;
    }
  }
}

// One moment of a game (a move, a result, the game's end) met under each
// cover in turn.
struct Moment {
  // A fresh game on the stack, brought to the moment: its narration queued.
  std::function<void()> reach;
  // Runs the uncovered game on; false when it never went past the moment.
  std::function<bool()> goOn;
  // After the stack has been emptied: lets the game go (may be empty).
  std::function<void()> leave;
};

// The first line of the moment is begun and the cover cuts it; once the game
// is uncovered and has gone on, every line pending at the cover has been
// said exactly once.
inline void underEachCover(Context& ctx, Speech& speech, RecordingOutput& output, Moment const& m,
                           std::vector<Cover> const& ownCovers = {}) {
  std::vector<Cover> covers = gameCovers();
  covers.insert(covers.end(), ownCovers.begin(), ownCovers.end());
  for (Cover const& c : covers) {
    SCOPED_TRACE(c.name);
    m.reach();
    speech.update(0.01);
    std::vector<std::string> const cut = pendingTexts(speech);
    ASSERT_FALSE(cut.empty()) << "the moment is being said";
    output.calls.clear();
    c.cover(ctx);
    if (c.uncover) c.uncover(ctx);
    EXPECT_TRUE(m.goOn()) << "the game went on past the moment";
    std::vector<std::string> const heard = output.spoken();
    expectSaidOnce(cut, heard, c.restates);
    for (std::string const& line : c.hostLines)
      EXPECT_LE(std::count(heard.begin(), heard.end(), line), 1) << "said again as the game's: " << line;
    ctx.popTo(nullptr);
    ctx.update(0);
    if (m.leave) m.leave();
  }
}

}  // namespace orv::test
