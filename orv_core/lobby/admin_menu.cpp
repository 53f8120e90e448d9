/*
 * Gives an administrator a menu to read the reports and to lift bans and mutes. Choosing the
 * reports only sends a request; the list opens when the answer reaches reply, which hands other
 * answers to OnlineMenu. Lifting a ban or mute first asks for a name in a form and then sends it.
 * The menu keeps no state of its own, and the reports are read from the online client.
 */
#include "lobby/admin_menu.h"

#include <string>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "lobby/heard_text.h"
#include "lobby/online_menu.h"
#include "net/online_client.h"
#include "net/records.h"

namespace orv {
namespace {

using Fields = std::vector<FormField>;

// The reports as they are now, one line each; back returns to the
// administration menu.
std::unique_ptr<Screen> makeReportsList(Context& ctx, Screen* parent) {
  Lang const* lang = ctx.lang;
  auto list = std::make_unique<OnlineMenu>(parent, [lang] { return lang->get("platform.admin_reports"); });
  // Needs a live online client. Each line is composed here and copied into its item, so an open
  // list does not follow later changes to the reports.
  for (net::ReportInfo const& r : ctx.online->reports) {
    // Names and reasons come from other players, so they pass through the heard-text helpers
    // before they are put into the line.
    std::string const reason = r.reason.empty() ? lang->get("platform.no_reason") : online::heardLine(*lang, r.reason);
    std::string const line = lang->format(
        "platform.report_line", {Arg("from", online::heardName(*lang, r.from)),
                                 Arg("name", online::heardName(*lang, r.name)), Arg("text", reason),
                                 Arg("n", static_cast<long long>(r.daysAgo))});
    list->items.push_back({[line] { return line; }, nullptr});
  }
  // One line saying there are none keeps the list from being empty.
  if (list->items.empty()) list->items.push_back({[lang] { return lang->get("platform.no_reports"); }, nullptr});
  return list;
}

class AdminMenu final : public OnlineMenu {
 public:
  AdminMenu(Context& ctx, Screen* parent)
      : OnlineMenu(parent, phraseLabel(ctx.lang, "platform.casino_admin")) {
    Lang const* lang = ctx.lang;
    items.push_back({phraseLabel(lang, "platform.admin_reports"), [](Context& c) { c.online->requestReports(); }});
    items.push_back({phraseLabel(lang, "platform.admin_unban"), [this](Context& c) {
                       askName(c, "platform.admin_unban", [](Context& cc, std::string const& name) { cc.online->unban(name); });
                     }});
    items.push_back({phraseLabel(lang, "platform.admin_unmute"), [this](Context& c) {
                       // Unmuting has no call of its own: it is a mute with a length of 0.
                       askName(c, "platform.admin_unmute", [](Context& cc, std::string const& name) { cc.online->mute(name, 0); });
                     }});
    items.push_back({phraseLabel(lang, "platform.back"), [](Context& c) { c.pop(); }});
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    if (answer.kind == "reports") {
      // Pushed on top of this menu, which stays underneath.
      ctx.push(makeReportsList(ctx, parent));
      return;
    }
    OnlineMenu::reply(ctx, answer);
  }

 private:
  // The name is sent as typed, even empty: the server's answer tells.
  void askName(Context& ctx, char const* title, std::function<void(Context&, std::string const&)> send) {
    Lang const& lang = *ctx.lang;
    ask(ctx, lang.get(title), Fields{formField(lang, "platform.field_name", FormField::Text)},
        [send = std::move(send)](Context& c, Fields const& f) {
          // The client is tested again here because the connection may have ended while the form
          // was open; the name is then dropped silently.
          if (!f.empty() && c.online) send(c, f[0].value);
        });
  }
};

}  // namespace

std::unique_ptr<Screen> makeAdminMenu(Context& ctx, Screen* parent) {
  return std::make_unique<AdminMenu>(ctx, parent);
}

}  // namespace orv
