// A word list of the "Words" folder (a word, a TAB and a level per line), as
// the local hangman game loads it and plays its words. Properties: only
// words of levels 1 to 5 with no TAB or line break are kept; every word
// drawn goes on the board whole and is played out within the errors
// allowed; the game's snapshot survives save -> load -> save unchanged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <random>

#include "fuzz_support.h"
#include "games/hangman/game.h"
#include "games/hangman/words.h"

namespace {

using orv::hangman::Board;
using orv::hangman::Game;

void playWord(Game& game, std::mt19937& rng) {
  static char const* const kGuesses[] = {"e", "a", "s", "i", "t", "n", "r", "u", "o", "l", "é", "ç", "?", "ß",
                                         "d", "c", "m", "p", "g", "b", "v", "h", "f", "q", "y", "x", "j", "k",
                                         "w", "z"};
  game.hint(rng);
  for (char const* g : kGuesses) {
    if (game.board.closed()) break;
    game.letter(g);
    ORV_FUZZ_CHECK(game.board.errors <= game.board.allowed);
  }
  if (!game.board.closed()) game.word("zzz");
  ORV_FUZZ_CHECK(game.board.shown.size() == game.board.word.size());
}

void roundTrip(Game const& game) {
  nlohmann::json const first = game.save();
  Game again;
  ORV_FUZZ_CHECK(again.load(first));
  ORV_FUZZ_CHECK(again.save() == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static std::filesystem::path const dir = orv::fuzz::home() / "words";
  orv::fuzz::writeFile(dir / "en.txt", std::string_view(reinterpret_cast<char const*>(data), size));
  orv::hangman::Words words;
  bool const any = words.load(dir, "en");
  std::size_t total = 0;
  for (auto const& level : words.levels) {
    total += level.size();
    for (auto const& w : level) ORV_FUZZ_CHECK(!w.empty() && w.find_first_of("\t\n") == std::string::npos);
  }
  ORV_FUZZ_CHECK(any == (total > 0));
  if (!any) return 0;

  std::mt19937 rng(static_cast<std::uint32_t>(size));
  for (int level = 1; level <= 5; ++level) {
    if (words.levels[static_cast<std::size_t>(level - 1)].empty()) continue;
    orv::hangman::Settings settings;
    settings.level = level;
    settings.words = 5;
    Game game;
    game.start(settings);
    while (game.nextWord(words, rng)) {
      ORV_FUZZ_CHECK(game.word_number <= settings.words);
      playWord(game, rng);
      roundTrip(game);
    }
    ORV_FUZZ_CHECK(game.finished);
    roundTrip(game);
  }
  return 0;
}
