// The hen, the farmer, the mega hen and the life of one game.
#include <algorithm>
#include <cmath>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/local_game.h"
#include "games/hen_sprint/hensprint_game.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr char const* kId = "hen_sprint";
// The whole folder is decoded ahead so that a hop never waits on the disk.
constexpr char const* kFolder = "Hensprint";
// Whole seconds, counted by updateMegaHen.
constexpr int kMegaSeconds = 15;

// Indexed by achievement number, 1 to 7. The empty entry at 0 keeps the numbers and the indexes
// equal, and 0 means "none" in gameOver.
constexpr std::array<char const*, 8> kAchievementKeys{
    "",
    "hen_sprint.ach_golden_eggs",
    "hen_sprint.ach_legs_on_fire",
    "hen_sprint.ach_feathered_rocket",
    "hen_sprint.ach_back_to_coop",
    "hen_sprint.ach_omelette",
    "hen_sprint.ach_last_stop",
    "hen_sprint.ach_mega_hen",
};

void say(Context& ctx, Speech::Voice voice, std::string const& key) {
  if (ctx.lang) voice.say(ctx.lang->get(key));
}

void stopSound(std::unique_ptr<Sound> const& s) {
  if (s) s->stop();
}

}  // namespace

HensprintGame::HensprintGame(unsigned int seed) : rng(seed), soundsReady(folderSoundsReady(kFolder)) {}

// The flag is cleared first: a callback still queued in the speech checks it and then leaves this
// object alone.
HensprintGame::~HensprintGame() {
  *alive = false;
  stopEverything();
  if (context && context->audio) context->audio->setPlace(Place::None);
}

std::string HensprintGame::quitQuestion() { return "platform.quit_game_confirm"; }

// Rows between the hen and the farmer after a hop forward, as a negative number. He gains one row
// a second, so it is also roughly the time the hen may stand still: about 30 seconds at the start,
// 7 from row 150 on.
int HensprintGame::farmerOffset(int row) {
  if (row < 50) return -30;
  if (row < 100) return -20;
  if (row < 150) return -10;
  return -7;
}

void HensprintGame::loadSounds(Context& ctx) {
  if (!ctx.audio) return;
  AudioEngine& audio = *ctx.audio;
  audio.preloadFolder(paths::soundsDir() / kFolder);
  for (std::size_t i = 0; i < jumps.size(); ++i) {
    // Indexes 0 to 4 are the plain hops jump_1 to jump_5; from 5 on come the mega hen's, so index
    // 5 is mega_jump_1. startMove draws from these same ranges.
    std::string name = i < 5 ? "jump_" + std::to_string(i + 1) : "mega_jump_" + std::to_string(i - 4);
    jumps[i] = audio.loadPlaced(hensprintSound(name), Bus::Effects);
  }
  coinSound = audio.loadPlaced(hensprintSound("coin"), Bus::Effects);
  chase = audio.loadPlaced(hensprintSound("chase"), Bus::Effects);
  if (chase) chase->setPan(2.0f);  // behind the listener
  ambience = audio.load(hensprintSound("ambience"), Bus::Ambience, false);
  if (ambience) {
    ambience->setLooping(true);
    ambience->setVolume(0.5f);
  }
}

void HensprintGame::start(Context& ctx, Mode) {
  context = &ctx;
  // The sounds are decoded on the sound loader's thread; the world, and
  // every clock of the run, begin with the frame that finds them ready.
  if (soundsReady(ctx)) return begin(ctx);
  // From here update polls soundsReady and calls begin itself.
  state = kLoading;
  say(ctx, voice(ctx), "platform.table_loading");
}

// Lanes are spawned here until nextRow reaches 15; after that movedForward spawns one more for
// each new best row.
void HensprintGame::begin(Context& ctx) {
  loadSounds(ctx);
  if (ambience) ambience->play();
  noRowBreaks = uniformInt(0, 24);
  treePitchSkip = uniformInt(0, 5);
  coinPitchSkip = uniformInt(0, 5);
  while (nextRow < 15) spawnLane(ctx);
  state = kIntroduction;
  introduction(ctx);
}

// Does nothing outside the introduction, so a start that comes after the player has already
// skipped ahead cannot restart a run.
void HensprintGame::startGame(Context& ctx) {
  if (state != kIntroduction) return;
  state = kRunning;
  introductionReplaced = false;
  say(ctx, voice(ctx), "hen_sprint.run");
  log::write("hen sprint: run");
}

