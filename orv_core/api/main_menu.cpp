/*
 * Builds the root menu and carries out its two less direct actions, saving the spoken history and
 * quitting. The menu's rows are fixed when it is built, from the callbacks the context holds at
 * that moment, so those callbacks must be set beforehand. Choosing a row either pushes another
 * screen or calls back through the context. The quit row and the back key share one path, which
 * may ask for confirmation first.
 */
#include "api/main_menu.h"

#include <utility>
#include <vector>

#include "api/online_screen.h"
#include "base/lang.h"
#include "base/settings.h"
#include "frame/confirm.h"
#include "frame/context.h"
#include "frame/latency_test.h"
#include "frame/offline_menu.h"
#include "speech/speech.h"

namespace orv {
namespace {

// An empty history is answered with a spoken line and never reaches the host's callback.
void saveHistory(Context& ctx) {
  History const& history = ctx.speech->history;
  if (history.entries.empty()) {
    ctx.topVoice().sayNow(ctx.lang->get("platform.history_empty"));
    return;
  }
  // "Saved" is said once the host answers that the file is written, which
  // may be after this frame, the player having chosen where.
  ctx.saveHistory(historyFileName(*ctx.lang, std::time(nullptr)), history.html(*ctx.lang, ""));
}

void quitApp(Context& ctx) {
  if (ctx.quit) ctx.quit();
}

// With confirmQuit off the program quits at once; otherwise quitApp is handed to the confirmation
// screen as its action.
void askQuit(Context& ctx) {
  if (!ctx.settings->confirmQuit) {
    quitApp(ctx);
    return;
  }
  ctx.push(makeConfirm(ctx, "platform.quit_confirm", quitApp));
}

}  // namespace

std::string historyFileName(Lang const& lang, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  // The stamp takes 16 characters and a closing zero for a four-digit year, well within 32.
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M", &local);
  return lang.get("platform.history_file") + " " + stamp + ".html";
}

std::unique_ptr<MenuScreen> makeMainMenu(Context& ctx) {
  Lang const* lang = ctx.lang;

  std::vector<MenuItem> items;
  items.push_back({phraseLabel(lang, "platform.games"), [](Context& c) { c.push(makeOfflineMenu(c)); }});
  items.push_back({phraseLabel(lang, "platform.online"), [](Context& c) { c.push(makeOnlineScreen()); }});
  // This row is shown even without the callback, and choosing it then does nothing; the history
  // and quit rows are left out instead.
  items.push_back({phraseLabel(lang, "platform.settings"), [](Context& c) {
                     if (c.openSettings) c.openSettings();
                   }});
  items.push_back({phraseLabel(lang, "latency.title"), [](Context& c) { c.push(makeLatencyTest(c)); }});
  if (ctx.saveHistory) items.push_back({phraseLabel(lang, "platform.history_save"), saveHistory});
  if (ctx.quit) items.push_back({phraseLabel(lang, "platform.quit"), askQuit});

  auto menu = std::make_unique<MenuScreen>(phraseLabel(lang, "platform.main_menu"), std::move(items), 0);
  menu->onBack = [](Context& c) {
    if (c.quit) {
      askQuit(c);
    } else {
      // Nothing to leave to: the menu presents itself again.
      c.screens.back()->enter(c, true);
    }
  };
  return menu;
}

}  // namespace orv
