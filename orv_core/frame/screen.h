#pragma once
// Everything the player meets (a menu, a game, a dialog, a lobby list) is a
// screen on the context's stack. The stack owns its screens and deletes a
// removed one only after the call that removed it has returned, so a screen
// may pop itself and go on running to the end of its call. All screen code
// runs on the host's main thread.

#include <functional>
#include <string>
#include <vector>

#include "frame/speaker.h"

namespace orv {

struct Context;
struct Display;
struct Input;

class Screen : public Speaker {
 public:
  virtual ~Screen() = default;

  // Becomes the top screen: back is false when it was just pushed or put in
  // by replace, true when the screens above it were removed or the host asked
  // for a refresh.
  virtual void enter(Context& ctx, bool back) = 0;
  // Another screen was pushed over it.
  virtual void hide(Context& ctx);
  // A key event that no global action took.
  virtual void input(Context& ctx, Input const& in) = 0;
  // Once per frame while on top, or under a dialog when it asks for it.
  virtual void update(Context& ctx, double seconds);
  // True keeps the screen running while a dialog menu covers it.
  virtual bool updatesUnderDialog() const;
  // A screen with a voice of its own (a game): whatever covers it, a dialog
  // included, hides it, holds what it was saying and the callbacks queued
  // behind that, and gives them back, to be said once, when it is uncovered
  // (before it is entered again). False once it is leaving: what it held is
  // then forgotten.
  virtual bool keepsVoice() const;
  // A game that goes on behind whatever covers it (an online table, whose
  // clock is the server's): it is updated under the cover, its lines kept.
  virtual bool goesOnUnderCover() const;
  virtual void help(Context& ctx);
  // The player came back to the game view: say where they are.
  virtual void where(Context& ctx);
  // What is still true of the game it runs (whose turn, the player's hand,
  // what is asked of them), told back from a cover that left older lines
  // to the history; none for a screen that runs no game.
  virtual std::vector<std::string> stillTrue(Context& ctx);
  // The host switched between the game view and a side view
  // (`Context::sideView` tells which has the keys now).
  virtual void viewChanged(Context& ctx);
  virtual std::string title(Context& ctx);
  // A sound name looped on the music bus while the screen leads the stack;
  // empty for silence.
  virtual std::string music();
  virtual void display(Context& ctx, Display& d);
  // The host activated displayed line `line`.
  virtual void choose(Context& ctx, int line);
  // The screen reader's focus moved onto displayed line `line`.
  virtual void focus(Context& ctx, int line);
  // The table key away from an online table; true when the screen took it.
  virtual bool quitLocal(Context& ctx);
  // True for the screens of a local table, whose host is the local player.
  virtual bool hostsLocally();
  // Before leaving an online table: a screen with a goodbye plays it, runs
  // `then` afterwards and answers true; false tells the caller to leave now.
  virtual bool farewell(Context& ctx, std::function<void(Context&)> then);
  // The host changed something under the screen (settings, language) and
  // asks for it to be presented again: enters it again as on a return. A
  // screen whose entry starts or resumes something (a game that resumes only
  // after a pause, a latency run in progress) overrides this to present
  // itself without starting anything again.
  virtual void refresh(Context& ctx);

  // This screen's page in the manual, without extension; empty when it has
  // none (the page of a screen further down is used then).
  std::string manualPage;
  // The cover this screen opened over the game beneath it, when it was
  // pushed over one; the context hands it on to a screen that replaces this
  // one, and it closes when this screen leaves the stack.
  Speech::Cover over;
};

}  // namespace orv
