#include "api/online_screen.h"

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "lobby/account_menu.h"
#include "lobby/casino_menu.h"
#include "lobby/online_texts.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {
namespace {

using net::Status;

constexpr double kReconnectWindow = 60.0;
constexpr double kRetryEvery = 5.0;

std::string kickText(Context const& ctx) {
  net::OnlineClient const& client = *ctx.online;
  Lang const& lang = *ctx.lang;
  if (client.kickReason == "banned") {
    return client.kickDays < 1
               ? lang.get("platform.kicked_banned_forever")
               : lang.format("platform.kicked_banned_days", {Arg("n", static_cast<long long>(client.kickDays))});
  }
  if (client.kickReason == "elsewhere") return lang.get("platform.kicked_elsewhere");
  return lang.get("platform.kicked_admin");
}

void sayConnectionStatus(Status status, Context& ctx) {
  Lang const& lang = *ctx.lang;
  switch (status) {
    case Status::Connecting:
      return ctx.topVoice().sayNow(lang.get("platform.online_connecting"));
    case Status::Failed:
      return ctx.topVoice().sayNow(lang.get("platform.online_failed"));
    case Status::Lost:
      return ctx.topVoice().sayNow(lang.get("platform.online_lost"));
    case Status::UpdateRequired:
      return ctx.topVoice().sayNow(lang.get("platform.online_update"));
    case Status::Kicked:
      return ctx.topVoice().sayNow(kickText(ctx) + " " + lang.get("platform.online_help_retry"));
    case Status::Offline:
    case Status::Connected:
      return;
  }
}

bool retryable(Status s) { return s == Status::Failed || s == Status::Lost || s == Status::Kicked; }

class OnlineScreen final : public Screen {
 public:
  void enter(Context& ctx, bool back) override {
    net::OnlineClient* client = ctx.online;
    firstAttempt_ = !back && client;
    if (!client) {
      voice(ctx).sayNow(ctx.lang->get("platform.online_unavailable"));
      return;
    }
    Status status = client->status;
    if (back) {
      if (status == Status::Connected) return;
      if (status == Status::Offline) {
        ctx.pop();
        return;
      }
    } else {
      client->connect(ctx.lang->code);
      status = client->status;
    }
    lastStatus_ = status;
    awaitingResume_ = false;
    if (status == Status::Lost && !client->token.empty()) {
      startReconnect(ctx);
    } else {
      reconnecting_ = false;
      sayConnectionStatus(status, ctx);
    }
  }

  void update(Context& ctx, double seconds) override {
    net::OnlineClient* client = ctx.online;
    if (!client) return;
    Status status = client->status;
    if (status != Status::Connecting && status != Status::Connected) firstAttempt_ = false;
    if (reconnecting_) {
      windowLeft_ -= seconds;
      retryIn_ -= seconds;
      if (status == Status::Failed || status == Status::Lost) {
        if (windowLeft_ <= 0) {
          reconnecting_ = false;
          lastStatus_ = Status::Lost;
          sayConnectionStatus(Status::Lost, ctx);
          return;
        }
        // Attempts inside the window fail in silence.
        if (retryIn_ <= 0) {
          retryIn_ = kRetryEvery;
          client->connect(ctx.lang->code);
          status = client->status;
        }
        lastStatus_ = status;
        return;
      }
      if (status == Status::Connecting) {
        lastStatus_ = status;
        return;
      }
      reconnecting_ = false;
    }
    // Whether a session is remembered is known only once the secure store
    // answered: until then neither a resume nor the account menu.
    if (status == Status::Connected && client->sessionPending()) return;
    if (status != lastStatus_) {
      lastStatus_ = status;
      if (status == Status::Connected) {
        if (!client->token.empty()) {
          awaitingResume_ = true;
          client->resume();
        } else {
          ctx.push(makeAccountMenu(ctx, this, {}));
        }
      } else if (status == Status::Lost && !client->token.empty()) {
        startReconnect(ctx);
      } else {
        sayConnectionStatus(status, ctx);
      }
      return;
    }
    if (!awaitingResume_) return;
    net::Reply answer;
    if (!client->nextReply(answer)) return;
    awaitingResume_ = false;
    if (answer.kind == "logged_in") {
      ctx.push(makeCasinoMenu(ctx, this, {}));
    } else {
      // Why the session was refused, then a sign-in by hand.
      ctx.push(makeAccountMenu(ctx, this, online::errorText(ctx, answer, false)));
    }
  }

  void input(Context& ctx, Input const& in) override {
    if (!in.down || in.repeat) return;
    net::OnlineClient* client = ctx.online;
    if (in.action == actions::Activate) {
      if (!client || !retryable(lastStatus_) || reconnecting_) return;
      client->connect(ctx.lang->code);
      lastStatus_ = client->status;
      sayConnectionStatus(lastStatus_, ctx);
    } else if (in.action == actions::Back) {
      if (client) client->disconnect();
      voice(ctx).stop();
      ctx.pop();
    }
  }

  void help(Context& ctx) override {
    voice(ctx).sayNow(ctx.lang->get(retryable(lastStatus_) ? "platform.online_help_retry" : "platform.online_help"));
  }

  // The first attempt, from the main menu, is no page of its own: the
  // player stays on the menu's row until the next menu comes. From then on
  // (a failure, a loss, reconnecting, an attempt again) the player is here,
  // and a window names the page.
  std::string title(Context& ctx) override {
    return firstAttempt_ ? std::string() : ctx.lang->get("platform.online");
  }

  std::string music() override { return "Menus/menu_music"; }

 private:
  void startReconnect(Context& ctx) {
    reconnecting_ = true;
    windowLeft_ = kReconnectWindow;
    retryIn_ = 0;  // the first attempt in the next frame
    voice(ctx).sayNow(ctx.lang->get("platform.online_reconnecting"));
  }

  Status lastStatus_ = Status::Offline;
  bool firstAttempt_ = true;
  bool awaitingResume_ = false;
  bool reconnecting_ = false;
  double windowLeft_ = 0;
  double retryIn_ = 0;
};

}  // namespace

std::unique_ptr<Screen> makeOnlineScreen() { return std::make_unique<OnlineScreen>(); }

}  // namespace orv
