/*
 * Walks the screens from the top and cross-casts each, since CasinoLobby is no Screen itself.
 */
#include "frame/casino_lobby.h"

#include "frame/context.h"

namespace orv {

FoundLobby topCasinoMenu(Context const& ctx) {
  for (auto it = ctx.screens.rbegin(); it != ctx.screens.rend(); ++it) {
    if (auto* lobby = dynamic_cast<CasinoLobby*>(it->get())) return {it->get(), lobby->lobbyParent()};
  }
  return {};
}

}  // namespace orv
