#pragma once
// Hensprint: an arcade game played alone and by ear. A hen crosses an endless
// strip of grass, road and rail lanes ahead of a farmer; everything is heard,
// nothing is drawn. The world (lanes, vehicles, beacons, collisions) is in
// world.cpp, the hen, the farmer and the game's life in game.cpp, what is
// said before a run in introduction.cpp.
//
// The state is open so that the game's tests can build a world by hand; the
// game itself is the only writer while it is played. Main thread only.

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frame/game.h"
#include "frame/input.h"

namespace orv {

// The path of one of the game's sounds.
std::filesystem::path hensprintSound(std::string const& name);

class HensprintGame : public IGame {
 public:
  struct Cell {
    int column = 0;  // -2 (left) .. 2 (right)
    int row = 0;     // 0 the start, growing forward
  };

  struct Lane {
    int kind = 0;  // kGrass, kRoad, kRail
    int row = 0;
    double speed = 1.0;
    int direction = 1;  // +1: vehicles enter on the right and leave on the left
    int carModel = 0;
    int truckModel = 0;
    double timer = 0.0;  // seconds to the next vehicle
    int groupSize = 0;
    int groupIndex = 0;
    int treeColumn = kNoColumn;
    bool hasTree = false;
    float treePitch = 1.0f;
    int coinColumn = kNoColumn;
    bool hasCoin = false;
    float coinPitch = 1.0f;
    float beaconVolume = 0.0f;
    std::unique_ptr<Sound> coinBeacon;
  };

  struct Vehicle {
    int kind = 0;  // kTruck, kTrain, kCar
    int horn = 0;
    int row = 0;
    double speed = 1.0;
    int direction = 1;
    double elapsed = 0.0;
    double duration = 0.0;
    double startX = 0.0;
    double endX = 0.0;
    double x = 0.0;
    bool first = false;
    bool honked = false;
    bool active = true;
    float volume = 0.0f;
    std::unique_ptr<Sound> sound;  // only while the vehicle can be heard
    std::string recording;         // the sound's name
    bool voiced = false;           // within hearing since its sound was made
  };

  static constexpr int kGrass = 0, kRoad = 1, kRail = 2;
  static constexpr int kTruck = 0, kTrain = 1, kCar = 2;
  static constexpr int kNoColumn = -9;
  // kLoading: the sounds are still being decoded; nothing has begun.
  static constexpr int kIntroduction = 0, kRunning = 1, kOver = 2, kLoading = 3;
  static constexpr int kStanding = 0, kHopping = 1, kBouncing = 2;
  // The key that asks for the score.
  static constexpr int kScoreAction = actions::Score;
  static constexpr double kHopSeconds = 0.2;
  static constexpr double kBeatSeconds = 0.25;
  // The world never moves by more than this at once.
  static constexpr double kMaxStep = 0.02;
  static constexpr double kMaxSteps = 3000;
  // The fastest road lane: lanes speed up until row 1000, then no more.
  static constexpr double kTopSpeed = 3.0;

  explicit HensprintGame(unsigned int seed);
  ~HensprintGame() override;

  void start(Context& ctx, Mode mode) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double seconds) override;
  // One step of the world and the hen, of at most kMaxStep.
  void stepWorld(Context& ctx, double seconds);
  void pause(Context& ctx) override;
  void resume(Context& ctx) override;
  void help(Context& ctx) override;
  // On the run, where the hen stands: the score and the coins.
  std::string whoseTurn(Context& ctx) override;
  bool realTime() const override { return true; }
  std::string quitQuestion() override;
  bool finished() override { return finishedFlag; }

  // The pan of a column, and of a position across the lane.
  static float columnPan(int column);
  static float xPan(double x);
  // 5 dB less per row ahead (d = lane row - hen row); 0 outside -1..5.
  static float rowVolume(int d);
  static float pitchAt(int index);

