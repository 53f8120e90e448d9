#include "frame/context.h"

#include "net/online_client.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "audio/audio_engine.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/settings.h"
#include "frame/global_actions.h"
#include "frame/menu_screen.h"
#include "frame/radio_frame.h"
#include "speech/speech.h"

namespace orv {

namespace {

bool isMenu(Screen const* s) { return dynamic_cast<MenuScreen const*>(s) != nullptr; }

Screen* topOf(std::vector<std::unique_ptr<Screen>> const& screens) {
  return screens.empty() ? nullptr : screens.back().get();
}

// One failing screen must not stall the rest of the frame.
void updateScreen(Context& ctx, Screen& s, double seconds) {
  try {
    s.update(ctx, seconds);
  } catch (std::exception const& e) {
    log::write(std::string("screens: update failed: ") + e.what());
  } catch (...) {
    log::write("screens: update failed");
  }
}

}  // namespace

Context::~Context() {
  musicName.clear();
  music.reset();
  deleteRetired();
  while (!screens.empty()) {
    auto s = std::move(screens.back());
    screens.pop_back();
  }
}

void Context::retireTop() {
  if (speech) speech->forget(screens.back()->owner());
  retired.push_back(std::move(screens.back()));
  screens.pop_back();
}

void Context::deleteRetired() {
  // Newest first; each screen leaves the list before its destructor runs.
  while (!retired.empty()) {
    auto s = std::move(retired.back());
    retired.pop_back();
  }
}

void Context::push(std::unique_ptr<Screen> s) {
  log::write("screens: push, depth " + std::to_string(screens.size() + 1));
  if (Screen* covered = topOf(screens)) {
    if (covered->keepsVoice()) {
      // Whatever covers it, a question included: it pauses, and what it was
      // saying waits for it.
      speech->hold(covered->owner());
      covered->hide(*this);
    } else if (!(isDialogMenu(s.get()) && !isMenu(covered))) {
      // A dialog over a game or table leaves it running: it is not paused.
      covered->hide(*this);
    }
  }
  screens.push_back(std::move(s));
  refreshMusic();
  if (Screen* top = topOf(screens)) top->enter(*this, false);
  titleAsLine();
}

void Context::uncover(Screen& top, bool afterDialog) {
  if (top.keepsVoice()) {
    // What the cover cut is said first, then whatever the screen says on
    // its return.
    speech->release(top.owner());
    top.enter(*this, true);
    return;
  }
  speech->forget(top.owner());
  // A screen that is not a menu was never hidden by the dialog, so it is not
  // entered again.
  if (!(afterDialog && !isMenu(&top))) top.enter(*this, true);
}

void Context::pop() {
  log::write("screens: pop, depth " + std::to_string(screens.size()));
  if (screens.empty()) return;
  bool const wasDialog = isDialogMenu(screens.back().get());
  retireTop();
  refreshMusic();
  if (screens.empty()) {
    if (quit) quit();
    return;
  }
  if (Screen* top = topOf(screens)) uncover(*top, wasDialog);
  titleAsLine();
}

void Context::remove(Screen const* screen) {
  if (!screen) return;
  auto const at = std::find_if(screens.begin(), screens.end(),
                               [screen](std::unique_ptr<Screen> const& s) { return s.get() == screen; });
  if (at == screens.end()) return;
  if (at + 1 == screens.end()) {
    pop();
  } else {
    if (speech) speech->forget((*at)->owner());
    retired.push_back(std::move(*at));
    screens.erase(at);
  }
}

void Context::replace(std::unique_ptr<Screen> s) {
  if (!screens.empty()) retireTop();
  screens.push_back(std::move(s));
  refreshMusic();
  if (Screen* top = topOf(screens)) top->enter(*this, false);
  titleAsLine();
}

void Context::popTo(Screen const* target) {
  log::write("screens: back to an earlier screen, depth " + std::to_string(screens.size()));
  while (!screens.empty() && screens.back().get() != target) retireTop();
  refreshMusic();
  if (screens.empty()) return;
  if (Screen* top = topOf(screens)) uncover(*top, false);
  titleAsLine();
}

Speech::Voice Context::topVoice() {
  Screen const* const top = topOf(screens);
  return speech->as(top ? top->owner() : Speech::Owner::host());
}

void Context::viewEntered(bool side, std::string const& name) {
  Screen* const top = topOf(screens);
  bool const keeps = top && top->keepsVoice();
  // A side view covers the game: what it was saying waits, whatever it says
  // while it goes on behind the view is taken along at the next switch, and
  // all of it is said once when the game view is back. The view's name is
  // the host's, as are the lines the host reads in the view.
  if (keeps) speech->hold(top->owner());
  sideView = side;
  // A game that stops for the view does so before the view is named.
  if (side && top) top->viewChanged(*this);
  speech->stopScreens();
  speech->as(Speech::Owner::host()).say(name);
  if (!side && top) top->where(*this);
  if (keeps && !side) speech->release(top->owner());
  if (!side && top) top->viewChanged(*this);
}

void Context::helpOver(Screen& top) {
  if (!top.keepsVoice()) {
    top.help(*this);
    return;
  }
  Speech::Owner const game = top.owner();
  // A new help replaces the one before.
  speech->hold(helpOwner);
  speech->forget(helpOwner);
  speech->hold(game);
  top.help(*this);
  // The help is not what the game was saying: a later cover must not hold
  // it and say it again.
  speech->handOver(game, helpOwner);
  speech->release(game);
}

void Context::refreshMusic() {
  std::string wanted;
  // Dialogs never change the music.
  auto const leader = std::find_if(screens.rbegin(), screens.rend(),
                                   [](auto const& s) { return !isDialogMenu(s.get()); });
  if (leader != screens.rend() && *leader) wanted = (*leader)->music();
  if (wanted == musicName) return;

  if (music) music->stop();
  music.reset();
  musicName = std::move(wanted);
  if (musicName.empty()) return;
  // A file that does not load leaves silence under this name, so it is not
  // retried until the name changes.
  music = audio->load(paths::sound(musicName), Bus::Music, true);
  if (music) {
    music->setLooping(true);
    music->play();
  }
}

void Context::titleAsLine() {
  Screen* top = topOf(screens);
  if (!top) {
    speech->allAsLines = false;
    return;
  }
  bool const menu = isMenu(top);
  // Menus show their lines through their own entry, focus and moves.
  speech->allAsLines = !menu;
  if (!menu) speech->lineQuietly(top->title(*this));
}

void Context::vibrate(Haptic kind) {
  if (settings->vibration && vibrateHost) vibrateHost(kind);
}

double Context::sinceUpdate() const {
  std::chrono::duration<double> const since = std::chrono::steady_clock::now() - lastUpdate;
  // The event's age counts back from now, however long the frame has taken;
  // a host stopped for longer than a second was paused, not slow.
  return std::clamp(since.count(), 0.0, 1.0) - inputAge;
}

void Context::update(double seconds) {
  lastUpdate = std::chrono::steady_clock::now();
  speech->update(seconds);
  deadline.update(*this, seconds);
  // Every server message of the frame is handled before any screen looks.
  if (online) online->update(seconds);
  if (streams) updateRadio(*this, seconds);

  if (screens.size() >= 2 && isDialogMenu(screens.back().get())) {
    Screen* under = screens[screens.size() - 2].get();
    if (under && under->updatesUnderDialog()) updateScreen(*this, *under, seconds);
  }
  // Read again: the call above may have changed the stack.
  if (Screen* top = topOf(screens)) updateScreen(*this, *top, seconds);

  audio->update();
  deleteRetired();
}

void Context::input(Input const& in) {
  if (!in.repeat) {
    log::write("input: action " + std::to_string(in.action) + (in.down ? " down" : " up"));
  }
  // A global action deletes nothing: what it removed waits for the frame.
  if (!globalAction(*this, in)) {
    if (Screen* top = topOf(screens)) top->input(*this, in);
    deleteRetired();
  }
  if (audio) audio->publish();
}

}  // namespace orv
