#pragma once
// The server's side of the games whose online tables the scripted server
// plays for a person at the keyboard (the server program): President with
// bots, hangman on a short word list, and the scripted archery match.

#include <memory>
#include <string>

#include "support/server/game_server.h"

namespace orv::test {

// The script of a table of `game`; null for a game it does not play.
std::unique_ptr<TableScript> tableScriptFor(std::string const& game);

}  // namespace orv::test
