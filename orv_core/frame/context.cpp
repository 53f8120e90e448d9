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
  // Covers that outlive the stack find no game to tell what is still true.
  if (speech) speech->stillTrue = nullptr;
  musicName.clear();
  music.reset();
  deleteRetired();
  while (!screens.empty()) {
    auto s = std::move(screens.back());
    screens.pop_back();
  }
}

Speech::Cover Context::retireTop() {
  Screen& top = *screens.back();
  if (speech) speech->forget(top.owner());
  Speech::Cover over = std::move(top.over);
  retired.push_back(std::move(screens.back()));
  screens.pop_back();
  return over;
}

void Context::deleteRetired() {
  // Newest first; each screen leaves the list before its destructor runs.
  while (!retired.empty()) {
    auto s = std::move(retired.back());
    retired.pop_back();
  }
}

Screen* Context::game() const {
  auto const found = std::find_if(screens.rbegin(), screens.rend(), [](auto const& s) { return s->keepsVoice(); });
  return found == screens.rend() ? nullptr : found->get();
}

std::vector<std::string> Context::stillTrue(Speech::Owner owner) {
  for (auto const& s : screens)
    if (s && s->keepsVoice() && s->owner() == owner) return s->stillTrue(*this);
  return {};
}

void Context::push(std::unique_ptr<Screen> s) {
  log::write("screens: push, depth " + std::to_string(screens.size() + 1));
  if (Screen* covered = topOf(screens)) {
    if (covered->keepsVoice()) {
      // Whatever covers it, a question included: it pauses, and what it
      // says waits for it.
      s->over = speech->cover(covered->owner());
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
    // Still under the cover that is going: what it says on its return
    // comes after what the cover kept.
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
  // Closes once the screen beneath is back.
  Speech::Cover const over = retireTop();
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
    // The screen above it still covers the game beneath.
    Screen& above = **(at + 1);
    if (!(*at)->keepsVoice()) above.over = std::move((*at)->over);
    retired.push_back(std::move(*at));
    screens.erase(at);
  }
}

void Context::replace(std::unique_ptr<Screen> s) {
  // The new screen covers what the old one covered.
  if (!screens.empty()) s->over = retireTop();
  screens.push_back(std::move(s));
  refreshMusic();
  if (Screen* top = topOf(screens)) top->enter(*this, false);
  titleAsLine();
}

void Context::popTo(Screen const* target) {
  log::write("screens: back to an earlier screen, depth " + std::to_string(screens.size()));
  std::vector<Speech::Cover> going;
  while (!screens.empty() && screens.back().get() != target) going.push_back(retireTop());
  refreshMusic();
  if (screens.empty()) return;
  if (Screen* top = topOf(screens)) uncover(*top, false);
  titleAsLine();
}

Speech::Voice Context::topVoice() {
  // In a side view the answers are the view's; over a game they are the
  // host's, so that no cover says them again as the game's.
  if (sideView) return speech->as(viewOwner);
  Screen const* const top = topOf(screens);
  return speech->as(top && !top->keepsVoice() ? top->owner() : Speech::Owner::host());
}

void Context::viewEntered(bool side, std::string const& name) {
  Screen* const top = topOf(screens);
  if (!side && !sideView && !viewCover && top && top->keepsVoice()) {
    // Already in the game view: where the player is, said over the game,
    // whose lines (the one cut from its start) go on after it. It is said
    // as help is: a game key ends it, and is answered at once.
    auto cover = std::make_shared<Speech::Cover>(speech->cover(top->owner()));
    speech->drop(viewOwner);
    speech->drop(helpOwner);
    helpCover = cover;
    Speech::Voice const where = speech->as(helpOwner);
    where.sayNow(name);
    {
      Speech::Lend const lend(*speech, top->owner(), helpOwner);
      top->where(*this);
    }
    where.then([cover] {});
    return;
  }
  sideView = side;
  // A side view covers the game; the view's name and what is said in the
  // view are the host's and the view's.
  if (side && top && top->keepsVoice() && !viewCover) viewCover = speech->cover(top->owner());
  // A game that stops for the view does so before the view is named.
  if (side && top) top->viewChanged(*this);
  speech->stopScreens();
  // A side view's name is the view's: back in the game it is not said again.
  speech->as(side ? viewOwner : Speech::Owner::host()).say(name);
  if (side) return;
  // Back in the game view: what the game said meanwhile tells where the
  // player is; a game that said nothing says it.
  bool const said = top && speech->keeps(top->owner());
  viewCover.close();
  if (top && !said) top->where(*this);
  if (top) top->viewChanged(*this);
}

void Context::backAtTheGame() {
  Screen* const top = topOf(screens);
  if (!speech || sideView || !top || !top->keepsVoice() || game() != top) return;
  if (top->voice(*this).idle()) top->where(*this);
}

void Context::helpOver(Screen& top) {
  if (!top.keepsVoice()) {
    top.help(*this);
    return;
  }
  // The help covers the game until it has been said (or cut); a new help
  // replaces the one before.
  auto cover = std::make_shared<Speech::Cover>(speech->cover(top.owner()));
  speech->drop(helpOwner);
  helpCover = cover;
  {
    // The help answers the key: another player's line being said is cut
    // for it and said again after.
    Speech::Lend const lend(*speech, top.owner(), helpOwner);
    Speech::Answer const own(*speech, helpOwner, true);
    top.help(*this);
  }
  speech->as(helpOwner).then([cover] {});
}

bool Context::helpUp() const {
  auto const cover = helpCover.lock();
  return cover && *cover;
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
  // Left or lost, the casino says nothing more: what waited of its news
  // goes before the page the player comes to can hear it.
  bool const up = online && online->status == net::Status::Connected;
  if (std::exchange(sessionUp, up) && !up) speech->endOthers();
  bool const awaited = up && online->replyAwaited;
  if (awaited && !requestOwed) speech->others.owe(OthersNews::Request::Reply);
  if (!awaited && requestOwed) speech->others.replied(OthersNews::Request::Reply);
  requestOwed = awaited;
  speech->update(seconds);
  deadline.update(*this, seconds);
  // Every server message of the frame is handled before any screen looks.
  if (online) online->update(seconds);
  if (streams) updateRadio(*this, seconds);

  if (screens.size() >= 2 && isDialogMenu(screens.back().get())) {
    Screen* under = screens[screens.size() - 2].get();
    if (under && under->updatesUnderDialog()) updateScreen(*this, *under, seconds);
  }
  // A game that goes on under its covers (an online table).
  if (Screen* covered = game(); covered && covered != topOf(screens) && covered->goesOnUnderCover() &&
                                !(covered->updatesUnderDialog() && isDialogMenu(screens.back().get()) &&
                                  screens[screens.size() - 2].get() == covered))
    updateScreen(*this, *covered, seconds);
  // Read again: the call above may have changed the stack.
  if (Screen* top = topOf(screens)) updateScreen(*this, *top, seconds);

  audio->update();
  deleteRetired();
}

void Context::input(Input const& in) {
  // What the key answers comes before anything of others.
  if (in.down && !in.repeat && speech) speech->others.keyed();
  if (!in.repeat) {
    log::write("input: action " + std::to_string(in.action) + (in.down ? " down" : " up"));
  }
  // A global action deletes nothing: what it removed waits for the frame.
  if (!globalAction(*this, in)) {
    Screen* const top = topOf(screens);
    // A key the game takes ends the help over it: the game's answer is not
    // kept behind the rest of the help.
    if (top && in.down && !in.repeat && !sideView && top->keepsVoice() && helpUp()) {
      speech->drop(helpOwner);
      if (auto const cover = helpCover.lock()) cover->close();
    }
    if (top) top->input(*this, in);
    deleteRetired();
  }
  if (audio) audio->publish();
}

}  // namespace orv
