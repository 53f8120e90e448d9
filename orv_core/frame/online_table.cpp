#include "frame/online_table.h"

#include <atomic>

#include "base/lang.h"
#include "frame/context.h"
#include "net/online_client.h"
#include "net/records.h"
#include "speech/speech.h"

namespace orv {

namespace {
// The lobby lives above the frame and the games; the layer that knows it
// (the host interface) hands its speakers down once.
std::atomic<void (*)(Context&, net::CasinoEvent const&)> eventSpeaker{nullptr};
std::atomic<std::string (*)(Context&, net::Reply const&, bool)> errorSpeaker{nullptr};

// The phrase of `key`, or nothing when the language lacks it.
bool hasPhrase(Lang const& lang, std::string const& key) { return lang.get(key) != key; }
}  // namespace

void useLobbySpeakers(LobbySpeakers speakers) {
  eventSpeaker.store(speakers.sayEvent);
  errorSpeaker.store(speakers.errorText);
}

LobbySpeakers lobbySpeakers() { return {eventSpeaker.load(), errorSpeaker.load()}; }

void speakCasinoEvents(Context& ctx, net::OnlineClient& client) {
  auto* const say = eventSpeaker.load();
  if (!say) return;
  net::CasinoEvent event;
  while (client.nextEvent(event)) say(ctx, event);
}

std::string tableErrorText(Context& ctx, net::Reply const& reply, std::string const& game) {
  Lang const& lang = *ctx.lang;
  std::string const own = game + "." + reply.code;
  if (hasPhrase(lang, own)) return lang.get(own);
  if (auto* const text = errorSpeaker.load()) return text(ctx, reply, true);
  std::string const general = "platform.account_" + reply.code;
  return lang.get(hasPhrase(lang, general) ? general : "platform.account_busy");
}

void PendingLeave::State::run(Context& ctx) {
  if (done) return;
  done = true;
  if (leave) leave(ctx);
}

void PendingLeave::queue(Context& ctx, Speech::Voice voice, std::function<void(Context&)> leave) {
  state_ = std::make_shared<State>();
  state_->leave = std::move(leave);
  voice.then([state = state_, host = &ctx] { state->run(*host); });
}

void PendingLeave::update(Context& ctx) {
  if (state_ && !state_->done && ctx.speech->idle()) state_->run(ctx);
}

}  // namespace orv
