#pragma once
// The door to playing alone: start a new local game or table, or reopen a
// saved one. Below it one chooser walks the game registry in up to three
// steps (category, game, level), for new games or for saved ones.

#include <memory>
#include <string>

#include "frame/game_registry.h"
#include "frame/menu_screen.h"

namespace orv {

struct Context;

// The offline menu over the registry of games().
std::unique_ptr<MenuScreen> makeOfflineMenu(Context& ctx);
// The same over a given list of games, which must outlive the menus.
std::unique_ptr<MenuScreen> makeOfflineMenu(Context& ctx, GameList const& list);

// One step of the chooser over games(); empty texts make the category step,
// a category alone the game step, a group the level step. `parent` is the
// offline menu, to which every started game or opened table returns.
std::unique_ptr<MenuScreen> makeOfflineChoice(Context& ctx, MenuScreen* parent, bool saved,
                                              std::string const& category, std::string const& group);

}  // namespace orv
