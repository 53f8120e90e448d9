/*
 * Neutral answers for a game's optional hooks, so a simple game overrides only the pure virtual
 * ones.
 */
#include "frame/game.h"

namespace orv {

IGame::~IGame() = default;

bool IGame::saveProgress(Context&) { return true; }

bool IGame::farewell(Context&) { return false; }

std::vector<std::string> IGame::unheardResults(Context&) { return {}; }

// Matches saveProgress() above: a game that overrides one to refuse needs the other to agree.
bool IGame::keepsProgress(Context&) { return true; }

std::string IGame::quitQuestion() { return "platform.quit_game_confirm"; }

void IGame::display(Context&, Display&) const {}

bool IGame::leaving() const { return false; }

bool IGame::realTime() const { return false; }

std::vector<std::string> IGame::stillTrue(Context&) { return {}; }

std::string IGame::whoseTurn(Context&) { return {}; }

}  // namespace orv
