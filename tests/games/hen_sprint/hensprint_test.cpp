#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "base/storage.h"
#include "frame_fixture.h"
#include "games/hen_sprint/hensprint_game.h"

namespace orv::test {
namespace {

using Game = HensprintGame;

class HensprintTest : public FrameTest {
 protected:
  HensprintTest() {
    ctx.storage = &storage;
    ctx.vibrateHost = [this](Haptic kind) { haptics.push_back(kind); };
    settings.vibration = true;
  }

  // A running game on a flat grass field, with nothing random left to happen.
  void running() {
    game.context = &ctx;
    for (int row = 0; row < 15; ++row) {
      Game::Lane lane;
      lane.row = row;
      game.lanes[row] = std::move(lane);
    }
    game.nextRow = 15;
    game.safeRun = 1000;
    game.state = Game::kRunning;
  }

  void hop(Action action) {
    game.input(ctx, {action, true, false});
    game.input(ctx, {action, false, false});
    for (int i = 0; i < 100 && game.hop != Game::kStanding && game.state == Game::kRunning; ++i)
      game.update(ctx, 0.01);
  }

  Game::Vehicle car(int row, double x, int direction) {
    Game::Vehicle v;
    v.kind = Game::kCar;
    v.row = row;
    v.direction = direction;
    v.duration = 7;
    v.startX = direction == 1 ? 24 : -24;
    v.endX = direction == 1 ? -28.5 : 28.5;
    v.x = x;
    v.first = true;
    return v;
  }

  std::vector<long long> achievements() {
    std::vector<long long> out;
    for (auto const& a : storage.game("hen_sprint")["achievements"]) out.push_back(a.get<long long>());
    return out;
  }

