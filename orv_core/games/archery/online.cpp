/*
 * Builds the online match screen, wiring the lobby's speakers into its referee.
 */
#include "games/archery/online.h"

#include "frame/context.h"
#include "frame/online_table.h"
#include "games/archery/match_screen.h"
#include "games/archery/online_host.h"

namespace orv {

std::unique_ptr<Screen> makeArcheryOnline(Context& ctx, Screen* parent) {
  LobbyVoice voice;
  // With no lobby speaker registered, sayEvent stays empty and the host leaves those notifications
  // queued.
  if (auto const say = lobbySpeakers().sayEvent) voice.sayEvent = say;
  voice.errorText = [](Context& c, net::Reply const& reply) { return tableErrorText(c, reply, "archery"); };
  return makeArcheryTable(ctx, parent, std::make_unique<OnlineHost>(ctx.online, std::move(voice)));
}

}  // namespace orv
