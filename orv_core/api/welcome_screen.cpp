#include "api/welcome_screen.h"

#include "api/main_menu.h"
#include "base/lang.h"
#include "base/settings.h"
#include "frame/context.h"
#include "frame/input.h"
#include "speech/speech.h"

namespace orv {
namespace {

class WelcomeScreen final : public Screen {
 public:
  void enter(Context& ctx, bool) override {
    Speech::Voice const speech = voice(ctx);
    ctx.speech->stopScreens();
    speech.pause(0.8);
    speech.say(ctx.lang->get("platform.welcome"));
    speech.say(ctx.lang->get("platform.headphones"));
    if (!ctx.settings->firstRunDone) {
      // The first run is done once its help is heard, saved as it begins
      // (a start cut short later does not repeat it): a host's notice that
      // dropped the welcome, or a key that cut it, leaves it for the next
      // start.
      speech.sayWhile(ctx.lang->get("platform.menu_help"), [&ctx] {
        if (!ctx.settings->firstRunDone) {
          ctx.settings->firstRunDone = true;
          ctx.settings->save();
        }
        return true;
      });
    }
    // Dropped with the queue when a key cuts the welcome short.
    speech.then([&ctx] { ctx.replace(makeMainMenu(ctx)); });
  }

  void input(Context& ctx, Input const& in) override {
    if (!in.down || in.repeat) return;
    // The welcome ends; a note the host queued is still said.
    ctx.speech->stopScreens();
    ctx.replace(makeMainMenu(ctx));
  }

  // The menus' loop, so the music runs on unbroken into the main menu.
  std::string music() override { return "Menus/menu_music"; }
};

}  // namespace

std::unique_ptr<Screen> makeWelcome() { return std::make_unique<WelcomeScreen>(); }

}  // namespace orv
