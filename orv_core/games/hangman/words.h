#pragma once
// The word lists of the local game: one UTF-8 file per language in the
// resource folder "Words", a word, a TAB and a level 1 (easiest) to 5 per
// line. Words are kept as they stand in the file; the engine normalises a
// word only when it puts it on the board.

#include <array>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace orv::hangman {

// The languages that have lists: "fr", "en".
std::vector<std::string> const& languages();

struct Words {
  // The code last given to load.
  std::string language;
  // Levels 1 to 5, each in the order of the file.
  std::array<std::vector<std::string>, 5> levels;

  // Replaces every list by dir/<lang>.txt; true when some level has a word.
  // Malformed lines and empty words are skipped.
  bool load(std::filesystem::path const& dir, std::string const& lang);
  // A random word of the level (clamped to 1..5) that is not in `used`; once
  // every word of the level has been used, any word of it. Empty when the
  // level has none.
  std::string pick(int level, std::mt19937& rng, std::set<std::string> const& used) const;
};

}  // namespace orv::hangman