  Storage storage;
  std::vector<Haptic> haptics;
  Game game{12345u};
};

TEST_F(HensprintTest, GeneratedWorldsKeepTheirRules) {
  for (unsigned seed = 0; seed < 20; ++seed) {
    Game g(seed);
    g.treePitchSkip = static_cast<int>(seed % 6);
    g.coinPitchSkip = static_cast<int>((seed + 3) % 6);
    std::set<float> treePitches;
    for (int i = 0; i < 300; ++i) {
      g.spawnLane(ctx);
      ASSERT_LE(g.lanes.size(), 21u);
      auto const& lane = g.lanes.rbegin()->second;
      if (lane.row < 5) {
        EXPECT_EQ(lane.kind, Game::kGrass) << lane.row;
      }
      if (lane.row == 0) {
        EXPECT_FALSE(lane.hasTree || lane.hasCoin);
      }
      if (lane.hasTree) {
        EXPECT_EQ(lane.kind, Game::kGrass);
        EXPECT_NE(lane.coinColumn, lane.treeColumn);
        EXPECT_NE(lane.treePitch, Game::pitchAt(g.treePitchSkip));
      }
      if (lane.hasCoin) {
        EXPECT_NE(lane.coinPitch, Game::pitchAt(g.coinPitchSkip));
      }
      if (lane.kind == Game::kRail) {
        EXPECT_TRUE(lane.timer >= 10 && lane.timer < 21) << lane.timer;
      }
    }
    EXPECT_EQ(g.lanes.size(), 20u) << "the newest row and the nineteen before it";
  }
}

TEST_F(HensprintTest, VehiclesFadeBehindHonkAheadAndHitByTheirBody) {
  running();
  game.cell = {1, 5};
  game.x = 0.25, game.y = 5;

  // Two rows behind: fades by 1 - 10 dt a frame; one row behind stays put.
  game.vehicles.push_back(car(3, 10, 1));
  game.vehicles.push_back(car(4, 10, 1));
  game.vehicles[0].volume = 1.0f;
  game.updateVehicles(ctx, 0.01);
  EXPECT_NEAR(game.vehicles[0].volume, 0.9f, 1e-5);
  EXPECT_NEAR(game.vehicles[1].volume, 0.56234f, 1e-5);
  game.vehicles.clear();

  // A car 0.05 from the hen's column, coming her way: it honks once.
  auto honking = car(5, 0, 1);
  honking.elapsed = (24 - 0.3) / (52.5 / 7);  // x = 0.3
  game.vehicles.push_back(std::move(honking));
  game.updateVehicles(ctx, 0.0);
  EXPECT_TRUE(game.vehicles[0].honked);
  game.vehicles.clear();

  // Half-way through a hop, a car body over the hen's x hits only near the lane.
  struct Case {
    double y;
    bool hit;
  };
  for (Case c : {Case{5.0 - 0.375 - 0.05, true}, Case{5.0 - 0.375 - 0.07, false}}) {
    game.state = Game::kRunning;
    game.vehicles.clear();
    game.vehicles.push_back(car(5, 0.25, 1));
    game.y = c.y;
    game.checkVehicles(ctx);
    EXPECT_EQ(game.state == Game::kOver, c.hit) << c.y;
  }
}

TEST_F(HensprintTest, TheFarmerCatchesAHenLeftOnTheStart) {
  running();
  game.update(ctx, 29.5);
  EXPECT_EQ(game.state, Game::kRunning);
  game.update(ctx, 0.5);
  EXPECT_EQ(game.state, Game::kOver) << "caught 30 s after the start on row 0";
  EXPECT_EQ(achievements(), (std::vector<long long>{4}));
}

TEST_F(HensprintTest, TheThirdHopBackInARowIsCaught) {
  running();
  hop(actions::Up);
  hop(actions::Up);
  hop(actions::Up);
  EXPECT_EQ(game.bestRow, 3);
  hop(actions::Down);
  hop(actions::Down);
  EXPECT_EQ(game.state, Game::kRunning);
  game.input(ctx, {actions::Down, true, false});
  game.input(ctx, {actions::Down, false, false});
  EXPECT_EQ(game.state, Game::kOver) << "the third hop back is caught before it lands";
}

TEST_F(HensprintTest, AForwardHopIntoATreeCountsAndBouncesBack) {
  running();
  game.cell = {0, 120};
  game.y = 120;
  game.bestRow = 120;
  game.lanes.clear();
  for (int row = 120; row < 135; ++row) game.lanes[row].row = row;
  game.lanes[121].hasTree = true;
  game.lanes[121].treeColumn = 0;
  game.nextRow = 135;
  hop(actions::Up);
  EXPECT_EQ(game.bestRow, 121);
  EXPECT_EQ(game.farmer, 111);
  EXPECT_EQ(game.cell.row, 120) << "bounced back to where it started";
  EXPECT_EQ(std::count(haptics.begin(), haptics.end(), 1), 1);
  EXPECT_EQ(game.lanes.rbegin()->first, 135) << "one new lane";

  // The mega hen knocks the tree down and goes on.
  game.mega = true;
  hop(actions::Up);
  EXPECT_EQ(game.cell.row, 121);
  EXPECT_FALSE(game.lanes[121].hasTree);
}

TEST_F(HensprintTest, CoinsMakeTheMegaHenAndAchievementsCountOnce) {
  running();
  storage.game("hen_sprint")["coins"] = 998;
  for (int i = 0; i < 14; ++i) game.collectCoin(ctx);
  EXPECT_FALSE(game.mega);
  EXPECT_EQ(achievements(), (std::vector<long long>{1})) << "the thousandth coin in all";
  game.collectCoin(ctx);
  EXPECT_TRUE(game.mega) << "the fifteenth coin of a game";
  EXPECT_EQ(achievements(), (std::vector<long long>{1, 7}));

  game.update(ctx, 14.0);
  EXPECT_TRUE(game.mega);
  game.update(ctx, 1.0);
  EXPECT_FALSE(game.mega) << "fifteen seconds";
  for (int i = 0; i < 4; ++i) game.collectCoin(ctx);
  EXPECT_FALSE(game.mega);
  game.collectCoin(ctx);
  EXPECT_TRUE(game.mega) << "the twentieth coin";
  EXPECT_EQ(achievements(), (std::vector<long long>{1, 7}));
  EXPECT_EQ(storage.game("hen_sprint")["coins"], 998 + 20);
}

TEST_F(HensprintTest, TheFirstGameTeachesAndSkippingStillRemembers) {
  Game first(3u);
  first.start(ctx, IGame::Mode::New);
  drain();
  auto heard = spoken();
  auto intro = std::find(heard.begin(), heard.end(), "hen_sprint.intro_1");
  auto taught = std::find(heard.begin(), heard.end(), "hen_sprint.instructions");
  ASSERT_NE(intro, heard.end());
  EXPECT_LT(taught, intro);
  EXPECT_EQ(first.state, Game::kRunning) << "the end of the introduction starts the run";
  EXPECT_TRUE(storage.game("hen_sprint")["instructed"].get<bool>());

  output.calls.clear();
  Game second(4u);
  second.start(ctx, IGame::Mode::New);
  second.input(ctx, {actions::Activate, true, false});
  EXPECT_EQ(second.state, Game::kRunning) << "Enter skips";
  drain();
  heard = spoken();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "hen_sprint.instructions"), 0);
}

}  // namespace
}  // namespace orv::test