void HensprintGame::input(Context& ctx, Input const& in) {
  if (in.repeat || state == kLoading) return;
  using namespace actions;
  if (state == kIntroduction) {
    if (in.down && (in.action == Activate || in.action == Select)) {
      if (ctx.speech) voice(ctx).stop();
      playOnce(ctx, "skip", 0.0f);
      startGame(ctx);
    }
    return;
  }
  if (in.down && in.action == kScoreAction) {
    if (ctx.speech && ctx.lang)
      voice(ctx).sayNow(ctx.lang->format("hen_sprint.score_info", {{"n", score()}, {"coins", coins}}));
    return;
  }
  // Relies on the four arrow actions having consecutive values from Up to Right.
  bool arrow = in.action >= Up && in.action <= Right;
  // An arrow pressed during the help only ends it. Its action is remembered because hops are made
  // on release, and this key's release is still to come.
  if (in.down && arrow && helpWait) {
    if (ctx.speech) voice(ctx).stop();
    helpWait = false;
    helpEndedBy = in.action;
    restartSounds();
    return;
  }
  if (!in.down && arrow) {
    // The release of the key that ended the help is not a hop.
    if (helpEndedBy == in.action) {
      helpEndedBy = 0;
      return;
    }
    tryMove(ctx, in.action);
  }
}

// Takes one hop at a time: a key released while the hen is in the air is dropped, not queued.
// Columns run from -2 to 2, and the border sound is panned to the side that was hit. The mega hen
// cannot go back at all.
void HensprintGame::tryMove(Context& ctx, int action) {
  if (state != kRunning || hop != kStanding) return;
  Cell to = cell;
  switch (action) {
    case actions::Up: ++to.row; break;
    case actions::Down:
      if (mega || cell.row == 0) return playOnce(ctx, "border", 0.0f);
      --to.row;
      break;
    case actions::Left:
      if (cell.column == -2) return playOnce(ctx, "border", -1.0f);
      --to.column;
      break;
    case actions::Right:
      if (cell.column == 2) return playOnce(ctx, "border", 1.0f);
      ++to.column;
      break;
    default: return;
  }
  startMove(ctx, to);
}

// During the hop `cell` stays the place left and `target` is the place aimed at; land makes them
// one. The farmer and the best row are already updated here, before the hen arrives.
void HensprintGame::startMove(Context& ctx, Cell to) {
  target = to;
  hopLeft = kHopSeconds;
  hop = kHopping;
  bounced = false;

  if (lastJump >= 0) stopSound(jumps[static_cast<std::size_t>(lastJump)]);
  lastJump = mega ? uniformInt(5, 6) : uniformInt(0, 4);
  if (auto const& jump = jumps[static_cast<std::size_t>(lastJump)]) {
    jump->stop();
    jump->setPan(columnPan(cell.column));
    jump->play();
  }

  if (to.row > cell.row) {
    movedForward(ctx, to.row);
    backSteps = 0;
    // The distance comes from the row being left: a hop from 49 to 50 still puts him 30 rows back,
    // at row 20, and the next one, from 50 to 51, only 20 back, at row 31. Each hop forward does
    // this, also over rows visited before.
    farmer = to.row + farmerOffset(cell.row);
    // Lets the chase sound start again the next time he comes near.
    warned = false;
    stopSound(chase);
  } else if (to.row < cell.row) {
    // The old value is compared, so the counts 0 and 1 pass and 2 ends the run. Hops sideways do
    // not reset the count: back, left, back, right, back is also caught.
    if (backSteps++ == 2) gameOver(ctx, true);  // the third hop back in a row
  }
}

// Called as the hop begins, so a row counts as reached even if a tree then throws the hen back.
// Rows up to the best one spawn no lane and earn nothing.
void HensprintGame::movedForward(Context& ctx, int row) {
  if (row <= bestRow) return;
  spawnLane(ctx);
  bestRow = row;
  log::write("hen sprint: row " + std::to_string(row) + ", score " + std::to_string(score()));
  if (row == 100) achievement(ctx, 2);
  if (row == 200) achievement(ctx, 3);
}

// Moves the hen along the straight line from `cell` to `target`. The tree test comes before the
// landing and applies only on the way in; a hen already bouncing would otherwise touch the same
// tree again and turn around once more.
void HensprintGame::updateHen(Context& ctx, double dt) {
  if (state != kRunning || hop == kStanding) return;
  if (hop == kHopping && touchesTree(ctx, x, y)) return bounce(ctx);
  if (hopLeft <= 0) return land(ctx);
  double p = std::clamp(1.0 - hopLeft / kHopSeconds, 0.0, 1.0);
  // Across, one column is a quarter unit, so columns -2 to 2 span -0.5 to 0.5; along the run, one
  // row is one unit.
  x = (cell.column + (target.column - cell.column) * p) / 4.0;
  y = cell.row + (target.row - cell.row) * p;
  hopLeft -= dt;
}

