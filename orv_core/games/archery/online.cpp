#include "games/archery/online.h"

#include "frame/context.h"
#include "frame/lobby_voice.h"
#include "games/archery/match_screen.h"
#include "games/archery/online_host.h"

namespace orv {

std::unique_ptr<Screen> makeArcheryOnline(Context& ctx, Screen* parent) {
  LobbyVoice voice{sayCasinoEvent, tableErrorText};
  return makeArcheryTable(ctx, parent, std::make_unique<OnlineHost>(ctx.online, std::move(voice)));
}

}  // namespace orv
