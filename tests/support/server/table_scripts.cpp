#include "support/server/table_scripts.h"

#include <random>

#include "support/server/archery_script.h"
#include "support/server/hangman_host.h"
#include "support/server/president_dealer.h"

namespace orv::test {

std::unique_ptr<TableScript> tableScriptFor(std::string const& game) {
  unsigned const seed = std::random_device("/dev/urandom")();
  if (game == "president")
    return std::make_unique<PresidentDealer>(PresidentDealer::Options{.rounds = 3, .seed = seed});
  if (game == "hangman") {
    HangmanHost::Options options;
    options.words = {"lune", "soleil", "jardin", "orange", "musique", "fenêtre", "chocolat"};
    options.seed = seed;
    return std::make_unique<HangmanHost>(options);
  }
  if (game == "archery" || game == "archery_intermediate" || game == "archery_advanced")
    return std::make_unique<ArcheryScript>(ArcheryScript::Options{});
  return nullptr;
}

}  // namespace orv::test
