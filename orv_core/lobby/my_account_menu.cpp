#include "lobby/my_account_menu.h"

#include <array>
#include <optional>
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
// The change of password's fields as typed: current, new, confirmation.
using Typed = std::array<std::string, 3>;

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
  // a wrong current password is typed again at once. Only the refused
  // password is emptied (a new one with its confirmation): a wrong current
  // password keeps the two new ones, a new one refused keeps the current.
  void changePassword(Context& ctx, int change = -1, Typed typed = {}) {
    Lang const& lang = *ctx.lang;
    Fields fields{formField(lang, "platform.field_old_password", FormField::Password, std::move(typed[0])),
                  newPasswordField(lang, "platform.field_new_password"),
                  formField(lang, "platform.field_confirm", FormField::Password)};
    fields[1].value = std::move(typed[1]);
    fields[2].value = std::move(typed[2]);
    fields[2].rule = FormField::Confirmation;
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i].focus = static_cast<int>(i) == change;
    sent_.reset();
    ask(ctx, lang.get("platform.change_password"), std::move(fields), [this](Context& c, Fields const& f) {
      if (f.size() < 3) return;
      if (f[0].value.empty()) {
        fillAll(c);
        return changePassword(c, 0, {"", f[1].value, f[2].value});
      }
      if (!checkNewPassword(c.topVoice(), *c.lang, f[1].value, f[2].value))
        return changePassword(c, 1, {f[0].value, "", ""});
      sent_ = Typed{f[0].value, f[1].value, f[2].value};
      c.online->changePassword(f[0].value, f[1].value);
    });
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    OnlineMenu::reply(ctx, answer);
    std::optional<Typed> sent = std::exchange(sent_, std::nullopt);
    if (!sent || answer.kind != "account_error") return;
    Typed& typed = *sent;
    if (answer.code == "wrong_credentials") changePassword(ctx, 0, {"", std::move(typed[1]), std::move(typed[2])});
    if (answer.code == "password_invalid") changePassword(ctx, 1, {std::move(typed[0]), "", ""});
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

  // A change of password awaiting the server's answer: what was typed, to
  // ask again all but the field refused.
  std::optional<Typed> sent_;
};

}  // namespace

std::unique_ptr<Screen> makeMyAccountMenu(Context& ctx, Screen* parent) {
  return std::make_unique<MyAccountMenu>(ctx, parent);
}

}  // namespace orv
