#pragma once
// The server's side of the games whose online tables the scripted server
// plays for a person at the keyboard (the server program): President with
// bots, hangman on a short word list (its tables take no bots), and the
// scripted archery match at every level.

#include "support/server/game_server.h"

namespace orv::test {

void playPresidentHangmanAndArchery(GameServer& server);

}  // namespace orv::test
