// The lanes, the vehicles, the beacons and what the hen runs into.
#include <algorithm>
#include <cmath>

#include "audio/audio_engine.h"
#include "base/paths.h"
#include "frame/context.h"
#include "games/hen_sprint/hensprint_game.h"

namespace orv {

namespace {

// Grows the strip of lanes, sends vehicles along them and tests what the hen runs into.
// updateLanes counts down each lane's timer and calls spawnVehicle, which adds to the list that
// updateVehicles moves, voices and prunes and that checkVehicles tests. Loudness follows a row's
// distance from the hen's cell, while the collision tests use continuous positions in which
// columns lie 0.25 apart and rows 1 apart. The random choices share one generator, so adding or
// reordering a draw changes the world a seed gives.
constexpr std::array<float, 5> kColumnPan{-1.0f, -0.66f, 0.0f, 0.66f, 1.0f};
constexpr std::array<float, 6> kRowVolume{1.0f, 0.56234f, 0.31623f, 0.17783f, 0.1f, 0.056234f};
constexpr std::array<float, 6> kPitch{0.8f, 0.9f, 1.0f, 1.1f, 1.2f, 1.3f};
// Rows behind the newest lane that are kept.
constexpr int kLanesKept = 20;

// A sound left behind the hen fades out over about a quarter of a second.
float fadeBehind(float volume, double dt) {
  // The cap of 1 keeps a long step from turning the volume negative. With steps of 0.02 s each
  // call keeps 80%, so 0.56 falls below the 0.05 cut-off in 11 steps; the exact 0 then lets
  // voiceVehicle drop the sound.
  volume += (0.0f - volume) * static_cast<float>(std::min(10.0 * dt, 1.0));
  return volume < 0.05f ? 0.0f : volume;
}

// Where a vehicle's body lies along the lane.
std::pair<double, double> body(HensprintGame::Vehicle const& v) {
  // s is the sign of travel along x. A car's x is its front, a truck reaches 0.375 ahead of x, and
  // a train lies 3 to 17 behind it. The ends come back sorted because checkVehicles relies on from
  // <= to.
  double s = v.direction == 1 ? -1.0 : 1.0;
  double a = 0, b = 0;
  switch (v.kind) {
    case HensprintGame::kCar: a = v.x - 0.75 * s, b = v.x; break;
    case HensprintGame::kTruck: a = v.x - 1.125 * s, b = v.x + 0.375 * s; break;
    default: a = v.x - 17 * s, b = v.x - 3 * s; break;
  }
  return {std::min(a, b), std::max(a, b)};
}

}  // namespace

std::filesystem::path hensprintSound(std::string const& name) { return paths::sound("Hensprint/" + name); }

float HensprintGame::columnPan(int column) { return kColumnPan[std::clamp(column, -2, 2) + 2]; }

float HensprintGame::xPan(double x) {
  // Column c stands at x = c / 4, so 4x recovers the column: 0.3 gives 1.2, then column 1. The
  // clamp comes before the cast, so a distant vehicle pans fully to its side.
  double c = std::round(4.0 * x);  // half away from zero
  return columnPan(static_cast<int>(std::clamp(c, -2.0, 2.0)));
}

float HensprintGame::rowVolume(int d) {
  if (d == -1) return kRowVolume[1];
  return d >= 0 && d <= 5 ? kRowVolume[static_cast<std::size_t>(d)] : 0.0f;
}

float HensprintGame::pitchAt(int index) { return kPitch[static_cast<std::size_t>(std::clamp(index, 0, 5))]; }

double HensprintGame::uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }

int HensprintGame::uniformInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

int HensprintGame::pitchIndexSkipping(int skip) {
  // Draws from five values and shifts those at or above skip up by one, so the other indices of
  // 0..5 stay equally likely. With skip 2, a draw of 2 becomes 3.
  int k = uniformInt(0, 4);
  return k >= skip ? k + 1 : k;
}

