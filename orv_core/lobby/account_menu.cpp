#include "lobby/account_menu.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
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
      asked_.reset();  // its passwords are no longer needed
      ctx.replace(makeCasinoMenu(ctx, parent, {}));
    } else if (answer.kind == "account_error") {
      voice(ctx).sayNow(online::errorText(ctx, answer, false));
      // The form the server refused, open again to be mended.
      if (asked_) {
        auto const change = asked_->byCode.find(answer.code);
        askAgain(ctx, change == asked_->byCode.end() ? std::nullopt : std::optional(change->second));
      }
    } else if (answer.kind == "registered") {
      asked_.reset();
      ctx.replace(makeRecoveryScreen(ctx, parent, answer.recovery));
    }
  }

 private:
  // What a form's check gives: nothing when the request went to the server
  // (or nowhere), else the field the player is to change, the reason said.
  using Refusal = std::optional<std::size_t>;
  using Check = std::function<Refusal(Context&, Fields const&)>;

  // The form last sent, as the player left it: asked again when a check or
  // the server refuses it, so that nothing typed is typed twice; only the
  // field refused is emptied. byCode: the field a server's refusal points to.
  struct Asked {
    std::string title;
    Fields fields;
    Check check;
    std::map<std::string, std::size_t, std::less<>> byCode;
  };

  static Refusal fillAll(Context& ctx, Fields const& f) {
    ctx.topVoice().sayNow(ctx.lang->get("platform.account_fill_all"));
    for (std::size_t i = 0; i < f.size(); ++i)
      if ((f[i].kind == FormField::Text || f[i].kind == FormField::Password) && f[i].value.empty()) return i;
    return Refusal{0};
  }

  void askAccount(Context& ctx, std::string const& title, Fields fields, Check check,
                  std::map<std::string, std::size_t, std::less<>> byCode) {
    ask(ctx, title, std::move(fields),
        [this, title, check = std::move(check), byCode = std::move(byCode)](Context& c, Fields const& f) {
          asked_ = Asked{title, f, check, byCode};
          if (Refusal const change = check(c, f)) askAgain(c, change);
        });
  }

  // The refused form once more, its focus on the field to change. A refused
  // password is emptied (a new one with its confirmation), a refused name
  // kept for the host to select: typing replaces either. A refusal that
  // names no field empties every password, the first emptied one focused.
  void askAgain(Context& ctx, Refusal change) {
    if (!asked_) return;
    Asked again = std::move(*asked_);
    asked_.reset();
    Fields& fields = again.fields;
    // The field to change, or none (fields.size()) when the refusal names
    // none that the form has.
    std::size_t const at = change && *change < fields.size() ? *change : fields.size();
    bool const named = at < fields.size();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      fields[i].focus = i == at;
      bool const refused = !named || i == at ||
                           (fields[at].rule == FormField::NewPassword && fields[i].rule == FormField::Confirmation);
      if (refused && fields[i].kind == FormField::Password) fields[i].value.clear();
    }
    askAccount(ctx, again.title, std::move(again.fields), std::move(again.check), std::move(again.byCode));
  }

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
    askAccount(ctx, lang.get("platform.login"), std::move(fields), [this](Context& c, Fields const& f) -> Refusal {
      if (f.size() < 3 || !c.online) return {};
      typedName_ = f[0].value;
      if (f[0].value.empty() || f[1].value.empty()) return fillAll(c, f);
      c.online->login(f[0].value, f[1].value, f[2].checked);
      return {};
    }, {{"wrong_credentials", 1}, {"password_invalid", 1}, {"name_invalid", 0}, {"no_such_player", 0}});
  }

  void registerAccount(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_name", FormField::Text),
                  newPasswordField(lang, "platform.field_password"),
                  formField(lang, "platform.field_confirm", FormField::Password),
                  formField(lang, "platform.field_remember", FormField::CheckBox)};
    fields[0].rule = FormField::AccountName;
    fields[2].rule = FormField::Confirmation;
    askAccount(ctx, lang.get("platform.register"), std::move(fields), [](Context& c, Fields const& f) -> Refusal {
      if (f.size() < 4 || !c.online) return {};
      if (!validAccountName(f[0].value)) {
        c.topVoice().sayNow(c.lang->get("platform.account_name_invalid"));
        return Refusal{0};
      }
      if (!checkNewPassword(c.topVoice(), *c.lang, f[1].value, f[2].value)) return Refusal{1};
      c.online->registerAccount(f[0].value, f[1].value, f[3].checked);
      return {};
    }, {{"name_invalid", 0}, {"name_taken", 0}, {"name_reserved", 0}, {"password_invalid", 1}});
  }

  void recover(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_name", FormField::Text, remembered(ctx)),
                  formField(lang, "platform.field_recovery", FormField::Password),
                  newPasswordField(lang, "platform.field_new_password"),
                  formField(lang, "platform.field_confirm", FormField::Password),
                  formField(lang, "platform.field_remember", FormField::CheckBox)};
    fields[3].rule = FormField::Confirmation;
    askAccount(ctx, lang.get("platform.forgot_password"), std::move(fields),
               [this](Context& c, Fields const& f) -> Refusal {
                 if (f.size() < 5 || !c.online) return {};
                 typedName_ = f[0].value;
                 std::string const key = bareKey(f[1].value);
                 if (f[0].value.empty()) return fillAll(c, f);
                 if (key.empty()) {
                   c.topVoice().sayNow(c.lang->get("platform.account_fill_all"));
                   return Refusal{1};
                 }
                 if (!checkNewPassword(c.topVoice(), *c.lang, f[2].value, f[3].value)) return Refusal{2};
                 c.online->recover(f[0].value, key, f[2].value, f[4].checked);
                 return {};
               },
               {{"wrong_recovery", 1}, {"no_such_player", 0}, {"name_invalid", 0}, {"password_invalid", 2}});
  }

  void leave(Context& ctx) {
    if (ctx.online) ctx.online->disconnect();
    returnToParent(ctx);
  }

  std::string typedName_;  // never a password
  std::optional<Asked> asked_;  // until the server answers it
};

}  // namespace

std::unique_ptr<Screen> makeAccountMenu(Context& ctx, Screen* parent, std::string const& notice) {
  auto menu = std::make_unique<AccountMenu>(ctx, parent);
  menu->notice = notice;
  return menu;
}

}  // namespace orv
