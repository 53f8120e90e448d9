#pragma once
// The screen on which every archery match is played, online or at a local
// table, over the referee it owns. Holding the shoot key draws the bow; once
// drawn, the aim sweeps and is heard as a looping target sound; letting the
// key go releases the arrow and the referee answers with its result. On a
// host that reports no key releases a press draws and the next press, once
// the bow is drawn, shoots; Escape lets the bow down. Every
// frame the screen takes the referee's events and narrates them
// (match_narration.cpp), answers the player's questions, offers a pause
// menu, and fills the archery target of the display. The crowd of the
// stands is its ambience, in a reverberant place.
//
// The screen closes when the referee becomes unreachable (back to its
// parent), when the player no longer sits at the table, and once the last
// words of a saved or finished match have been said. Main thread only.

#include <array>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "frame/input.h"
#include "frame/screen.h"
#include "games/archery/aim_model.h"
#include "games/archery/archery_host.h"
#include "net/records.h"

namespace orv {

class AudioEngine;

class ArcheryOnline : public Screen {
 public:
  enum class Phase { Idle = 0, Ready = 1, Drawing = 2, Aiming = 3, Released = 4 };

  struct Standing {
    int total = 0;
    int roundScore = 0;
    bool out = false;
  };

  // Action numbers the screen answers itself.
  static constexpr int kWhoseTurn = actions::WhoseTurn;
  static constexpr int kStandings = actions::Score;
  static constexpr int kSave = actions::Save;
  static constexpr int kRoundInfo = actions::Round;
  static constexpr double kTurnSeconds = 90;
  static constexpr double kIdlePrompt = 20;

  ArcheryOnline(Context& ctx, Screen* parent, std::unique_ptr<ArcheryHost> host);
  ~ArcheryOnline() override;

  void enter(Context& ctx, bool back) override;
  void hide(Context& ctx) override;
  void input(Context& ctx, Input const& in) override;
  void update(Context& ctx, double dt) override;
  void help(Context& ctx) override;
  void where(Context& ctx) override;
  // Whose arrow it is.
  std::vector<std::string> stillTrue(Context& ctx) override;
  std::string title(Context& ctx) override;
  void display(Context& ctx, Display& d) override;
  bool quitLocal(Context& ctx) override;
  // Until the player leaves, what a cover cut is said again on the return.
  // Leaving, it keeps its voice only to say the results the way out cut.
  bool keepsVoice() const override { return !leaving || closeAfterSpeech; }

  // The narration of one referee event; live false while catching up after
  // a pause, when the others' drawing is not heard (a shot, a save and the
  // end are all said).
  void onEvent(Context& ctx, net::GameEvent const& event, bool live);
  bool isMe(std::string const& name) const;
  // The player's line in the standings: under the player's own name, else
  // the first whose name folds to it; null when there is none.
  Standing const* myStanding() const;
  // The standings as one spoken line.
  std::string standingsText(Context& ctx) const;

  // The state is open for the screen's tests.
  Screen* parent;
  std::unique_ptr<ArcheryHost> host;
  AudioEngine* audio;
  std::string myName;
  std::string gameId = "archery";
  std::mt19937 rng;
  Phase phase = Phase::Idle;
  bool closing = false;
  bool closeAfterSpeech = false;
  // The player chose to leave: until the referee lets the player go the
  // screen takes no keys but the pause menu's and says nothing more.
  bool leaving = false;
  // Told once that leaving would not save the match (the list is full).
  bool warnedUnsaved = false;
  // The player gave up: nothing more of the match is said to the player's
  // own play (no turn, no place), only the referee's word that the player
  // is out.
  bool gaveUp = false;
  std::vector<std::string> players;
  std::map<std::string, Standing> standings;
  int round = 0;
  int requirement = 15;
  int myRoundScore = 0;
  // The round's points were said at the turn of its last arrow: a miss
  // with it leaves them as they were, unsaid again.
  bool roundScoreTold = false;
  int arrow = 1;
  // The player's turns given so far: a turn's prompt is said only while its
  // turn is the latest.
  int turnsGiven = 0;
  // Tells the queued checks whether the screen still exists.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  double start = 0;
  int direction = 1;
  int drawIndex = 0;
  // Without key releases: the shoot key's repeats came since the draw
  // began, so the end of the hold (a release with the repeat flag) shoots.
  bool shootHeld = false;
  double drawElapsed = 0;
  double drawLength = 1.0;
  archery::Sweep sweep;
  double aimTime = 0;
  double idleTime = 0;
  std::array<std::unique_ptr<Sound>, 4> drawSounds;
  std::array<std::unique_ptr<Sound>, 4> cancelSounds;
  std::unique_ptr<Sound> target;
  std::unique_ptr<Sound> crowd;
  std::unique_ptr<Sound> crowdSecond;
  // The shots' results not yet heard to their end (the player's and the
  // others'): decided, they outlast the key that stops the match's lines.
  std::vector<std::string> results;
  // The last shot's lines as said, the player's or another's.
  std::string lastShot;

 private:
  // Stops the match's lines, then says again the shots' results the stop
  // cut or left unsaid: the draw of the next arrow, a save or leaving must
  // not make the last arrow seem to have done nothing.
  void stopKeepingResults(Context& ctx);
  void beginDraw(Context& ctx);
  void cancelDraw(Context& ctx);
  void release(Context& ctx);
  void completeDraw();
  // Abandons a draw or aim without a sound of its own: the screen is hidden
  // or a question covers it.
  void abandonDraw();
  void pushPause(Context& ctx);
  // A local match the full list cannot keep: the first request to leave is
  // answered with the warning and the way to make room, and the screen
  // stays (true); after that, leaving loses it.
  bool warnBeforeLosing(Context& ctx);
  void leaveMatch(Context& ctx);
  void shot(Context& ctx, net::GameEvent const& event);
  void end(Context& ctx, net::GameEvent const& event);
  void updateStandings(net::GameEvent const& event);
  int randomInt(int lo, int hi);
  std::string levelName(Context& ctx) const;
  // Whose arrow it is; none between turns.
  std::string arrowText(Context& ctx) const;
};

// The match screen over `host`, returning to `parent`.
std::unique_ptr<Screen> makeArcheryTable(Context& ctx, Screen* parent, std::unique_ptr<ArcheryHost> host);
// The spoken list "a, b and c" ("archery.online_and" before the last name).
std::string archeryNameList(Context& ctx, std::vector<std::string> const& names);

}  // namespace orv
