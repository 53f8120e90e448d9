#include "lobby/account_menu.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/account_rules.h"
#include "lobby/casino_menu.h"
#include "lobby/online_menu.h"
#include "lobby/online_texts.h"
#include "lobby/recovery_screen.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Fields = std::vector<FormField>;

// The saved recovery file groups the key with hyphens, and a key read from
// it may carry blanks: the server wants the bare key.
std::string bareKey(std::string key) {
  std::erase_if(key, [](char c) { return c == '-' || c == ' ' || c == '\t'; });
  return key;
}

class AccountMenu final : public OnlineMenu {
 public:
  AccountMenu(Context& ctx, Screen* parent)
      : OnlineMenu(parent, phraseLabel(ctx.lang, "platform.account_menu")) {
    Lang const* lang = ctx.lang;
    items.push_back({phraseLabel(lang, "platform.login"), [this](Context& c) { signIn(c); }});
    items.push_back({phraseLabel(lang, "platform.register"), [this](Context& c) { registerAccount(c); }});
    items.push_back({phraseLabel(lang, "platform.forgot_password"), [this](Context& c) { recover(c); }});
    items.push_back({phraseLabel(lang, "platform.back"), [this](Context& c) { leave(c); }});
    onBack = [this](Context& c) { leave(c); };
  }

  bool receivesEvents() const override { return false; }

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind == "logged_in") {
      ctx.replace(makeCasinoMenu(ctx, parent, {}));
    } else if (answer.kind == "account_error") {
      voice(ctx).sayNow(online::errorText(ctx, answer, false));
    } else if (answer.kind == "registered") {
      ctx.replace(makeRecoveryScreen(ctx, parent, answer.recovery));
    }
  }

 private:
  static void fillAll(Context& ctx) { ctx.topVoice().sayNow(ctx.lang->get("platform.account_fill_all")); }

  // The signed-in name, else the name last typed in this menu (after a
  // refused sign-in the player corrects the password, not the name).
  std::string remembered(Context& ctx) const {
    std::string own = ctx.online ? ctx.online->ownName : std::string();
    return own.empty() ? typedName_ : own;
  }

  void signIn(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_name", FormField::Text, remembered(ctx)),
                  formField(lang, "platform.field_password", FormField::Password),
                  formField(lang, "platform.field_remember", FormField::CheckBox)};
    ask(ctx, lang.get("platform.login"), std::move(fields), [this](Context& c, Fields const& f) {
      if (f.size() < 3 || !c.online) return;
      typedName_ = f[0].value;
      if (f[0].value.empty() || f[1].value.empty()) return fillAll(c);
      c.online->login(f[0].value, f[1].value, f[2].checked);
    });
  }

  void registerAccount(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_name", FormField::Text),
                  formField(lang, "platform.field_password", FormField::Password),
                  formField(lang, "platform.field_confirm", FormField::Password),
                  formField(lang, "platform.field_remember", FormField::CheckBox)};
    ask(ctx, lang.get("platform.register"), std::move(fields), [](Context& c, Fields const& f) {
      if (f.size() < 4 || !c.online) return;
      if (!validAccountName(f[0].value)) return c.topVoice().sayNow(c.lang->get("platform.account_name_invalid"));
      if (!checkNewPassword(c.topVoice(), *c.lang, f[1].value, f[2].value)) return;
      c.online->registerAccount(f[0].value, f[1].value, f[3].checked);
    });
  }

  void recover(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_name", FormField::Text, remembered(ctx)),
                  formField(lang, "platform.field_recovery", FormField::Text),
                  formField(lang, "platform.field_new_password", FormField::Password),
                  formField(lang, "platform.field_confirm", FormField::Password),
                  formField(lang, "platform.field_remember", FormField::CheckBox)};
    ask(ctx, lang.get("platform.forgot_password"), std::move(fields), [this](Context& c, Fields const& f) {
      if (f.size() < 5 || !c.online) return;
      typedName_ = f[0].value;
      std::string const key = bareKey(f[1].value);
      if (f[0].value.empty() || key.empty()) return fillAll(c);
      if (!checkNewPassword(c.topVoice(), *c.lang, f[2].value, f[3].value)) return;
      c.online->recover(f[0].value, key, f[2].value, f[4].checked);
    });
  }

  void leave(Context& ctx) {
    if (ctx.online) ctx.online->disconnect();
    returnToParent(ctx);
  }

  std::string typedName_;  // never a password
};

}  // namespace

std::unique_ptr<Screen> makeAccountMenu(Context& ctx, Screen* parent, std::string const& notice) {
  auto menu = std::make_unique<AccountMenu>(ctx, parent);
  menu->notice = notice;
  return menu;
}

}  // namespace orv
