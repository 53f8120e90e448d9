#pragma once
// The referee of an archery match as the match screen sees it: the game
// server (OnlineHost) or the local referee with its bots (LocalHost). Both
// deliver the same "archery_" events, which the screen drains every frame,
// and take the player's draw, aim, shot, giving up, save and leave. The
// screen owns its host. Main thread only.

#include <string>
#include <vector>

#include "net/records.h"

namespace orv {

struct Context;

class ArcheryHost {
 public:
  virtual ~ArcheryHost() = default;

  // The local player's name, compared (folded) with the events' names.
  virtual std::string myName() const = 0;
  // False: the referee cannot be reached; the screen returns to its parent.
  virtual bool connected() const = 0;
  // False: the player no longer sits at the table; the screen closes.
  virtual bool seated() const = 0;
  // "archery", "archery_intermediate" or "archery_advanced".
  virtual std::string gameId() const = 0;
  // The archers in seat order.
  virtual std::vector<std::string> players() const = 0;
  // Where an archer's sounds are heard from.
  virtual float seatPan(std::string const& name) const = 0;
  virtual float seatDistance(std::string const& name) const = 0;
  // The player and arrow of the last turn; the player is empty when no turn
  // is running.
  virtual std::string const& currentPlayer() const = 0;
  virtual int currentArrow() const = 0;
  // Moves the oldest waiting event into `out`; false when none waits.
  virtual bool nextGameEvent(net::GameEvent& out) = 0;
  // Once per frame with the frame's seconds, before the events are drained.
  virtual void update(Context& ctx, double dt) = 0;
  // The player starts drawing (false) or lets the bow down (true).
  virtual void draw(bool cancel) = 0;
  // The draw is complete: the aim sweep begins.
  virtual void aim() = 0;
  // The release after `elapsed` seconds of aiming; answered by "archery_shot".
  virtual void shoot(double elapsed) = 0;
  // The player gives up the match.
  virtual void quit() = 0;
  // Keeps the match to be continued later; answered by "archery_saved".
  virtual void save() = 0;
  // The player leaves the table.
  virtual void leave() = 0;
  // Leaving now keeps the match to be continued later: false only for a
  // local match the full list of saved matches has no room for.
  virtual bool leavingKeeps(Context&) { return true; }
  // Chooses the online wording and the turn timer.
  virtual bool isOnline() const = 0;
};

}  // namespace orv