void HensprintGame::spawnLane(Context& ctx) {
  int r = nextRow;
  // Row 0 always opens a run of 5 to 9 grass lanes, and so does every 50th row unless noRowBreaks
  // is set.
  if (r == 0 || (r % 50 == 0 && noRowBreaks == 0)) safeRun = uniformInt(5, 9);
  int kind = kGrass;
  if (safeRun >= 1) {
    --safeRun;
  } else {
    double u = uniform();
    // The road share grows from 30% at the start to 85% from row 1000 on; rail stays at 5% and
    // grass takes the rest.
    if (u < 0.3 + 0.55 * std::min(r / 1000.0, 1.0))
      kind = kRoad;
    else if (u >= 0.95)
      kind = kRail;
  }
  // A lane already stored under this row is about to be overwritten, so its beacon is stopped
  // first.
  if (auto old = lanes.find(r); old != lanes.end() && old->second.coinBeacon) old->second.coinBeacon->stop();
  Lane& lane = lanes[r];
  lane = Lane{};
  lane.kind = kind;
  lane.row = r;
  initialiseLane(ctx, lane);
  nextRow = r + 1;
  if (lanes.size() > kLanesKept) {
    if (auto gone = lanes.find(r - kLanesKept); gone != lanes.end()) {
      if (gone->second.coinBeacon) gone->second.coinBeacon->stop();
      lanes.erase(gone);
    }
  }
}

void HensprintGame::initialiseLane(Context& ctx, Lane& lane) {
  int r = lane.row;
  if (r == 0) return;
  // The slowest is 0.5 everywhere; the upper limit is 1.0 in rows 1 to 9, 2.0 at row 500 and
  // kTopSpeed from row 1000. Rail lanes keep the default 1.0.
  if (lane.kind == kRoad)
    lane.speed = 0.5 + (0.5 + std::min(0.02 * std::floor(r / 10.0), kTopSpeed - 1.0)) * uniform();
  if (lane.kind != kGrass) {
    lane.direction = uniform() < 0.5 ? 1 : -1;
    lane.truckModel = uniformInt(0, 4);
    lane.carModel = uniformInt(0, 3);
    if (lane.kind == kRoad) {
      lane.timer = 5.0 * uniform();
    } else {
      // Drawn in a statement of its own, so the order of the two draws is fixed; operands of one
      // expression may be evaluated in either order.
      double u1 = uniform();
      lane.timer = u1 + 10.0 + 10.0 * uniform();
    }
  } else if (uniform() < 0.5) {
    lane.treeColumn = uniformInt(-2, 2);
    lane.hasTree = true;
    lane.treePitch = pitchAt(pitchIndexSkipping(treePitchSkip));
  }
  if (uniform() < 0.25) {
    // A coin never shares the tree's column. At least four columns remain, so the index below is
    // always valid.
    std::vector<int> free;
    for (int c = -2; c <= 2; ++c)
      if (!(lane.hasTree && c == lane.treeColumn)) free.push_back(c);
    lane.coinColumn = free[static_cast<std::size_t>(uniformInt(0, static_cast<int>(free.size()) - 1))];
    lane.hasCoin = true;
    lane.coinPitch = pitchAt(pitchIndexSkipping(coinPitchSkip));
    if (ctx.audio) lane.coinBeacon = ctx.audio->loadPlaced(hensprintSound("coin_beacon"), Bus::EffectsDry);
    if (lane.coinBeacon) {
      lane.coinBeacon->setPan(columnPan(lane.coinColumn));
      lane.coinBeacon->setPitch(lane.coinPitch);
      // Silent until updateBeacons sets the volume from the hen's distance.
      lane.coinBeacon->setVolume(0.0f);
    }
  }
}

void HensprintGame::updateLanes(Context& ctx, double dt) {
  for (auto& [row, lane] : lanes) {
    if (lane.kind == kGrass) continue;
    lane.timer -= dt;
    // The timer is added to, not reset, so time overshot counts towards the next vehicle. Each
    // pass adds at least 0.5 s, which ends the loop.
    while (lane.timer <= 0) {
      if (lane.kind == kRoad) {
        double f = std::clamp(row / 1000.0, 0.0, 1.0);
        if (lane.groupSize == 0) {
          double u = uniform();
          double single = 0.6 - 0.5 * f;
          // Groups of one, two and three have chances of 60, 30 and 10% at the start, and 10, 40
          // and 50% from row 1000 on.
          lane.groupSize = u < single ? 1 : u < single + 0.3 + 0.1 * f ? 2 : 3;
          lane.groupIndex = 0;
        }
        spawnVehicle(ctx, lane, lane.groupIndex == 0);
        ++lane.groupIndex;
        if (lane.groupIndex < lane.groupSize) {
          lane.timer += 0.5;
        } else {
          lane.groupSize = 0;
          // The gap after a group is 2.5 to 12.5 s at first and shrinks to 2.5 to 4.5 s.
          lane.timer += 2.5 + (10.0 - 8.0 * f) * uniform();
        }
      } else {
        int d = row - cell.row;
        // The bell rings as the train spawns. The train covers 90 units in 9 s, so its front
        // reaches the middle of the lane about 3.45 s later.
        if (d >= -1 && d <= 5) playOnce(ctx, "bell", 0.0f, rowVolume(d));
        spawnVehicle(ctx, lane, false);
        lane.timer += 10.0 + 10.0 * uniform();
      }
    }
  }
}