void HensprintGame::bounce(Context& ctx) {
  // With 30% of the hop done, 70% of the time is left; this sets it to 30%. After the swap the
  // progress reads 70% of the way from the tree to the start, which is the very same spot, so the
  // hen does not jump.
  hopLeft = std::min(kHopSeconds - hopLeft, kHopSeconds);  // the way back takes as long as the way in
  std::swap(cell, target);
  hop = kBouncing;
  bounced = true;
  log::write("hen sprint: tree, column " + std::to_string(cell.column) + ", row " + std::to_string(cell.row));
  playOnce(ctx, "bush_" + std::to_string(uniformInt(1, 2)), columnPan(cell.column));
}

// Ends both a hop and a bounce; after a bounce, `target` is the place the hen came from.
void HensprintGame::land(Context& ctx) {
  cell = target;
  hop = kStanding;
  x = cell.column / 4.0;
  y = cell.row;
  auto it = lanes.find(cell.row);
  if (it != lanes.end() && it->second.hasCoin && it->second.coinColumn == cell.column) {
    it->second.hasCoin = false;
    stopSound(it->second.coinBeacon);
    collectCoin(ctx);
  }
  // Back where it started, the hen makes no step sound: the bush was heard instead.
  if (bounced) {
    bounced = false;
    return;
  }
  if (it == lanes.end()) return;
  std::string step = it->second.kind == kRail   ? "step_rail_" + std::to_string(uniformInt(1, 9))
                     : it->second.kind == kRoad ? "step_road_" + std::to_string(uniformInt(1, 4))
                                                : "step_grass_" + std::to_string(uniformInt(1, 4));
  playOnce(ctx, step, columnPan(cell.column));
}

void HensprintGame::collectCoin(Context& ctx) {
  ++coins;
  if (ctx.storage) {
    auto& stored = ctx.storage->game(kId);
    long long before = jsonInteger<long long>(stored, "coins", 0, 0);
    stored["coins"] = before + 1;
    // The stored total before this coin is compared, so the thousandth coin earns it. Later coins
    // ask again, and achievement ignores the repeats.
    if (before >= 999) achievement(ctx, 1);
  }
  ++megaCoins;
  // 15 coins while megaCount is 0, 20 when it is 1, 25 when it is 2.
  int need = megaCount * 5 + 15;
  if (coinSound) {
    coinSound->stop();
    coinSound->setPan(columnPan(cell.column));
    // The pitch climbs from 1.0 towards 1.6 as the mega hen nears: 5 coins of 15 give 1.2.
    coinSound->setPitch(1.0f + 0.6f * std::min(static_cast<float>(megaCoins) / need, 1.0f));
    coinSound->play();
  }
  if (megaCoins == need) {
    ++megaCount;
    becomeMegaHen(ctx);
  }
}

void HensprintGame::becomeMegaHen(Context& ctx) {
  mega = true;
  megaSeconds = 0;
  megaClock = 0;
  playOnce(ctx, "mega_roar_" + std::to_string(uniformInt(1, 2)), 0.0f);
  say(ctx, voice(ctx), "hen_sprint.mega_hen");
  achievement(ctx, 7);
}

// Counts whole seconds. The roar heard at the start sounds again at second 14, as a warning that
// the power ends one second later.
void HensprintGame::updateMegaHen(Context& ctx, double dt) {
  if (!mega) return;
  megaClock += dt;
  while (mega && megaClock >= 1.0) {
    megaClock -= 1.0;
    ++megaSeconds;
    if (megaSeconds == kMegaSeconds - 1) playOnce(ctx, "mega_roar_" + std::to_string(uniformInt(1, 2)), 0.0f);
    if (megaSeconds == kMegaSeconds) mega = false;
  }
}

