#pragma once
// The games at their local tables, as the covers' tests play them: the keys
// a player uses there, and a game opened as the player opens it.

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "frame/context.h"
#include "frame/game_registry.h"
#include "frame/input.h"
#include "frame/menu_screen.h"

namespace orv::test {

// The keys a player uses at the games' tables; a key a game does not take
// is said to be of no use there, which is the game's own answer.
inline constexpr Action kPlayKeys[] = {
    actions::Activate, actions::Activate,   actions::Select, actions::Select, actions::Up,     actions::Down,
    actions::Left,     actions::Right,      actions::First,  actions::Last,   actions::StepUp, actions::StepDown,
    actions::Digit1,   actions::Digit1 + 1, actions::KeyD,   actions::KeyP,   actions::KeyA,   actions::KeyV,
    actions::KeyG,     actions::KeyF,       actions::KeyC,   actions::KeyC,   actions::KeyE,   actions::KeyI,
    actions::KeyL,     actions::WhoseTurn,  actions::Score,  actions::Round,
};

inline GameInfo const* findGame(std::string const& id) {
  for (GameInfo const& g : games())
    if (g.id == id) return &g;
  return nullptr;
}

// Starts the game the local table of `info` offers (its storage set by the
// caller: bots, options), running `frame` until its screen is up; the game's
// screen, or null when it never opened.
inline Screen* startAtTable(Context& ctx, GameInfo const& info, std::function<void(double)> const& frame) {
  ctx.push(info.table(ctx, nullptr, false));
  auto* table = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  if (!table) return nullptr;
  table->choose(ctx, 0);
  // The start waits for what the loader makes ready on its own thread.
  for (int i = 0; i < 6000 && !ctx.game(); ++i) {
    frame(0.05);
    if (!ctx.game()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ctx.game();
}

}  // namespace orv::test
