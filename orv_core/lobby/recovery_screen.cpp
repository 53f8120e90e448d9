#include "lobby/recovery_screen.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/lang.h"
#include "frame/context.h"
#include "lobby/casino_menu.h"
#include "lobby/online_menu.h"
#include "lobby/spell_out.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

std::string safeForFileName(std::string name) {
  for (char& c : name) {
    auto const b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) c = '_';
  }
  if (!name.empty() && name.front() == '.') name.front() = '_';
  return name;
}

class RecoveryScreen final : public OnlineMenu {
 public:
  RecoveryScreen(Context& ctx, Screen* parent, std::string key)
      : OnlineMenu(parent, {}), spelled_(spellOut(key)) {
    Lang const& lang = *ctx.lang;
    std::string const account = ctx.online ? ctx.online->ownName : std::string();
    std::string const grouped = groupByFour(key);
    if (ctx.copyText) ctx.copyText(grouped);

    Lang const* l = ctx.lang;
    items.push_back({[l] { return l->get("platform.recovery_repeat"); },
                     [this](Context& c) { c.topVoice().sayNowPrivate(spelled_); }});
    items.push_back({[l] { return l->get("platform.continue"); }, [this](Context& c) { goOn(c); }});
    onBack = [this](Context& c) { goOn(c); };

    if (!ctx.saveTextFile) {
      told(ctx, std::nullopt);
      return;
    }
    std::string const file = lang.format("platform.recovery_file_account", {Arg("name", account)}) + "\n" +
                             lang.format("platform.recovery_file_key", {Arg("key", grouped)}) + "\n\n" +
                             lang.get("platform.recovery_keep") + "\n";
    // The host may answer once the player has chosen, after this frame.
    ctx.saveTextFile(recoveryFileName(ctx, account), file,
                     [this, c = &ctx, alive = std::weak_ptr<bool>(alive)](std::optional<std::string> const& saved) {
                       if (!alive.expired()) told(*c, saved);
                     });
    // Not answered yet: the host lets the player choose where, in a dialog
    // of its own that says nothing of the account or the file.
    choosing_ = !notified_;
  }

  bool receivesEvents() const override { return false; }

  // Until the host has told where the key went, the screen says only what
  // the host's dialog is for: the notice, which names the file, comes first
  // once it has, and the line after it.
  void enter(Context& ctx, bool back) override {
    if (!notified_) {
      ctx.speech->stopScreens();
      enteredUntold_ = true;
      if (std::exchange(choosing_, false)) voice(ctx).say(ctx.lang->get("platform.recovery_choose_file"));
      return;
    }
    OnlineMenu::enter(ctx, back);
  }

  // The key needs no server: a dropped connection does not take it away.
  // The loss is said as it comes, once, after what is being said (the key's
  // notice); Continue then leads to the page that reconnects.
  void update(Context& ctx, double seconds) override {
    if (!ctx.online) return;
    if (ctx.online->status == net::Status::Connected) {
      lossTold_ = false;
      OnlineMenu::update(ctx, seconds);
    } else if (!std::exchange(lossTold_, true)) {
      voice(ctx).say(ctx.lang->get("platform.online_lost"));
    }
  }

  void sayNotice(Context& ctx, std::string const&) override {
    voice(ctx).sayPrivate(spokenNotice_, recordedNotice_);
  }

 private:
  // The host told whether the file was saved, and under which name: the
  // notice is complete, and said once, at the entry it waited for (or the
  // next one, when another screen is over this one now).
  void told(Context& ctx, std::optional<std::string> const& saved) {
    if (std::exchange(notified_, true)) return;
    Lang const& lang = *ctx.lang;
    std::string status;
    // The file named is the one the host really wrote, never the suggestion.
    if (saved) {
      status = lang.format("platform.recovery_saved", {Arg("file", *saved)});
    } else if (ctx.copyText) {
      status = lang.get("platform.recovery_copied");
    }
    std::string const tail = " " + status + " " + lang.get("platform.recovery_keep");
    spokenNotice_ = lang.format("platform.account_created", {Arg("key", spelled_)}) + tail;
    recordedNotice_ =
        lang.format("platform.account_created", {Arg("key", lang.get("platform.recovery_key_left_out"))}) + tail;
    notice = spokenNotice_;
    if (std::exchange(enteredUntold_, false) && !ctx.screens.empty() && ctx.screens.back().get() == this)
      OnlineMenu::enter(ctx, false);
  }

  void goOn(Context& ctx) {
    net::OnlineClient const* client = ctx.online;
    if (client && client->status == net::Status::Connected && client->loggedIn) {
      ctx.replace(makeCasinoMenu(ctx, parent, {}));
    } else {
      returnToParent(ctx);
    }
  }

  std::string const spelled_;
  std::string spokenNotice_;
  std::string recordedNotice_;
  bool notified_ = false;       // the host told where the key went
  bool enteredUntold_ = false;  // entered before that
  bool choosing_ = false;       // the player chooses where the key goes, not yet told so
  bool lossTold_ = false;       // the connection's loss was said here
};

}  // namespace

std::string recoveryFileName(Context& ctx, std::string const& account) {
  return ctx.lang->format("platform.recovery_file", {Arg("name", safeForFileName(account))});
}

std::unique_ptr<Screen> makeRecoveryScreen(Context& ctx, Screen* parent, std::string key) {
  return std::make_unique<RecoveryScreen>(ctx, parent, std::move(key));
}

}  // namespace orv
