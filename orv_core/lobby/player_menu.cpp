/*
 * Offers what one player can do about another: a message, friend actions, ignoring, a report and,
 * for an administrator, moderation. The constructor fixes the rows from the client's state at that
 * moment. Rows that need a text or a number go through `formOf`, which shows a form and hands the
 * answer to a callback that sends the request, after a check where one is needed. Kicking and
 * removing a friend ask through a yes/no dialog instead. The server's answers come back through
 * `reply`.
 */
#include "lobby/player_menu.h"

#include <optional>
#include <utility>
#include <vector>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "lobby/friends_texts.h"
#include "lobby/online_actions.h"
#include "lobby/online_menu.h"
#include "net/online_client.h"
#include "net/records.h"
#include "speech/speech.h"

namespace orv {
namespace {

using Fields = std::vector<FormField>;

// A whole number typed in a form: digits, with spaces allowed anywhere;
// nothing for anything else or for no digit at all. Values past 100000 are
// refused before they could grow further.
std::optional<long long> wholeNumber(std::string const& text) {
  long long value = 0;
  bool digit = false;
  for (char const c : text) {
    if (c == ' ') continue;
    if (c < '0' || c > '9') return std::nullopt;
    // Tested before the next digit is added, so a result can exceed the limit by one digit:
    // 1000009 is still returned, but one more digit is refused. This rules out overflow, and
    // callers check their own range.
    if (value > 100000) return std::nullopt;
    value = value * 10 + (c - '0');
    // Tells "0", which is a number, from a text that is empty or all spaces.
    digit = true;
  }
  if (!digit) return std::nullopt;
  return value;
}

void sayKey(Context& ctx, char const* key) { ctx.topVoice().sayNow(ctx.lang->get(key)); }

class PlayerMenu final : public OnlineMenu {
 public:
  // The title takes its copy of `who` while the base is built, before `name_` takes the string by
  // move; bases are constructed before members.
  PlayerMenu(Context& ctx, Screen* parent, std::string who, bool targetIsAdmin)
      : OnlineMenu(parent, [lang = ctx.lang, client = ctx.online, who] {
          return who + ", " + friends::status(*lang, *client, who);
        }),
        name_(std::move(who)) {
    Lang const* lang = ctx.lang;
    net::OnlineClient* client = ctx.online;
    std::string const& name = name_;

    items.push_back({phraseLabel(lang, "platform.player_tell"), [this](Context& c) {
                       formOf(c, "platform.player_tell_title", "platform.field_message", "",
                              [name = name_](Context& cc, std::string const& text) {
                                if (!text.empty()) cc.online->tell(name, text);
                              });
                     }});
    // The set of actions is worked out once, so these rows do not change while the menu is open.
    for (friends::Action const action : friends::actions(*client, name, false)) {
      items.push_back({[lang, action, name] { return friends::label(*lang, action, name); },
                       [action, name](Context& c) {
                         // Remove asks first and join goes to the table: both
                         // leave this menu to the steps they take.
                         if (action != friends::Remove && action != friends::Join) c.pop();
                         // After the pop this lambda is still running. Popped screens are only
                         // retired, so the captured name remains valid for this call.
                         online::doFriendAction(c, action, name);
                       }});
    }
    // The label asks the client each time it is needed, so it turns over once the client's ignore
    // state changes. The action sends the opposite of the state at the moment of the choice.
    items.push_back({[lang, client, name] {
                       return lang->get(client->ignores(name) ? "platform.player_unignore" : "platform.player_ignore");
                     },
                     [name](Context& c) { c.online->ignore(name, !c.online->ignores(name)); }});
    items.push_back({phraseLabel(lang, "platform.player_report"), [this](Context& c) {
                       // The reason is sent as typed, even when empty, whereas the message row
                       // drops an empty text.
                       formOf(c, "platform.player_report_title", "platform.field_report_reason", "",
                              [name = name_](Context& cc, std::string const& text) { cc.online->report(name, text); });
                     }});
    // Needs both conditions: the signed-in player is an administrator and the target is not.
    if (client->admin && !targetIsAdmin) addModeration(ctx);
    items.push_back({phraseLabel(lang, "platform.back"), [](Context& c) { c.pop(); }});
  }

