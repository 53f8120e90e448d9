#include "games/hangman/words.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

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
  // Read in one piece and split here: a table's start reads the list inside
  // a frame, and line by line through the stream cost several times more.
  std::error_code error;
  auto const size = std::filesystem::file_size(dir / (lang + ".txt"), error);
  if (error) return false;
  std::string text(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  std::string_view const all(text);
  std::string number;
  for (std::size_t begin = 0; begin < all.size();) {
    std::size_t end = all.find('\n', begin);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(begin, end - begin);
    begin = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto const tab = line.find('\t');
    // An empty word could never be guessed and would read as "no word left".
    if (tab == std::string_view::npos || tab == 0) continue;
    number.assign(line.substr(tab + 1));
    long const level = std::strtol(number.c_str(), nullptr, 10);
    if (level < 1 || level > 5) continue;
    levels[static_cast<std::size_t>(level - 1)].emplace_back(line.substr(0, tab));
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
