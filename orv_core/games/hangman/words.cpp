#include "games/hangman/words.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace orv::hangman {

std::vector<std::string> const& languages() {
  static std::vector<std::string> const codes{"fr", "en"};
  return codes;
}

bool Words::load(std::filesystem::path const& dir, std::string const& lang) {
  language = lang;
  for (auto& level : levels) level.clear();
  std::ifstream in(dir / (lang + ".txt"), std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto const tab = line.find('\t');
    // An empty word could never be guessed and would read as "no word left".
    if (tab == std::string::npos || tab == 0) continue;
    long const level = std::strtol(line.c_str() + tab + 1, nullptr, 10);
    if (level < 1 || level > 5) continue;
    levels[static_cast<std::size_t>(level - 1)].push_back(line.substr(0, tab));
  }
  return std::any_of(levels.begin(), levels.end(), [](auto const& l) { return !l.empty(); });
}

std::string Words::pick(int level, std::mt19937& rng, std::set<std::string> const& used) const {
  auto const& list = levels[static_cast<std::size_t>(std::clamp(level, 1, 5) - 1)];
  if (list.empty()) return {};
  std::vector<std::string const*> fresh;
  for (auto const& w : list)
    if (!used.contains(w)) fresh.push_back(&w);
  if (!fresh.empty()) {
    std::uniform_int_distribution<std::size_t> draw(0, fresh.size() - 1);
    return *fresh[draw(rng)];
  }
  std::uniform_int_distribution<std::size_t> draw(0, list.size() - 1);
  return list[draw(rng)];
}

}  // namespace orv::hangman
