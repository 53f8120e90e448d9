#pragma once
// A game played on this computer. One object is one game being played: made
// by its registry entry, owned by the game screen that runs it and destroyed
// with that screen. The game screen hands it the start, key events, frames,
// pauses and resumptions, and asks it to save and say goodbye when the
// player leaves.

#include <cstdint>
#include <string>
#include <vector>

#include "frame/speaker.h"

namespace orv {

struct Context;
struct Display;
struct Input;

class IGame : public Speaker {
 public:
  enum class Mode : std::int32_t {
    New = 0,
    Continue = 1,  // continue the stored progress
  };

  // A game's lines are its own: only it drops them (see Speech::Owner).
  IGame() : Speaker(Speech::Owner::makeGame()) {}
  virtual ~IGame();

  // The game screen became top for the first time.
  virtual void start(Context& ctx, Mode mode) = 0;
  // Every key event for the game screen except a fresh press of back.
  virtual void input(Context& ctx, Input const& in) = 0;
  // Every frame while the game screen is top, also while it is leaving.
  virtual void update(Context& ctx, double seconds) = 0;
  // A screen that is not a dialog covers the game.
  virtual void pause(Context& ctx) = 0;
  // The game is top again after a pause.
  virtual void resume(Context& ctx) = 0;
  virtual void help(Context& ctx) = 0;
  // What is still true of the game (see Screen::stillTrue); none by default.
  virtual std::vector<std::string> stillTrue(Context& ctx);
  // Whose turn it is or what the player is at (a bet, a run's score), said
  // with the game's name back in the game view; none by default.
  virtual std::string whoseTurn(Context& ctx);
  // First step of leaving at the player's request. False when the progress
  // could not be kept because the game's list of saved tables is full: the
  // game screen then says so ("<id>.local_too_many") and stays, and the
  // player's next request to leave leaves without saving.
  virtual bool saveProgress(Context& ctx);
  // Leaving now would keep the game's progress. False only when it would
  // have to be saved and the list of saved tables is full: the game screen
  // then warns before it asks, and its question says the game will be lost.
  virtual bool keepsProgress(Context& ctx);
  // After progress was saved and speech stopped: true when a goodbye was
  // queued, and the game screen leaves once it has been spoken.
  virtual bool farewell(Context& ctx);
  // Before speech stops on the way out: the lines telling what was already
  // decided (a hand's outcome) not yet heard to their end. The game screen
  // says them once after the stop, before the goodbye.
  virtual std::vector<std::string> unheardResults(Context& ctx);
  // The phrase key of the quit confirmation.
  virtual std::string quitQuestion();
  // Asked after every update: the game has ended by itself.
  virtual bool finished() = 0;
  // On its way out (stopped, ended, saved to leave): it takes no more moves
  // and says its last words, and the menu below comes once they are said.
  virtual bool leaving() const;
  // Called after the game screen has set the title.
  virtual void display(Context& ctx, Display& d) const;
  // A game played against the clock: it is paused while a side view of the
  // host has the keys, as under a covering screen. Turn-based games go on.
  virtual bool realTime() const;
};

}  // namespace orv