// Brings the farmer one row closer for each full second and ends the run when he reaches the hen's
// row. The loop catches up when several seconds have gathered, and stops as soon as the game is
// over.
void HensprintGame::updateFarmer(Context& ctx, double dt) {
  if (state != kRunning) return;
  farmerClock += dt;
  while (farmerClock >= 1.0 && state == kRunning) {
    farmerClock -= 1.0;
    if (mega) {
      backSteps = 0;
      // While the power lasts he is put back at his distance every second, so he gains nothing: at
      // row 60 he stands at 41.
      farmer = cell.row + 1 + farmerOffset(cell.row);
      continue;
    }
    farmer += 1;
    double gap = cell.row - farmer;
    if (gap <= 0) {
      gameOver(ctx, true);
    } else if (gap <= 10 && !warned) {
      warned = true;
      if (chase) {
        chase->stop();
        // Past row 150 a hop leaves a gap of 7 and the next second makes it 6, so the sound starts
        // 4 seconds in.
        chase->seek(std::max(0.0, 10.0 - gap));  // it ends as the farmer arrives
        chase->play();
      }
    }
  }
  double gap = cell.row - farmer;
  // Silent beyond 10 rows, then louder with each row he gains: a gap of 4 gives 0.6.
  if (chase) chase->setVolume(gap > 10 ? 0.0f : gap > 0 ? static_cast<float>(1.0 - gap / 10.0) : 1.0f);
}

// The first call decides how the run ended; later ones return at once, so the score is submitted
// and told once. `achieved` is the number of an achievement to grant, 0 for none.
void HensprintGame::gameOver(Context& ctx, bool caught, int achieved) {
  if (state == kOver) return;
  state = kOver;
  hop = kStanding;
  if (caught) {
    ctx.vibrate(5);
    playOnce(ctx, "cackle_" + std::to_string(uniformInt(1, 3)), columnPan(cell.column));
    if (chase) chase->setVolume(1.0f);
    say(ctx, voice(ctx), "hen_sprint.catch_" + std::to_string(uniformInt(1, 3)));
    achievement(ctx, 4);
  } else {
    if (ctx.speech) voice(ctx).pause(1.0);
    say(ctx, voice(ctx), "hen_sprint.die_" + std::to_string(uniformInt(1, 3)));
  }
  if (achieved) achievement(ctx, achieved);
  int total = score();
  if (ctx.storage && ctx.storage->submitScore(kId, total)) say(ctx, voice(ctx), "common.new_high_score");
  if (ctx.speech && ctx.lang) {
    voice(ctx).say(ctx.lang->format("common.final_score", {{"n", total}}));
    voice(ctx).pause(1.0);
  }
  log::write(std::string("hen sprint: ") + (caught ? "caught" : "crushed") + ", score " + std::to_string(total));
  // The game is marked finished only after all that was queued above has been spoken.
  then(ctx, [this] { finishedFlag = true; });
}

// Runs `fn` once the speech queued so far is over, or at once when there is no speech. The
// callback may outlive the game, and `fn` can hold `this`, so it watches `alive` through a weak
// pointer and does nothing once the game is gone.
void HensprintGame::then(Context& ctx, std::function<void()> fn) {
  if (!ctx.speech) return fn();
  voice(ctx).then([watch = std::weak_ptr<bool>(alive), fn = std::move(fn)] {
    if (auto still = watch.lock(); still && *still) fn();
  });
}

