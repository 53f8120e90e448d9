#include "frame/game.h"

namespace orv {

IGame::~IGame() = default;

void IGame::saveProgress(Context&) {}

bool IGame::farewell(Context&) { return false; }

std::string IGame::quitQuestion() { return "platform.quit_game_confirm"; }

void IGame::display(Context&, Display&) const {}

}  // namespace orv
