/*
 * Registers with a game server the factories that make a new game object for a table, one per game
 * or archery level.
 */
#include "support/server/table_scripts.h"

#include <random>

#include "support/server/archery_script.h"
#include "support/server/hangman_host.h"
#include "support/server/president_dealer.h"

namespace orv::test {

namespace {

// Called inside the factories, so that each new president or hangman game is dealt from its own
// seed instead of one drawn at registration.
unsigned freshSeed() { return std::random_device("/dev/urandom")(); }

}  // namespace

void playPresidentHangmanAndArchery(GameServer& server) {
  server.playGame("president", [] {
    return std::make_shared<PresidentDealer>(PresidentDealer::Options{.rounds = 3, .seed = freshSeed()});
  });
  server.refuseBots("hangman");
  server.playGame("hangman", [] {
    HangmanHost::Options options;
    options.words = {"lune", "soleil", "jardin", "orange", "musique", "fenêtre", "chocolat"};
    options.seed = freshSeed();
    return std::make_shared<HangmanHost>(options);
  });
  // The three levels differ only in name here and share one script with default options.
  for (char const* level : {"archery", "archery_intermediate", "archery_advanced"})
    server.playGame(level, [] { return std::make_shared<ArcheryScript>(ArcheryScript::Options{}); });
}

}  // namespace orv::test
