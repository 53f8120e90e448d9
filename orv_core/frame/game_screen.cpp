#include "frame/game_screen.h"

#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/after_speech.h"
#include "frame/confirm.h"
#include "frame/context.h"
#include "frame/deadline.h"
#include "frame/display.h"
#include "frame/input.h"
#include "frame/saved_games.h"
#include "speech/speech.h"

namespace orv {

namespace {

class GameScreen : public Screen {
 public:
  GameScreen(GameInfo const& info, IGame::Mode mode, MenuScreen* parent)
      : info(&info), mode(mode), parent(parent), game(info.make()) {
    manualPage = info.group.empty() ? info.id : info.group;
    speakAs(game->owner());
  }

  ~GameScreen() override {
    // Taken off the stack by someone else: its turn timer must not go on
    // warning over the menus, nor keep a countdown into the game.
    if (host && !left) host->deadline.clear();
  }

  void enter(Context& ctx, bool back) override {
    host = &ctx;
    if (!started) {
      started = true;
      ctx.speech->stopScreens();
      game->start(ctx, mode);
    } else if (back && !over && paused) {
      // Only a return from a pause resumes: a refresh of the running game
      // enters it too.
      paused = false;
      stillForView = awayInSideView(ctx);
      if (!stillForView) game->resume(ctx);
    }
  }

  void hide(Context& ctx) override {
    paused = true;
    if (!stillForView) game->pause(ctx);
  }

  void viewChanged(Context& ctx) override { followView(ctx); }

  bool keepsVoice() const override { return !over && !left; }

  void input(Context& ctx, Input const& in) override {
    if (over) return;
    if (in.action == actions::Back && in.down && !in.repeat) {
      ctx.push(makePause(ctx));
      return;
    }
    game->input(ctx, in);
  }

  void update(Context& ctx, double seconds) override {
    followView(ctx);
    warned.update();
    if (stillForView) return;
    game->update(ctx, seconds);
    if (game->finished()) {
      leave(ctx);
      return;
    }
    // Anything that stops speech during the goodbye (the list of
    // shortcuts, a dialog) drops the continuation queued after it; the
    // screen then leaves once speech has ended anyway.
    if (over && voice(ctx).idle()) leave(ctx);
  }

  void help(Context& ctx) override { game->help(ctx); }

  std::vector<std::string> stillTrue(Context& ctx) override { return game->stillTrue(ctx); }

  void where(Context& ctx) override {
    // One line: the game's name, then whose turn it is.
    std::string const name = title(ctx);
    std::string const turn = game->whoseTurn(ctx);
    voice(ctx).say(turn.empty() ? name : name + ". " + turn);
  }

  std::string title(Context& ctx) override { return ctx.lang->get(info->id + ".name"); }

  void display(Context& ctx, Display& d) override {
    d.title = title(ctx);
    d.leaving = over || left || game->leaving();
    game->display(ctx, d);
  }

  bool quitLocal(Context& ctx) override {
    // The question tells what leaving does: a game the full list cannot
    // keep is first warned about (with the way to make room), and asked
    // about after that as a game that will be lost.
    bool const keeps = over || game->keepsProgress(ctx);
    if (!keeps && !warnedUnsaved) {
      warnUnsaved(ctx);
      return true;
    }
    ctx.push(makeConfirm(ctx, keeps ? game->quitQuestion() : "platform.ask_leave_lost",
                         [this](Context& ctx) { quitToMenu(ctx); }));
    return true;
  }

  bool hostsLocally() override { return true; }

