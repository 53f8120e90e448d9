/*
 * Keeps two replaceable function pointers in atomics and forwards each call to whichever is
 * installed at that moment.
 */
#include "frame/lobby_voice.h"

#include <atomic>

#include "net/records.h"

namespace orv {

namespace {

std::atomic<CasinoEventVoice> eventVoice{nullptr};
std::atomic<ErrorTextVoice> errorVoice{nullptr};

}  // namespace

void useLobbyVoice(CasinoEventVoice sayEvent, ErrorTextVoice errorText) {
  eventVoice.store(sayEvent);
  errorVoice.store(errorText);
}

void sayCasinoEvent(Context& ctx, net::CasinoEvent const& event) {
  // Loaded once into a local, so a concurrent store of null cannot fall between the test and the
  // call.
  if (auto const voice = eventVoice.load()) voice(ctx, event);
}

std::string tableErrorText(Context& ctx, net::Reply const& reply) {
  if (auto const voice = errorVoice.load()) return voice(ctx, reply, true);
  return reply.code;
}

}  // namespace orv