// Grants an achievement once: a number already in the stored list returns before anything is saved
// or announced. A missing or malformed list is replaced by an empty one.
void HensprintGame::achievement(Context& ctx, int number) {
  if (!ctx.storage || number < 1 || number > 7) return;
  auto& stored = ctx.storage->game(kId);
  auto& list = stored["achievements"];
  if (!list.is_array()) list = nlohmann::json::array();
  for (auto const& have : list)
    if (jsonInt64(have) == number) return;
  list.push_back(number);
  ctx.storage->save();
  log::write("hen sprint: achievement " + std::to_string(number));
  if (ctx.speech && ctx.lang) {
    voice(ctx).sound(hensprintSound("achievement"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    voice(ctx).say(ctx.lang->format("hen_sprint.achievement",
                                     {{"name", ctx.lang->get(kAchievementKeys[static_cast<std::size_t>(number)])}}));
  }
}

void HensprintGame::update(Context& ctx, double dt) {
  if (paused) return;
  if (state == kLoading) {
    if (soundsReady(ctx)) begin(ctx);
    return;
  }
  // The help is over once it has been said and nothing covers the game.
  bool const quiet = !ctx.speech || (voice(ctx).idle() && !ctx.speech->covered(owner()));
  if (introductionReplaced && state == kIntroduction && quiet) {
    // A key ended the help before the start it queued: the start follows.
    introductionReplaced = false;
    introductionEnd(ctx);
  }
  // The world stands still while the help is spoken; when it ends by itself, the run goes on from
  // here.
  if (helpWait) {
    if (!quiet) return;
    helpWait = false;
    restartSounds();
  }
  // A late frame is played in short steps, so that no vehicle can pass the
  // hen between two looks; a frame longer than a minute counts as a minute.
  double const span = dt > 0 ? std::min(dt, kMaxStep * kMaxSteps) : 0;  // no number moves nothing
  // The small subtraction keeps a frame of exactly three steps at three when the division comes
  // out a hair above. At least one step is made, even for an empty frame.
  int const steps = static_cast<int>(std::clamp(std::ceil(span / kMaxStep - 1e-9), 1.0, kMaxSteps));
  double const step = span / steps;
  for (int i = 0; i < steps; ++i) stepWorld(ctx, step);
}

// Lanes, vehicles, the beat and the beacons go on during the introduction and after the end; the
// rest needs a run. The vehicles move before the hen, and the collision check follows both, so it
// compares positions of the same moment.
void HensprintGame::stepWorld(Context& ctx, double dt) {
  updateLanes(ctx, dt);
  updateVehicles(ctx, dt);
  beatClock += dt;
  while (beatClock >= kBeatSeconds) {
    beatClock -= kBeatSeconds;
    beatOnce(ctx);
    beat = (beat + 1) % 4;
  }
  updateBeacons(dt);
  if (state != kRunning) return;
  updateHen(ctx, dt);
  if (state == kRunning) checkVehicles(ctx);
  // Before the farmer, so that in the step where the power ends he already advances normally.
  updateMegaHen(ctx, dt);
  updateFarmer(ctx, dt);
}

std::string HensprintGame::whoseTurn(Context& ctx) {
  if (state != kRunning || !ctx.lang) return {};
  return ctx.lang->format("hen_sprint.score_info", {{"n", score()}, {"coins", coins}});
}

void HensprintGame::pause(Context&) {
  paused = true;
  stopEverything();
}

void HensprintGame::resume(Context& ctx) {
  paused = false;
  // A help that was open is given up here; otherwise update would restart the sounds a second
  // time.
  helpWait = false;
  if (state == kLoading) return say(ctx, voice(ctx), "platform.table_loading");
  restartSounds();
  if (state == kIntroduction) {
    // What the cover cut of the introduction is said again, and the run
    // starts when it is over, by the callback that follows it.
  } else if (state == kOver) {
    // The end the pause cut is said again first.
    then(ctx, [this] { finishedFlag = true; });
  } else if (ctx.speech && ctx.lang) {
    voice(ctx).say(ctx.lang->format("hen_sprint.score_info", {{"n", score()}, {"coins", coins}}));
  }
}

void HensprintGame::help(Context& ctx) {
  if (ctx.speech) voice(ctx).stop();
  // The introduction, with the help in it, follows the loading.
  if (state == kLoading) return say(ctx, voice(ctx), "platform.table_loading");
  if (state == kIntroduction && ctx.speech) {
    // The help says what the introduction was saying: one or the other.
    // What the cover kept of the introduction goes, and its last words and
    // the start follow the help.
    ctx.speech->forget(owner());
    introductionReplaced = true;
    // Enter still skips it all, and is said first, as at the first start.
    voice(ctx).say(ctx.lang->get("hen_sprint.skip_hint"));
    instructions(ctx);
    soundTour(ctx);
    introductionEnd(ctx);
    return;
  }
  // Asked again while it is being said, the help only starts over: the sounds are already stopped.
  if (state == kRunning && !helpWait) {
    helpWait = true;
    stopEverything();
    if (ambience) ambience->play();
  }
  // What the help cut (the introduction's keys, the final score, the
  // callbacks behind them) is said again after it by the frame.
  instructions(ctx);
  soundTour(ctx);
}

// Only silences: the vehicles keep their elapsed time and the farmer his row, from which
// restartSounds finds the places again.
void HensprintGame::stopEverything() {
  for (auto& v : vehicles) stopSound(v.sound);
  for (auto& [row, lane] : lanes) stopSound(lane.coinBeacon);
  stopSound(chase);
  stopSound(ambience);
}

void HensprintGame::restartSounds() {
  if (ambience) ambience->play();
  for (auto& v : vehicles) {
    if (!v.active || !v.sound) continue;
    // A sound played at another pitch moves through its recording at that rate: 2 seconds at speed
    // 1.5 is 3 seconds in.
    v.sound->seek(v.elapsed * v.speed);
    v.sound->setPitch(static_cast<float>(v.speed));
    v.sound->setVolume(v.volume);
    v.sound->play();
  }
  if (warned && chase) {
    // The same place as in updateFarmer: with 4 rows left it resumes 6 seconds in. The volume
    // follows with the next step of the run.
    chase->seek(std::max(0.0, 10.0 - (cell.row - farmer)));
    chase->play();
  }
}

}  // namespace orv