 private:
  std::unique_ptr<MenuScreen> makePause(Context& ctx) {
    Context* const c = &ctx;
    std::vector<MenuItem> items{
        {[c] { return c->lang->get("platform.resume"); }, [](Context& ctx) { ctx.pop(); }},
        {[c] { return c->lang->get("platform.settings"); },
         [](Context& ctx) {
           if (ctx.openSettings) ctx.openSettings();
         }},
        {[c] { return c->lang->get("platform.quit_game"); }, [this](Context& ctx) { quitToMenu(ctx); }},
    };
    // While the list of saved tables is full, the list is a step away, so
    // that a table can be deleted to make room for this one.
    if (!over && info->savedToDelete && savedListFull(ctx, info->id)) {
      items.insert(items.end() - 1, {[c] { return c->lang->get("platform.saved_title"); }, [this](Context& ctx) {
                                       if (auto list = info->savedToDelete(ctx, this))
                                         ctx.push(std::move(list));
                                     }});
    }
    return std::make_unique<MenuScreen>([c] { return c->lang->get("platform.pause"); }, std::move(items), 0);
  }

  void quitToMenu(Context& ctx) {
    if (!game->saveProgress(ctx) && !over && !warnedUnsaved) {
      // The table would be lost without a word: it stays open, so that the
      // player may make room or choose to leave without saving. The warning
      // comes before what the game was saying when it was covered.
      warnUnsaved(ctx);
      if (ctx.screens.back().get() != this) ctx.popTo(this);
      return;
    }
    std::vector<std::string> const decided = game->unheardResults(ctx);
    ctx.deadline.clear();
    ctx.speech->stopAll();
    bool const saidGoodbye = over;
    // Leaving: the covers go first, and with them what they kept, so that
    // the goodbye is said at once, after what was decided and cut (already
    // in the spoken history).
    over = true;
    ctx.popTo(this);
    for (std::string const& text : decided) voice(ctx).sayTitle(text);
    if ((!saidGoodbye && game->farewell(ctx)) || !decided.empty()) {
      // The screen may be gone by the time the goodbye ends.
      std::weak_ptr<int> const alive = token;
      voice(ctx).then([this, alive, &ctx] {
        if (!alive.expired()) leave(ctx);
      });
      return;
    }
    leave(ctx);
  }

  void warnUnsaved(Context& ctx) {
    warnedUnsaved = true;
    saySavedListFull(ctx, voice(ctx), info->id, ctx.lang->get("platform.leave_unsaved"));
    // Warned on top, the game stands still (its turn's clock too) until the
    // warning has been said, as under a question; under a cover its return
    // resumes it.
    if (paused || stillForView || over) return;
    paused = true;
    game->pause(ctx);
    warned.queue(voice(ctx), [this, &ctx] {
      if (!paused || stillForView) return;
      paused = false;
      game->resume(ctx);
    });
  }

  bool awayInSideView(Context& ctx) const { return ctx.sideView && !over && game->realTime(); }

  // A real-time game stands still while a side view has the keys.
  void followView(Context& ctx) {
    bool const away = awayInSideView(ctx);
    if (away == stillForView) return;
    stillForView = away;
    if (paused) return;  // covered: its return resumes it, or not
    if (away) {
      game->pause(ctx);
    } else {
      game->resume(ctx);
    }
  }

  // Back to the parent menu, once.
  void leave(Context& ctx) {
    if (left) return;
    left = true;
    ctx.speech->history.leave();
    ctx.deadline.clear();
    if (parent) parent->sayTitleAgain = true;
    ctx.popTo(parent);
  }

  GameInfo const* info;
  IGame::Mode mode;
  MenuScreen* parent;
  std::unique_ptr<IGame> game;
  bool started = false;
  bool over = false;    // leaving, waiting for the goodbye to be spoken
  bool paused = false;  // covered since the last start or resumption
  bool stillForView = false;    // a real-time game paused while a side view has the keys
  bool left = false;    // gone back to the parent
  bool warnedUnsaved = false;  // told once that leaving would not save
  AfterSpeech warned;          // the game's resumption once the warning is said
  Context* host = nullptr;
  std::shared_ptr<int> token = std::make_shared<int>(0);
};

}  // namespace

std::unique_ptr<Screen> makeGameScreen(GameInfo const& info, IGame::Mode mode, MenuScreen* parent) {
  return std::make_unique<GameScreen>(info, mode, parent);
}

}  // namespace orv
