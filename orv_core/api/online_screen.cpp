#include "api/online_screen.h"

#include <cmath>
#include <string>

#include "api/reconnect_backoff.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "frame/display.h"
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
// While reconnecting, the player hears this often that it goes on, how long
// it may still take and the key that stops it.
constexpr double kStillReconnectingEvery = 15.0;
// A connection that held this long ends the loss it came back from: the
// next loss is a new one, said again with a new window and the first wait.
// One lost sooner is the same loss going on.
constexpr double kSteadyFor = 60.0;
// A loss this soon after the server refused the session comes with the
// refusal: the two are one loss, told once.
constexpr double kRefusalBurst = 2.0;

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
    gaveUp_ = false;
    bool const expired = sessionEndedWith(*client, status);
    awaitingResume_ = false;
    if (status == Status::Lost && !client->token.empty()) {
      startReconnect(ctx);
    } else {
      reconnecting_ = false;
      sayStatus(ctx, status, expired);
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
      if (status == Status::Failed || status == Status::Lost || status == Status::Connecting) {
        if (windowLeft_ <= 0 && status != Status::Connecting) return giveUp(ctx);
        sayStillReconnecting(ctx, seconds);
      }
      if (status == Status::Failed || status == Status::Lost) {
        // Attempts inside the window fail in silence, each wait longer.
        if (retryIn_ <= 0) {
          retryIn_ = backoff_.next();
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
      gaveUp_ = false;
      if (status == Status::Connected) {
        connectedAt_ = client->clock;
        if (!client->token.empty()) {
          awaitingResume_ = true;
          client->resume();
        } else {
          ctx.push(makeAccountMenu(ctx, this, {}));
        }
      } else if (status == Status::Lost && !client->token.empty()) {
        startReconnect(ctx);
      } else {
        sayStatus(ctx, status, sessionEndedWith(*client, status));
        awaitingResume_ = false;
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
      refusedAt_ = client->clock;
      // Why the session was refused, then a sign-in by hand.
      ctx.push(makeAccountMenu(ctx, this, online::errorText(ctx, answer, false)));
    }
  }

  void input(Context& ctx, Input const& in) override {
    if (!in.down || in.repeat) return;
    net::OnlineClient* client = ctx.online;
    if (in.action == actions::Activate) {
      if (!client || !retryable(lastStatus_) || reconnecting_) return;
      lossOpen_ = false;
      expired_ = false;
      gaveUp_ = false;
      client->connect(ctx.lang->code);
      lastStatus_ = client->status;
      sayConnectionStatus(lastStatus_, ctx);
    } else if (in.action == actions::Back) {
      if (client) client->disconnect();
      voice(ctx).stop();
      ctx.pop();
    } else if (in.action == actions::Up || in.action == actions::Down || in.action == actions::First ||
               in.action == actions::Last) {
      // A page with nothing to move through: the arrows tell where the
      // connection stands and what the player can do.
      sayWhereItStands(ctx);
    }
  }

  // Back from a sheet (the settings): a connection whose state has not
  // changed since it was said is not said again; the player is on the page
  // it left.
  void refresh(Context& ctx) override {
    if (ctx.online && !firstAttempt_ && ctx.online->status == lastStatus_) return;
    enter(ctx, true);
  }

  void help(Context& ctx) override {
    // Enter does nothing while the attempts come by themselves.
    if (reconnecting_) return voice(ctx).sayNow(ctx.lang->get("platform.online_reconnect_keys"));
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

  // The page stands at a state the player stays on (a failure, a loss, a
  // kick, an old version): its text, as said when it came. While an attempt
  // is under way it stands at nothing: its lines follow the attempt.
  void display(Context& ctx, Display& d) override {
    Screen::display(ctx, d);
    if (d.title.empty() || reconnecting_ || !ctx.online) return;
    Lang const& lang = *ctx.lang;
    if (gaveUp_) {
      d.status = lang.get("platform.online_lost");
      return;
    }
    switch (lastStatus_) {
      case Status::Failed:
        d.status = lang.get("platform.online_failed");
        break;
      case Status::Lost:
        d.status = lang.get(expired_ ? "platform.account_session_expired" : "platform.online_lost");
        break;
      case Status::Kicked:
        d.status = kickText(ctx);
        break;
      case Status::UpdateRequired:
        d.status = lang.get("platform.online_update");
        break;
      default:
        break;
    }
  }

 private:
  // The connection is lost with the session the server refused: while the
  // resume was awaited (the refusal and the loss read together) or just
  // after the refusal was said.
  bool sessionEndedWith(net::OnlineClient const& client, Status status) const {
    if (status != Status::Lost || !client.token.empty()) return false;
    return awaitingResume_ || client.clock - refusedAt_ < kRefusalBurst;
  }

  // The one place a connection's state is told. A loss that ends a refused
  // session is told as the expiry with the key that goes on (a connection
  // again, then the sign-in): "lost" beside "sign in again" would give the
  // player two answers for one event.
  void sayStatus(Context& ctx, Status status, bool expired) {
    expired_ = expired;
    if (!expired) return sayConnectionStatus(status, ctx);
    Lang const& lang = *ctx.lang;
    ctx.topVoice().sayNow(lang.get("platform.account_session_expired") + " " + lang.get("platform.online_help_retry"));
  }

  void startReconnect(Context& ctx) {
    reconnecting_ = true;
    gaveUp_ = false;
    double const heldFor = ctx.online->clock - connectedAt_;
    if (lossOpen_ && heldFor < kSteadyFor) {
      // The same loss goes on (a server that takes the player back and
      // drops them at once): not said again, the window not opened anew;
      // the next attempt waits what was drawn when the last was made, when
      // the window still holds it. Else the attempts are over, and the
      // player is told so and what to do.
      std::string const after = "online: lost again after " + std::to_string(static_cast<long long>(heldFor)) + " s; ";
      if (retryIn_ >= windowLeft_) {
        log::write(after + "no attempt is left in the window");
        return giveUp(ctx);
      }
      log::write(after + "the next attempt in " + std::to_string(static_cast<long long>(retryIn_ + 0.5)) + " s");
      return;
    }
    lossOpen_ = true;
    backoff_.reset();
    windowLeft_ = kReconnectWindow;
    retryIn_ = 0;  // the first attempt in the next frame
    nextSay_ = kStillReconnectingEvery;
    Lang const& lang = *ctx.lang;
    voice(ctx).sayNow(lang.get("platform.online_reconnecting") + " " + lang.get("platform.online_reconnect_keys"));
  }

  void sayStillReconnecting(Context& ctx, double seconds) {
    nextSay_ -= seconds;
    if (nextSay_ > 0 || windowLeft_ <= 0) return;
    nextSay_ = kStillReconnectingEvery;
    long long const left = std::lround(windowLeft_);
    voice(ctx).say(ctx.lang->format("platform.online_still_reconnecting", {Arg("n", left)}));
  }

  // The window is over: no attempt comes by itself any more; the loss is
  // said with the key that tries again.
  void giveUp(Context& ctx) {
    reconnecting_ = false;
    lossOpen_ = false;
    gaveUp_ = true;
    // Failed or lost, as the client stands: its state is said once, here.
    lastStatus_ = ctx.online && retryable(ctx.online->status) ? ctx.online->status : Status::Lost;
    Lang const& lang = *ctx.lang;
    ctx.topVoice().sayNow(lang.get("platform.online_lost") + " " + lang.get("platform.online_help_retry"));
  }

  void sayWhereItStands(Context& ctx) {
    Lang const& lang = *ctx.lang;
    if (reconnecting_) {
      voice(ctx).sayNow(lang.get("platform.online_reconnecting") + " " + lang.get("platform.online_reconnect_keys"));
      return;
    }
    // The loss the attempts ended with is told as it was, whether or not
    // the last attempt was connected before it failed.
    if (gaveUp_) {
      voice(ctx).sayNow(lang.get("platform.online_lost") + " " + lang.get("platform.online_help_retry"));
      return;
    }
    // The failure's and a kick's own lines name the keys already.
    if (lastStatus_ == Status::Failed || lastStatus_ == Status::Kicked) {
      sayConnectionStatus(lastStatus_, ctx);
      return;
    }
    std::string line;
    switch (lastStatus_) {
      case Status::Connecting:
        line = lang.get("platform.online_connecting");
        break;
      case Status::Lost:
        line = lang.get(expired_ ? "platform.account_session_expired" : "platform.online_lost");
        break;
      case Status::UpdateRequired:
        line = lang.get("platform.online_update");
        break;
      default:
        break;
    }
    std::string const keys = lang.get(retryable(lastStatus_) ? "platform.online_help_retry" : "platform.online_help");
    voice(ctx).sayNow(line.empty() ? keys : line + " " + keys);
  }

  Status lastStatus_ = Status::Offline;
  bool firstAttempt_ = true;
  bool awaitingResume_ = false;
  bool reconnecting_ = false;
  double windowLeft_ = 0;
  double retryIn_ = 0;
  double nextSay_ = 0;  // until the reconnection is said to go on
  // A loss is being reconnected from (and said); it ends with the window or
  // with a connection that held kSteadyFor.
  bool lossOpen_ = false;
  // The attempts gave up and the loss was told; until the next attempt or
  // change, it is what the page says.
  bool gaveUp_ = false;
  double connectedAt_ = 0;  // on the client's clock
  double refusedAt_ = -kRefusalBurst;  // the last refused resume, on the client's clock
  bool expired_ = false;  // the loss now standing ended a refused session
  ReconnectBackoff backoff_;
};

}  // namespace

std::unique_ptr<Screen> makeOnlineScreen() { return std::make_unique<OnlineScreen>(); }

}  // namespace orv
