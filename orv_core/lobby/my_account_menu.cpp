#include "lobby/my_account_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/account_rules.h"
#include "lobby/online_menu.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Fields = std::vector<FormField>;

void fillAll(Context& ctx) { ctx.topVoice().sayNow(ctx.lang->get("platform.account_fill_all")); }

class MyAccountMenu final : public OnlineMenu {
 public:
  MyAccountMenu(Context& ctx, Screen* parent)
      : OnlineMenu(parent, [lang = ctx.lang] { return lang->get("platform.casino_account"); }) {
    Lang const* lang = ctx.lang;
    net::OnlineClient const* client = ctx.online;
    auto loginLine = [lang, client] { return lang->format("platform.login_name_line", {Arg("name", client->loginName)}); };
    items.push_back({loginLine, [loginLine](Context& c) { c.topVoice().sayNow(loginLine()); }});
    items.push_back({[lang, client] { return lang->format("platform.change_name", {Arg("name", client->ownName)}); },
                     [this](Context& c) { rename(c); }});
    items.push_back({[lang] { return lang->get("platform.change_password"); }, [this](Context& c) { changePassword(c); }});
    items.push_back({[lang] { return lang->get("platform.logout"); }, [](Context& c) { c.online->logout(); }});
    items.push_back({[lang] { return lang->get("platform.delete_account"); }, [this](Context& c) { deleteAccount(c); }});
    items.push_back({[lang] { return lang->get("platform.back"); }, [](Context& c) { c.pop(); }});
  }

 private:
  void rename(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_new_name", FormField::Text, ctx.online->ownName)};
    ask(ctx, lang.get("platform.change_name_title"), std::move(fields), [](Context& c, Fields const& f) {
      if (f.empty()) return;
      if (f[0].value.empty()) return fillAll(c);
      c.online->rename(f[0].value);
    });
  }

  // The change of password; asked again, its focus on the field to change,
  // when a check here or the server refuses it (as the sign-in is), so that
  // a wrong current password is typed again at once. A new password refused
  // here keeps the current one, which is all the form asks to be typed
  // before it; refused by the server, the form comes back emptied, from its
  // first field.
  void changePassword(Context& ctx, int change = -1, std::string current = {}) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_old_password", FormField::Password, std::move(current)),
                  newPasswordField(lang, "platform.field_new_password"),
                  formField(lang, "platform.field_confirm", FormField::Password)};
    fields[2].rule = FormField::Confirmation;
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].focus = static_cast<int>(i) == change;
    changeSent_ = false;
    ask(ctx, lang.get("platform.change_password"), std::move(fields), [this](Context& c, Fields const& f) {
      if (f.size() < 3) return;
      if (f[0].value.empty()) {
        fillAll(c);
        return changePassword(c, 0);
      }
      if (!checkNewPassword(c.topVoice(), *c.lang, f[1].value, f[2].value)) return changePassword(c, 1, f[0].value);
      changeSent_ = true;
      c.online->changePassword(f[0].value, f[1].value);
    });
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    OnlineMenu::reply(ctx, answer);
    if (!std::exchange(changeSent_, false) || answer.kind != "account_error") return;
    if (answer.code == "wrong_credentials") changePassword(ctx, 0);
    if (answer.code == "password_invalid") changePassword(ctx, 0);
  }

  void deleteAccount(Context& ctx) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_delete_password", FormField::Password)};
    ask(ctx, lang.get("platform.delete_account_title"), std::move(fields), [](Context& c, Fields const& f) {
      if (f.empty()) return;
      if (f[0].value.empty()) return fillAll(c);
      c.online->deleteAccount(f[0].value);
    });
  }

  bool changeSent_ = false;  // a change of password awaits the server's answer
};

}  // namespace

std::unique_ptr<Screen> makeMyAccountMenu(Context& ctx, Screen* parent) {
  return std::make_unique<MyAccountMenu>(ctx, parent);
}

}  // namespace orv
