#include "lobby/online_menu.h"

#include <algorithm>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "lobby/account_menu.h"
#include "lobby/online_actions.h"
#include "lobby/heard_text.h"
#include "lobby/online_texts.h"
#include "lobby/say_event.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

bool onStack(Context const& ctx, Screen const* s) {
  return s && std::any_of(ctx.screens.begin(), ctx.screens.end(), [s](auto const& e) { return e.get() == s; });
}

// The session ended on the server's word: back to the screen under the
// casino, with the account menu over it saying why.
void toAccountMenu(Context& ctx, OnlineMenu& menu, char const* key) {
  std::string const notice = ctx.lang->get(key);
  Screen* const parent = menu.parent;
  menu.returnToParent(ctx);
  ctx.push(makeAccountMenu(ctx, parent, notice));
}

}  // namespace

OnlineMenu::OnlineMenu(Screen* parent, std::function<std::string()> title)
    : MenuScreen(std::move(title), {}, 0), parent(parent), alive(std::make_shared<bool>(true)) {
  onBack = [](Context& ctx) { ctx.pop(); };
}

OnlineMenu::~OnlineMenu() { *alive = false; }

void OnlineMenu::input(Context& ctx, Input const& in) {
  // The server owes an answer: a second request must not go out meanwhile.
  if (in.action == actions::Activate && ctx.online && ctx.online->replyAwaited) return;
  MenuScreen::input(ctx, in);
}

void OnlineMenu::update(Context& ctx, double) {
  net::OnlineClient* client = ctx.online;
  if (!client || client->status != net::Status::Connected) {
    returnToParent(ctx);
    return;
  }
  net::CasinoEvent event;
  while (receivesEvents() && client->nextEvent(event)) online::sayEvent(ctx, event);
  net::Reply answer;
  if (client->nextReply(answer)) reply(ctx, answer);
}

bool OnlineMenu::receivesEvents() const { return true; }

void OnlineMenu::reply(Context& ctx, net::Reply const& answer) {
  Speech::Voice const speech = voice(ctx);
  Lang const& lang = *ctx.lang;
  std::string const& kind = answer.kind;
  if (kind == "account_error") {
    speech.sayNow(online::errorText(ctx, answer, true));
  } else if (kind == "password_changed") {
    speech.sayNow(lang.get("platform.password_changed"));
  } else if (kind == "logged_out") {
    toAccountMenu(ctx, *this, "platform.logged_out");
  } else if (kind == "account_deleted") {
    toAccountMenu(ctx, *this, "platform.account_deleted");
  } else if (kind == "ignored" || kind == "unignored" || kind == "reported") {
    speech.sayNow(lang.format("platform.player_" + kind, {Arg("name", online::heardName(lang, answer.name))}));
  } else if (kind == "moderated") {
    std::string key = "platform.moderated_" + answer.what;
    if (answer.what == "ban" && answer.number == 0) key += "_forever";
    speech.sayNow(lang.format(key, {Arg("name", online::heardName(lang, answer.name)),
                                    Arg("n", static_cast<long long>(answer.number))}));
  } else if (kind == "table") {
    // The menus that lead to a table handle this themselves; anywhere else
    // the table still opens, over the lobby as from there.
    online::openTableFromLobby(ctx);
  }
}

void OnlineMenu::ask(Context& ctx, std::string const& title, std::vector<FormField> fields,
                     std::function<void(Context&, std::vector<FormField> const&)> submit) {
  if (!ctx.showForm) {
    voice(ctx).sayNow(ctx.lang->get("platform.online_unavailable"));
    return;
  }
  Context* const context = &ctx;
  ctx.showForm(title, std::move(fields),
               [this, context, living = alive, submit = std::move(submit)](bool ok, std::vector<FormField> answers) {
                 if (!*living) return;
                 if (ok) {
                   submit(*context, answers);
                 } else {
                   // Back where the player was: said as on coming back to
                   // the menu (a host's own list reads its row itself).
                   voice(*context).stop();
                   where(*context);
                 }
               });
}

void OnlineMenu::returnToParent(Context& ctx) {
  if (onStack(ctx, parent)) {
    ctx.popTo(parent);
    return;
  }
  // Only this menu goes; the stack never empties.
  auto const self = std::find_if(ctx.screens.begin(), ctx.screens.end(), [this](auto const& e) { return e.get() == this; });
  if (self == ctx.screens.begin() || self == ctx.screens.end()) return;
  ctx.popTo(std::prev(self)->get());
}

std::unique_ptr<Screen> makeOnlineConfirm(Context& ctx, Screen* parent, std::string question,
                                          std::function<void(Context&)> yes) {
  Lang const* lang = ctx.lang;
  auto dialog = std::make_unique<OnlineMenu>(parent, [question = std::move(question)] { return question; });
  dialog->items.push_back({[lang] { return lang->get("platform.yes"); },
                           [yes = std::move(yes)](Context& c) {
                             // The dialog is only retired by the pop, so this
                             // lambda lives on to the end of the call.
                             c.pop();
                             if (yes) yes(c);
                           }});
  dialog->items.push_back({[lang] { return lang->get("platform.no"); }, [](Context& c) { c.pop(); }});
  dialog->selected = 1;
  dialog->dialog = true;
  return dialog;
}

}  // namespace orv
