/*
 * Checks the rules of the hen game by setting a game object's fields directly and then stepping it
 * with input and update calls. Time passes in the steps the tests hand in, so catches, fades and
 * timers can be placed to a fraction of a second. The fixture ties the shared context to its own
 * storage and haptics list, and the tests read results from the game's fields, the stored
 * achievements, the spoken lines and the mixed sound. Later tests host the game among the
 * context's screens, so that help and other covers can interrupt it and the speech can be followed
 * to its end.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "base/storage.h"
#include "cover_cases.h"
#include "frame_fixture.h"
#include "games/hen_sprint/hensprint_game.h"

namespace orv::test {
namespace {

using Game = HensprintGame;

// Members are destroyed in reverse order, so the game goes before the storage and the haptics list
// it reaches through the context.
class HensprintTest : public FrameTest {
 protected:
  HensprintTest() {
    ctx.storage = &storage;
    ctx.vibrateHost = [this](Haptic kind) { haptics.push_back(kind); };
    settings.vibration = true;
  }

  // A running game on a flat grass field, with nothing random left to happen.
  void running() {
    // The context is set here because these tests skip start(). Position, farmer and clocks keep
    // the values of a new game: row 0, with the farmer 30 rows behind. Tests further up the field
    // replace the lanes and must move nextRow along with them.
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

  // A hop begins when the key is let go, so both halves are sent. The frames then run until the
  // hen stands again or the game ends, for at most 100 frames or one second, which keeps a hop
  // that never lands from hanging the test.
  void hop(Action action) {
    game.input(ctx, {action, true, false});
    game.input(ctx, {action, false, false});
    for (int i = 0; i < 100 && game.hop != Game::kStanding && game.state == Game::kRunning; ++i)
      game.update(ctx, 0.01);
  }

  // A vehicle with direction 1 drives from 24 down to -28.5, which is 52.5 units in 7 seconds or
  // 7.5 units a second. The x given here serves tests that call checkVehicles directly. Tests that
  // let updateVehicles place the car must set elapsed to match, because the position follows from
  // it.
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

  // The ids come back in stored order, so a comparison also checks the order in which they were
  // earned and that none is stored twice.
  std::vector<long long> achievements() {
    std::vector<long long> out;
    for (auto const& a : storage.game("hen_sprint")["achievements"]) out.push_back(a.get<long long>());
    return out;
  }

  Storage storage;
  std::vector<Haptic> haptics;
  Game game{12345u};
};

// Rows are generated one at a time and each is checked as the newest entry of the map, which is
// ordered by row. The seeds are fixed, so a failure repeats.
TEST_F(HensprintTest, GeneratedWorldsKeepTheirRules) {
  for (unsigned seed = 0; seed < 20; ++seed) {
    Game g(seed);
    // Twenty seeds take both skips through all six values. The offset of three keeps the two
    // different: seed 4 gives 4 for trees and 1 for coins.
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
        // The skipped pitch must not turn up on a generated tree, and the same holds below for
        // coins with their own skip.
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

// Covers three separate rules, clearing the vehicles between them so that one car cannot affect
// the next check.
TEST_F(HensprintTest, VehiclesFadeBehindHonkAheadAndHitByTheirBody) {
  running();
  // A cell holds column and row. Column 1 lies at x = 0.25, so x and y are set to agree with it.
  game.cell = {1, 5};
  game.x = 0.25, game.y = 5;

  // Two rows behind: fades by 1 - 10 dt a frame; one row behind stays put.
  game.vehicles.push_back(car(3, 10, 1));
  game.vehicles.push_back(car(4, 10, 1));
  // Starting from full volume, one frame of 0.01 s takes off 10 * 0.01 = 0.1 and leaves 0.9.
  game.vehicles[0].volume = 1.0f;
  game.updateVehicles(ctx, 0.01);
  EXPECT_NEAR(game.vehicles[0].volume, 0.9f, 1e-5);
  EXPECT_NEAR(game.vehicles[1].volume, 0.56234f, 1e-5);
  game.vehicles.clear();

  // A car 0.05 from the hen's column, coming her way: it honks once.
  auto honking = car(5, 0, 1);
  // From 24 to 0.3 is 23.7 units, which at 7.5 units a second takes 3.16 s. The hen stands at 0.25
  // and the car moves toward smaller x, so it is 0.05 short of her.
  honking.elapsed = (24 - 0.3) / (52.5 / 7);  // x = 0.3
  game.vehicles.push_back(std::move(honking));
  // A step of zero seconds works out the position from elapsed without driving the car any
  // further.
  game.updateVehicles(ctx, 0.0);
  EXPECT_TRUE(game.vehicles[0].honked);
  game.vehicles.clear();

  // Half-way through a hop, a car body over the hen's x hits only near the lane.
  struct Case {
    double y;
    bool hit;
  };
  // The lane is row 5. At y = 4.575 the hen is 0.425 away and is hit, at 4.555 she is 0.445 away
  // and is missed, so the edge of the body lies between the two.
  for (Case c : {Case{5.0 - 0.375 - 0.05, true}, Case{5.0 - 0.375 - 0.07, false}}) {
    // A hit leaves the game over, so each case has to start from a running state again.
    game.state = Game::kRunning;
    game.vehicles.clear();
    game.vehicles.push_back(car(5, 0.25, 1));
    game.y = c.y;
    game.checkVehicles(ctx);
    EXPECT_EQ(game.state == Game::kOver, c.hit) << c.y;
  }
}

// The farmer starts 30 rows behind and the hen never moves. The two steps add up to exactly 30 s,
// with a check half a second before the end.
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
  // The key is sent by hand and no frame follows, so the catch has to happen within input itself.
  // Going through hop() would also allow it to happen in a later update.
  game.input(ctx, {actions::Down, true, false});
  game.input(ctx, {actions::Down, false, false});
  EXPECT_EQ(game.state, Game::kOver) << "the third hop back is caught before it lands";
}

TEST_F(HensprintTest, AForwardHopIntoATreeCountsAndBouncesBack) {
  running();
  game.cell = {0, 120};
  game.y = 120;
  game.bestRow = 120;
  // The old rows are dropped and nextRow is moved to 135 below, so the next generated lane joins
  // directly onto the fifteen laid here.
  game.lanes.clear();
  for (int row = 120; row < 135; ++row) game.lanes[row].row = row;
  game.lanes[121].hasTree = true;
  // Column 0 is the hen's own column, so the tree stands straight ahead of her.
  game.lanes[121].treeColumn = 0;
  game.nextRow = 135;
  hop(actions::Up);
  EXPECT_EQ(game.bestRow, 121);
  // The farmer was still at his starting place. Reaching row 121 pulls him up to ten rows behind
  // the best row, even though the hen herself is thrown back to 120.
  EXPECT_EQ(game.farmer, 111);
  EXPECT_EQ(game.cell.row, 120) << "bounced back to where it started";
  EXPECT_EQ(std::count(haptics.begin(), haptics.end(), 1), 1);
  // Lanes are added as the best row rises. It rose by one, from 120 to 121, so one lane was made
  // although the hen did not stay there.
  EXPECT_EQ(game.lanes.rbegin()->first, 135) << "one new lane";

  // The mega hen knocks the tree down and goes on.
  game.mega = true;
  hop(actions::Up);
  EXPECT_EQ(game.cell.row, 121);
  EXPECT_FALSE(game.lanes[121].hasTree);
}

TEST_F(HensprintTest, CoinsMakeTheMegaHenAndAchievementsCountOnce) {
  running();
  // With 998 already saved, the second coin collected here is the thousandth in all, well before
  // the fifteenth of this game brings the mega hen.
  storage.game("hen_sprint")["coins"] = 998;
  for (int i = 0; i < 14; ++i) game.collectCoin(ctx);
  EXPECT_FALSE(game.mega);
  EXPECT_EQ(achievements(), (std::vector<long long>{1})) << "the thousandth coin in all";
  game.collectCoin(ctx);
  EXPECT_TRUE(game.mega) << "the fifteenth coin of a game";
  EXPECT_EQ(achievements(), (std::vector<long long>{1, 7}));

  // The two steps make fifteen seconds in all, which ends the mega hen but is still too short for
  // the farmer to reach row 0.
  game.update(ctx, 14.0);
  EXPECT_TRUE(game.mega);
  game.update(ctx, 1.0);
  EXPECT_FALSE(game.mega) << "fifteen seconds";
  // These are coins 16 to 19. The second mega hen comes after five more coins, not after another
  // fifteen, and it adds no second entry to the achievements.
  for (int i = 0; i < 4; ++i) game.collectCoin(ctx);
  EXPECT_FALSE(game.mega);
  game.collectCoin(ctx);
  EXPECT_TRUE(game.mega) << "the twentieth coin";
  EXPECT_EQ(achievements(), (std::vector<long long>{1, 7}));
  EXPECT_EQ(storage.game("hen_sprint")["coins"], 998 + 20);
}

// Two games share one storage. The first writes the instructed flag, and the second must find it
// there and leave the lessons out.
TEST_F(HensprintTest, TheFirstGameTeachesAndSkippingStillRemembers) {
  Game first(3u);
  first.start(ctx, IGame::Mode::New);
  drain();
  auto heard = spoken();
  auto intro = std::find(heard.begin(), heard.end(), "hen_sprint.intro_1");
  auto taught = std::find(heard.begin(), heard.end(), "hen_sprint.instructions");
  ASSERT_NE(intro, heard.end());
  // A line that was never said would be found at the end of the list, which is not before the
  // introduction, so this also proves that the instructions were spoken.
  EXPECT_LT(taught, intro);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.front(), "hen_sprint.skip_hint") << "the way past the long first time comes first";
  EXPECT_EQ(first.state, Game::kRunning) << "the end of the introduction starts the run";
  EXPECT_TRUE(storage.game("hen_sprint")["instructed"].get<bool>());

  // Forgetting the first game's speech makes the counts of zero below speak for the second game
  // alone.
  output.calls.clear();
  Game second(4u);
  second.start(ctx, IGame::Mode::New);
  second.input(ctx, {actions::Activate, true, false});
  EXPECT_EQ(second.state, Game::kRunning) << "Enter skips";
  drain();
  heard = spoken();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "hen_sprint.instructions"), 0);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "hen_sprint.skip_hint"), 0);
}

TEST_F(HensprintTest, NothingBeginsBeforeTheSoundsAreReadyAndTheClocksStartWithTheRun) {
  storage.game("hen_sprint")["instructed"] = true;
  Game g(7u);
  bool ready = false;
  int asked = 0;
  // The replaced check lets the test decide when loading ends, and it counts how often the game
  // asks.
  g.soundsReady = [&](Context&) {
    ++asked;
    return ready;
  };
  g.start(ctx, IGame::Mode::New);
  EXPECT_EQ(g.state, Game::kLoading);
  drain();
  EXPECT_EQ(spoken(), (std::vector<std::string>{"platform.table_loading"}));

  // However long the loading, and whatever the player presses meanwhile.
  g.update(ctx, 120.0);
  // Keys, pause, resume and help must neither start the run nor be kept for later while the sounds
  // load.
  for (Action a : {actions::Activate, actions::Up, Game::kScoreAction}) {
    g.input(ctx, {a, true, false});
    g.input(ctx, {a, false, false});
  }
  g.pause(ctx);
  g.resume(ctx);
  g.help(ctx);
  g.update(ctx, 120.0);
  EXPECT_EQ(g.state, Game::kLoading);
  EXPECT_TRUE(g.lanes.empty());
  // After 240 s of loading the farmer is still at his starting place. Had his clock run, he would
  // have passed row 0 long ago.
  EXPECT_EQ(g.farmer, -30.0);
  EXPECT_EQ(g.farmerClock, 0.0);
  EXPECT_EQ(g.beatClock, 0.0);
  EXPECT_EQ(g.bestRow, 0);
  EXPECT_GE(asked, 3) << "every frame asks again";

  ready = true;
  drain();
  clearSpoken();
  g.update(ctx, 0.01);
  EXPECT_EQ(g.state, Game::kIntroduction);
  EXPECT_EQ(g.nextRow, 15) << "the world is made with the frame that finds the sounds";
  drain();
  auto const heard = spoken();
  EXPECT_EQ(heard.front(), "hen_sprint.intro_1");
  EXPECT_EQ(g.state, Game::kRunning);
  EXPECT_EQ(g.farmer, -30.0) << "the farmer sets out with the run";
}

TEST_F(HensprintTest, ALateFrameAtRowAThousandStillHitsTheCarCrossingTheHen) {
  // Lanes stop speeding up at row 1000.
  for (unsigned seed = 0; seed < 5; ++seed) {
    Game g(seed);
    // Starting at 2900, the 300 lanes end at row 3199, far above the row where the speed stops
    // growing, so an unlimited speed would show here.
    g.nextRow = 2900;
    for (int i = 0; i < 300; ++i) {
      g.spawnLane(ctx);
      auto const& lane = g.lanes.rbegin()->second;
      if (lane.kind == Game::kRoad) {
        ASSERT_LE(lane.speed, Game::kTopSpeed) << lane.row;
      }
    }
  }

  running();
  game.lanes.clear();
  for (int row = 995; row < 1015; ++row) game.lanes[row].row = row;
  game.nextRow = 1015;
  game.cell = {0, 1000};
  game.x = 0, game.y = 1000;
  game.bestRow = 1000;
  game.farmer = 990;
  // The fastest car, 2 units short of the hen's column: its body passes her
  // within about 40 ms, well inside one 250 ms frame.
  auto fast = car(1000, 2, 1);
  fast.speed = Game::kTopSpeed;
  fast.duration = 7 / fast.speed;
  // The elapsed time is worked out backwards from the place wanted: 24 - 2 = 22 units already
  // driven, divided by this car's units per second. The car therefore starts at x = 2 whatever the
  // top speed is.
  fast.elapsed = (24 - 2) / (52.5 / fast.duration);
  game.vehicles.push_back(std::move(fast));
  // By the end of this one frame the car has left the hen behind. A check of the final position
  // alone would find no contact, so the whole path within the frame has to count.
  game.update(ctx, 0.25);
  EXPECT_EQ(game.state, Game::kOver) << "crushed, not passed through";
}

// A truck or a train that crushes the hen earns its achievement, said after
// what crushed her, never before.
TEST_F(HensprintTest, AnAchievementOfTheCrushIsSaidAfterIt) {
  for (auto const& [kind, key] : {std::pair{Game::kTruck, "hen_sprint.ach_omelette"},
                                  std::pair{Game::kTrain, "hen_sprint.ach_last_stop"}}) {
    SCOPED_TRACE(key);
    // A new game for each vehicle is needed because a crush ends the game.
    Game g(3u);
    g.context = &ctx;
    for (int row = 0; row < 15; ++row) g.lanes[row].row = row;
    g.nextRow = 15;
    g.state = Game::kRunning;
    g.cell = {0, 5};
    g.x = 0, g.y = 5;
    // The train's body trails its front by 3 to 17 units.
    Game::Vehicle v = car(5, kind == Game::kTrain ? -10 : 0, 1);
    v.kind = kind;
    g.vehicles.push_back(std::move(v));
    // Speech left from the vehicle before would otherwise be heard in this round and could pass
    // for its crush line.
    speech.stopAll();
    output.calls.clear();
    g.checkVehicles(ctx);
    ASSERT_EQ(g.state, Game::kOver);
    drain();
    std::vector<std::string> const said = spoken();
    std::string const earned = ctx.lang->format("hen_sprint.achievement", {{"name", ctx.lang->get(key)}});
    auto const achieved = std::find(said.begin(), said.end(), earned);
    ASSERT_NE(achieved, said.end()) << earned;
    // Any of the three crush lines will do, but the search stops at the achievement, so a line
    // said after it does not count.
    bool crushedBefore = false;
    for (auto it = said.begin(); it != achieved; ++it)
      for (char const* die : {"hen_sprint.die_1", "hen_sprint.die_2", "hen_sprint.die_3"})
        crushedBefore = crushedBefore || *it == ctx.lang->get(die);
    EXPECT_TRUE(crushedBefore) << "the achievement came before the crush";
  }
}

// A recording of one second of silence and then one second of tone.
void writeHalfToneWav(std::filesystem::path const& path) {
  std::filesystem::create_directories(path.parent_path());
  constexpr int kRate = 48000;
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  // The samples start as zeros, so the silence needs no writing. The tone begins after 440 whole
  // waves, where the sine is zero, and so sets in without a jump.
  std::vector<float> samples(2 * kRate);
  for (std::size_t i = kRate; i < samples.size(); ++i)
    samples[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / kRate));
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  // Closing completes the file, which has to happen before the game opens it.
  sf_close(file);
}

// The recording is written first so that the game can find it when the car comes within hearing.
// Its silent first half tells a sound started at the right place from one started at its
// beginning.
TEST_F(HensprintTest, AVehicleSoundsOnlyWithinHearingAndStartsWhereItIs) {
  writeHalfToneWav(app.path() / "Sounds" / "Hensprint" / "car_1_rl.wav");
  running();
  Game::Lane& lane = game.lanes[8];
  lane.kind = Game::kRoad;
  game.spawnVehicle(ctx, lane, true);
  game.vehicles.back().kind = Game::kCar;  // the recording written above
  game.vehicles.back().recording = "car_1_rl";
  // This reference stays valid only while no vehicle is added or removed. The check of the list's
  // size near the end relies on the same car still being there.
  Game::Vehicle& v = game.vehicles.back();
  game.updateVehicles(ctx, 0.01);
  EXPECT_EQ(v.sound, nullptr) << "eight rows ahead nothing can be heard";
  EXPECT_LT(peak(), 1e-4f);

  // Within hearing after 1.2 s on the road: the tone of its second half.
  v.elapsed = 1.2;
  game.cell.row = 4;
  game.updateVehicles(ctx, 0.01);
  ASSERT_NE(v.sound, nullptr);
  EXPECT_TRUE(v.sound->isPlaying());
  EXPECT_GT(peak(), 0.01f) << "started where the vehicle is, not at the recording's beginning";

  // Left behind: it fades and lets its voice go.
  game.cell.row = 10;
  // The car is now two rows behind and loses a tenth of full volume a frame, so about ten frames
  // are enough and 40 leave room. The car itself stays active and only its sound goes.
  for (int i = 0; i < 40 && v.sound; ++i) game.updateVehicles(ctx, 0.01);
  EXPECT_EQ(v.sound, nullptr);
  EXPECT_TRUE(game.vehicles.size() == 1 && game.vehicles[0].active);
  EXPECT_LT(peak(), 1e-4f);
}

TEST_F(HensprintTest, TheArrowThatEndsTheHelpDoesNotHop) {
  running();
  hop(actions::Up);
  hop(actions::Up);
  // Three downs in a row would get the hen caught if they counted as hops back, so they also show
  // that backSteps is left alone.
  for (Action key : {actions::Up, actions::Down, actions::Down, actions::Down}) {
    game.help(ctx);
    ASSERT_TRUE(game.helpWait);
    hop(key);
    EXPECT_FALSE(game.helpWait);
    EXPECT_EQ(game.cell.row, 2) << "the key only ended the help";
    EXPECT_EQ(game.backSteps, 0);
    EXPECT_EQ(game.state, Game::kRunning);
  }
  hop(actions::Down);
  EXPECT_EQ(game.cell.row, 1) << "the next press hops again";
}

// Help cuts whatever is being said. Before the run, the cut lines must follow it and then start
// the run, and after the end, the score must follow it and then close the game.
TEST_F(HensprintTest, HelpBeforeTheRunStillStartsItAndHelpAfterTheEndStillCloses) {
  storage.game("hen_sprint")["instructed"] = true;
  Game g(7u);
  auto info = hostGame(ctx, g, "hen_sprint");
  g.start(ctx, IGame::Mode::New);
  ASSERT_EQ(g.state, Game::kIntroduction);
  output.calls.clear();
  keyOnTop(actions::Help);
  drain();
  EXPECT_EQ(g.state, Game::kRunning) << "the run starts once the help has been said";
  // The keys of the introduction, which the help cut, come after it, before "Go!".
  auto heard = spoken();
  auto const keys = std::find(heard.begin(), heard.end(), "hen_sprint.intro_2");
  auto const go = std::find(heard.begin(), heard.end(), "hen_sprint.run");
  ASSERT_NE(keys, heard.end());
  EXPECT_LT(std::find(heard.begin(), heard.end(), "hen_sprint.instructions"), keys);
  EXPECT_LT(keys, go);
  // The first game is taken off the screens before the second is hosted, so that the next help key
  // reaches the second.
  ctx.popTo(nullptr);
  ctx.update(0);

  running();
  info = hostGame(ctx, game, "hen_sprint");
  game.gameOver(ctx, true);
  output.calls.clear();
  keyOnTop(actions::Help);  // at once: the crash's lines are cut
  drain();
  EXPECT_TRUE(game.finished()) << "the game still ends after the help";
  heard = spoken();
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "common.final_score"), 1)
      << "the score the help cut is said after it, once";
  EXPECT_LT(std::find(heard.begin(), heard.end(), "hen_sprint.instructions"),
            std::find(heard.begin(), heard.end(), "common.final_score"));
  ctx.popTo(nullptr);
  ctx.update(0);
}

// A cover during the first introduction keeps it: the run starts only when
// all of it has been said.
TEST_F(HensprintTest, WhateverCoversTheIntroductionTheRunStartsAfterIt) {
  for (Cover const& c : gameCovers()) {
    SCOPED_TRACE(c.name);
    // The game before this one in the loop has already been taught, so the flag is put back to get
    // the long introduction again.
    storage.game("hen_sprint")["instructed"] = false;
    Game g(7u);
    auto info = hostGame(ctx, g, "hen_sprint");
    g.start(ctx, IGame::Mode::New);
    // A short step gets the introduction under way, so the cover interrupts it instead of coming
    // before it.
    speech.update(0.01);
    ASSERT_EQ(g.state, Game::kIntroduction);
    output.calls.clear();
    c.cover(ctx);
    // Some covers have nothing to take away. For the others, a frame under the cover must not
    // start the run.
    if (c.uncover) {
      ctx.update(0.01);
      EXPECT_EQ(g.state, Game::kIntroduction) << "not started under the cover";
      c.uncover(ctx);
    }
    EXPECT_EQ(g.state, Game::kIntroduction) << "not started by the cover's end";
    for (int i = 0; i < 4; ++i) drain();  // the help says the long first lessons again
    EXPECT_EQ(g.state, Game::kRunning);
    auto const heard = spoken();
    // The lessons the cover cut are heard once more, from the help or from
    // the introduction, never from both.
    for (char const* line : {"hen_sprint.instructions", "hen_sprint.intro_1", "hen_sprint.intro_2", "hen_sprint.run"})
      EXPECT_EQ(std::count(heard.begin(), heard.end(), line), 1) << line;
    EXPECT_LT(std::find(heard.begin(), heard.end(), "hen_sprint.intro_2"),
              std::find(heard.begin(), heard.end(), "hen_sprint.run"));
    ctx.popTo(nullptr);
    ctx.update(0);
  }
}

TEST_F(HensprintTest, WhateverCoversTheGamesEndItIsSaidOnceAndTheGameClosesAfterIt) {
  // Both are kept outside the lambdas because reach fills them and goOn still needs the game after
  // reach has returned.
  std::unique_ptr<Game> g;
  std::unique_ptr<GameInfo> info;
  underEachCover(ctx, speech, output,
                 Moment{.reach =
                            [&] {
                              // The field is the same flat one that running() lays, built on a new
                              // game because a finished one cannot be ended again.
                              g = std::make_unique<Game>(7u);
                              g->context = &ctx;
                              for (int row = 0; row < 15; ++row) {
                                Game::Lane lane;
                                lane.row = row;
                                g->lanes[row] = std::move(lane);
                              }
                              g->nextRow = 15;
                              g->safeRun = 1000;
                              g->state = Game::kRunning;
                              info = hostGame(ctx, *g, "hen_sprint");
                              g->gameOver(ctx, false);
                            },
                        .goOn =
                            [&] {
                              // The help and its tour come first.
                              for (int i = 0; i < 20000 && !ctx.screens.empty(); ++i) ctx.update(0.05);
                              // The loop allows up to 1000 s of game time. Stopping at that limit
                              // with a screen still open returns false, as does a game that closed
                              // without being finished.
                              return ctx.screens.empty() && g->finished();
                            },
                        .leave = [&] { g.reset(); }});
}

TEST_F(HensprintTest, TheSixteenthCoinRisesTowardTheNextMegaHen) {
  loud("Hensprint/coin");
  running();
  // The sounds are loaded by hand because running() skips start(), and only after the tone has
  // been put in place.
  game.loadSounds(ctx);
  ASSERT_NE(game.coinSound, nullptr);
  // How long the 50 ms tone sounds in the mix tells its pitch.
  auto pitchHeard = [this] {
    // The mix holds two channels side by side, so index / 2 is the frame. The tone lasts 2400
    // frames at pitch 1, and a higher pitch shortens it: 1500 frames give 1.6. Only the first and
    // last loud frames count, so zero crossings between them do no harm. Silence gives 0.
    std::vector<float> const out = mix(9600);
    long first = -1, last = -1;
    for (std::size_t i = 0; i < out.size(); ++i) {
      if (std::fabs(out[i]) < 1e-3f) continue;
      if (first < 0) first = static_cast<long>(i / 2);
      last = static_cast<long>(i / 2);
    }
    return first < 0 ? 0.0 : 2400.0 / static_cast<double>(last - first + 1);
  };
  // Listening after each coin lets its tone ring out, so that two tones never overlap and spoil
  // the measured length.
  for (int i = 1; i <= 15; ++i) {
    game.collectCoin(ctx);
    double const heard = pitchHeard();
    if (i == 1) {
      // The pitch rises by 0.6 over the fifteen coins, so the first is heard at 1.04 and the last
      // at 1.6.
      EXPECT_NEAR(heard, 1.0 + 0.6 / 15, 0.02);
    } else if (i == 15) {
      EXPECT_NEAR(heard, 1.6, 0.03);
    }
  }
  ASSERT_TRUE(game.mega);
  game.collectCoin(ctx);
  // Sixteen of twenty gives 1.48. Counting again from the last mega hen, as one of five, would
  // give 1.12 and fail.
  EXPECT_NEAR(pitchHeard(), 1.0 + 0.6 * 16 / 20, 0.03) << "16 of the 20 coins to the next mega hen";
}

}  // namespace
}  // namespace orv::test