void HensprintGame::spawnVehicle(Context& ctx, Lane& lane, bool first) {
  Vehicle v;
  std::string name;
  if (lane.kind == kRail) {
    v.kind = kTrain;
    v.duration = 9.0;
    name = "train";
  } else {
    v.kind = uniform() < 0.5 ? kCar : kTruck;
    if (v.kind == kCar) {
      v.horn = uniformInt(0, 4);
      name = "car_" + std::to_string(lane.carModel + 1);
    } else {
      name = "truck_" + std::to_string(lane.truckModel + 1);
    }
    // A road vehicle crosses 52.5 units in this time: 7.5 units a second at speed 1, and 15 at
    // speed 2.
    v.duration = 7.0 / lane.speed;
  }
  name += lane.direction == 1 ? "_rl" : "_lr";
  double reach = v.kind == kTrain ? 31.5 : 24.0;
  double leave = v.kind == kTrain ? 58.5 : 28.5;
  v.startX = lane.direction == 1 ? reach : -reach;
  v.endX = lane.direction == 1 ? -leave : leave;
  v.x = v.startX;
  v.row = lane.row;
  v.speed = lane.speed;
  v.direction = lane.direction;
  v.first = first;
  v.volume = rowVolume(lane.row - cell.row);
  v.recording = std::move(name);
  voiceVehicle(ctx, v);
  vehicles.push_back(std::move(v));
}

void HensprintGame::voiceVehicle(Context& ctx, Vehicle& v) {
  // Clearing voiced lets the recording be loaded again if the vehicle comes back within hearing.
  if (v.volume <= 0.0f || !v.active) {
    if (v.sound) v.sound->stop();
    v.sound.reset();
    v.voiced = false;
    return;
  }
  if (!v.voiced) {
    v.voiced = true;  // once per time within hearing, even when the file is missing
    if (ctx.audio) v.sound = ctx.audio->load(hensprintSound(v.recording), Bus::Effects, false);
    if (!v.sound) return;
    // The recording lasts the vehicle's crossing at its pitch.
    v.sound->setPitch(static_cast<float>(v.speed));
    // The recording runs at the vehicle's speed, so 1.5 s into a crossing at speed 2 it must start
    // at 3.0 s.
    v.sound->seek(v.elapsed * v.speed);
    v.sound->setVolume(v.volume);
    v.sound->play();
    return;
  }
  if (v.sound) v.sound->setVolume(v.volume);
}

void HensprintGame::updateVehicles(Context& ctx, double dt) {
  for (auto& v : vehicles) {
    if (!v.active) continue;
    v.x = v.startX + (v.endX - v.startX) * std::clamp(v.elapsed / v.duration, 0.0, 1.0);
    int d = v.row - cell.row;
    if (d >= -1)
      v.volume = rowVolume(d);
    else
      v.volume = fadeBehind(v.volume, dt);
    voiceVehicle(ctx, v);

    if (v.kind != kTrain && v.first && !v.honked && v.row == cell.row && state == kRunning) {
      double hen = cell.column / 4.0;
      double gap = v.direction == 1 ? v.x - hen : hen - v.x;
      // The right-hand side is the distance covered in one second, so the first vehicle of a group
      // honks once, when it is less than a second from the hen's column.
      if (gap > 0 && gap < std::abs(v.endX - v.startX) / v.duration) {
        v.honked = true;
        std::string honk = v.kind == kCar ? "honk_car_" + std::to_string(v.horn + 1) : "honk_truck";
        playOnce(ctx, honk, v.direction == 1 ? 1.0f : -1.0f);
      }
    }

    v.elapsed += dt;
    if (v.elapsed > v.duration) {
      v.active = false;
      // Being inactive now, the vehicle has its sound stopped and released here, before it is
      // erased below.
      voiceVehicle(ctx, v);
    }
  }
  std::erase_if(vehicles, [](Vehicle const& v) { return !v.active; });
}