  // World.
  void spawnLane(Context& ctx);
  void initialiseLane(Context& ctx, Lane& lane);
  void updateLanes(Context& ctx, double seconds);
  void spawnVehicle(Context& ctx, Lane& lane, bool first);
  void updateVehicles(Context& ctx, double seconds);
  // A vehicle sounds only while it can be heard: its recording starts where
  // the vehicle is when it comes within hearing and stops when it leaves.
  void voiceVehicle(Context& ctx, Vehicle& v);
  void beatOnce(Context& ctx);
  void updateBeacons(double seconds);
  void checkVehicles(Context& ctx);
  bool touchesTree(Context& ctx, double x, double y);

  // The hen, the farmer and the game.
  void loadSounds(Context& ctx);
  // The world, its sounds and the introduction, once the sounds are ready.
  void begin(Context& ctx);
  void startGame(Context& ctx);
  void tryMove(Context& ctx, int action);
  void startMove(Context& ctx, Cell to);
  void movedForward(Context& ctx, int row);
  void updateHen(Context& ctx, double seconds);
  void bounce(Context& ctx);
  void land(Context& ctx);
  void collectCoin(Context& ctx);
  void becomeMegaHen(Context& ctx);
  void updateMegaHen(Context& ctx, double seconds);
  void updateFarmer(Context& ctx, double seconds);
  // `achieved`: an achievement the end earned, said after what ended it.
  void gameOver(Context& ctx, bool caught, int achieved = 0);
  void achievement(Context& ctx, int number);
  void stopEverything();
  void restartSounds();
  int score() const { return bestRow + coins; }

  // What is said before a run.
  void introduction(Context& ctx);
  // The introduction's last words and the start, queued after it.
  void introductionEnd(Context& ctx);
  void instructions(Context& ctx);
  void soundTour(Context& ctx);

  std::mt19937 rng;
  // Asks for the game's sounds to be decoded ahead and tells whether they
  // are; the run waits for them ("Loading…").
  std::function<bool(Context&)> soundsReady;
  Context* context = nullptr;  // the context of start, kept for the destructor
  // Watched by the code queued on the speech queue, which may outlive the game.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);

  // World.
  std::map<int, Lane> lanes;
  std::vector<Vehicle> vehicles;
  int noRowBreaks = 0;
  int treePitchSkip = 0;
  int coinPitchSkip = 0;
  int nextRow = 0;
  int safeRun = 0;

  // The hen and the game.
  int state = kIntroduction;
  bool finishedFlag = false;
  bool paused = false;
  bool helpWait = false;
  int helpEndedBy = 0;  // the arrow whose press ended the help, until its release
  // The help took the introduction's place: its end follows the help.
  bool introductionReplaced = false;
  Cell cell;
  Cell target;
  int hop = kStanding;
  double hopLeft = 0.0;
  double x = 0.0, y = 0.0;
  bool bounced = false;
  int bestRow = 0;
  int coins = 0;
  int backSteps = 0;
  int lastJump = -1;
  double beatClock = 0.0;
  int beat = 0;
  double farmer = -30.0;
  double farmerClock = 0.0;
  bool warned = false;
  bool mega = false;
  int megaSeconds = 0;
  double megaClock = 0.0;
  int megaCoins = 0;
  int megaCount = 0;

  // Sounds the game owns: five hops, then the two mega hops.
  std::array<std::unique_ptr<Sound>, 7> jumps;
  std::unique_ptr<Sound> coinSound;
  std::unique_ptr<Sound> chase;
  std::unique_ptr<Sound> ambience;

 private:
  double uniform();
  int uniformInt(int lo, int hi);
  // An index of the pitch table other than `skip`.
  int pitchIndexSkipping(int skip);
  // How far behind the hen's row the farmer restarts.
  static int farmerOffset(int row);
  // Runs `fn` once everything queued before it has been said, if the game still exists.
  void then(Context& ctx, std::function<void()> fn);
  void playOnce(Context& ctx, std::string const& name, float pan, float volume = 1.0f,
                float pitch = 1.0f);
};

}  // namespace orv