  void reply(Context& ctx, net::Reply const& answer) override {
    // The base can take this menu off the stack for other kinds of answer, but for the two below
    // it only speaks, so the current row is still there to be said.
    OnlineMenu::reply(ctx, answer);
    // The toggled label follows the answer, after it.
    if (answer.kind == "ignored" || answer.kind == "unignored") sayCurrent(ctx, "");
  }

 private:
  // Called by the constructor before the back row is added, which keeps back last. `name` refers
  // to the member, and the lambdas that capture it hold a copy.
  void addModeration(Context& ctx) {
    Lang const* lang = ctx.lang;
    std::string const& name = name_;
    items.push_back({phraseLabel(lang, "platform.player_warn"), [this](Context& c) {
                       formOf(c, "platform.player_warn_title", "platform.field_warning", "",
                              [name = name_](Context& cc, std::string const& text) {
                                // An empty warning is not sent; the player hears that the field
                                // must be filled in.
                                if (text.empty()) return sayKey(cc, "platform.account_fill_all");
                                cc.online->warn(name, text);
                              });
                     }});
    items.push_back({phraseLabel(lang, "platform.player_mute"), [this](Context& c) {
                       formOf(c, "platform.player_mute_title", "platform.field_minutes", "10",
                              [name = name_](Context& cc, std::string const& text) {
                                auto const minutes = wholeNumber(text);
                                // Takes 1 to 10080 minutes, which is seven days. Zero is refused
                                // because a mute of 0 is what the unmute row sends.
                                if (!minutes || *minutes < 1 || *minutes > 10080) {
                                  return sayKey(cc, "platform.minutes_invalid");
                                }
                                cc.online->mute(name, *minutes);
                              });
                     }});
    items.push_back({phraseLabel(lang, "platform.player_unmute"), [name](Context& c) { c.online->mute(name, 0); }});
    items.push_back({phraseLabel(lang, "platform.player_kick"), [this, name](Context& c) {
                       std::string const question = c.lang->format("platform.player_kick_confirm", {Arg("name", name)});
                       // The dialog gets this menu's `parent`, to fall back to if the connection
                       // drops. On yes it pops itself first, so this menu is on top again when the
                       // kick goes out.
                       c.push(makeOnlineConfirm(c, parent, question, [name](Context& cc) {
                         if (cc.online) cc.online->kick(name);
                       }));
                     }});
    items.push_back({phraseLabel(lang, "platform.player_ban"), [this](Context& c) {
                       formOf(c, "platform.player_ban_title", "platform.field_days", "7",
                              [name = name_](Context& cc, std::string const& text) {
                                auto const days = wholeNumber(text);
                                // Zero is allowed here, unlike for a mute: the common reply
                                // handling speaks a ban with the number 0 as one without end.
                                // "3650" passes, while "3651" and a blank field are refused.
                                if (!days || *days < 0 || *days > 3650) return sayKey(cc, "platform.days_invalid");
                                cc.online->ban(name, *days);
                              });
                     }});
  }

  // A form of one text field whose answer goes to `submit`.
  void formOf(Context& ctx, char const* title, char const* field, std::string const& value,
              std::function<void(Context&, std::string const&)> submit) {
    Lang const& lang = *ctx.lang;
    // `value` is what the field holds at first, such as "10" for the minutes of a mute. A
    // cancelled form never reaches the callback.
    ask(ctx, lang.format(title, {Arg("name", name_)}), Fields{formField(lang, field, FormField::Text, value)},
        [submit = std::move(submit)](Context& c, Fields const& f) {
          // The client is tested here, after the form has closed, so the callbacks passed in can
          // use it without a test of their own.
          if (!f.empty() && c.online) submit(c, f[0].value);
        });
  }

  // Fixed for the life of the menu. The form callbacks copy it, so they do not depend on the menu
  // for the name.
  std::string const name_;
};

}  // namespace

std::unique_ptr<Screen> makePlayerMenu(Context& ctx, Screen* parent, std::string name, bool targetIsAdmin) {
  return std::make_unique<PlayerMenu>(ctx, parent, std::move(name), targetIsAdmin);
}

}  // namespace orv