void HensprintGame::beatOnce(Context& ctx) {
  if (state != kRunning) return;
  for (auto& [row, lane] : lanes) {
    // Adding 4 keeps the remainder in 0..3 for negative rows too. The four rows from the hen's
    // onward have different remainders, so no two trees sound on the same beat.
    if (((row % 4) + 4) % 4 != beat) continue;
    int d = row - cell.row;
    if (lane.hasTree && d >= 0 && d <= 3 && ctx.audio)
      ctx.audio->playOnce(hensprintSound("tree_beacon"), Bus::EffectsDry, columnPan(lane.treeColumn),
                          0.5f * rowVolume(d), lane.treePitch, 1.0f, 0.0);
    if (lane.hasCoin && lane.coinBeacon) {
      lane.coinBeacon->stop();
      lane.coinBeacon->play();
    }
  }
}

void HensprintGame::updateBeacons(double dt) {
  for (auto& [row, lane] : lanes) {
    if (!lane.coinBeacon) continue;
    int d = row - cell.row;
    if (d < 0)
      lane.beaconVolume = fadeBehind(lane.beaconVolume, dt);
    else
      lane.beaconVolume = d <= 5 ? rowVolume(d) : 0.0f;
    // The stored volume keeps following the hen outside a run, but the beacon itself is muted.
    lane.coinBeacon->setVolume(state == kRunning ? lane.beaconVolume : 0.0f);
  }
}

bool HensprintGame::touchesTree(Context& ctx, double hx, double hy) {
  // In mid-hop the hen lies between two rows and both are tested; on a whole row they coincide.
  for (int row : {static_cast<int>(std::floor(hy)), static_cast<int>(std::ceil(hy))}) {
    auto it = lanes.find(row);
    if (it == lanes.end()) continue;
    Lane& lane = it->second;
    if (!lane.hasTree || std::abs(hx - lane.treeColumn / 4.0) > 0.1375 || std::abs(hy - row) > 0.1375) continue;
    ctx.vibrate(1);
    if (mega) {
      // A mega hen flattens the tree: it stops sounding on the beat, and false lets her pass.
      lane.hasTree = false;
      return false;
    }
    return true;
  }
  return false;
}

void HensprintGame::checkVehicles(Context& ctx) {
  double nearRows = mega ? 0.875 : 0.4375;
  // reach is a squared distance: 0.0625 normally and 0.5 for a mega hen. nearRows is that distance
  // plus the vehicle's half depth of 0.375, so the early skip loses no hit.
  double reach = mega ? 0.25 : 0.00390625;
  bool hit = false;
  int achieved = 0;
  for (auto& v : vehicles) {
    if (!v.active || std::abs(v.row - y) >= nearRows) continue;
    auto [from, to] = body(v);
    double dx = x < from ? from - x : x > to ? x - to : 0.0;
    double dy = std::max(std::abs(y - v.row) - 0.375, 0.0);
    if (dx * dx + dy * dy > reach) continue;
    if (mega) {
      ctx.vibrate(2);
      // Only marked here, since the loop is still walking the list; updateVehicles erases it
      // later.
      v.active = false;
      if (v.sound) v.sound->stop();
      int d = v.row - cell.row;
      float volume = d == -1 || (d >= 0 && d <= 5) ? rowVolume(d) : 0.3f;
      playOnce(ctx, v.kind == kTrain ? "train_explosion" : "crash_" + std::to_string(uniformInt(1, 3)),
               xPan(v.x), volume);
      continue;
    }
    hit = true;
    // The first truck or train hit decides the achievement; a car alone leaves it at 0. gameOver
    // waits until after the loop, so hitting several vehicles ends the run once.
    if (achieved == 0 && v.kind == kTruck) achieved = 5;
    if (achieved == 0 && v.kind == kTrain) achieved = 6;
  }
  if (!hit) return;
  ctx.vibrate(2);
  playOnce(ctx, "cackle_" + std::to_string(uniformInt(1, 3)), xPan(x));
  gameOver(ctx, false, achieved);
}

void HensprintGame::playOnce(Context& ctx, std::string const& name, float pan, float volume, float pitch) {
  if (ctx.audio) ctx.audio->playOnce(hensprintSound(name), Bus::Effects, pan, volume, pitch, 1.0f, 0.0);
}

}  // namespace orv
