#include "games/hangman/words.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "base/regular_file.h"

namespace orv::hangman {
namespace {

// A list of a few hundred thousand words takes a few megabytes; a file far
// larger is none, and would hold the table's start.
constexpr std::size_t kMaxWordListBytes = std::size_t{64} << 20;

}  // namespace

std::vector<std::string> const& languages() {
  static std::vector<std::string> const codes{"fr", "en"};
  return codes;
}

bool Words::load(std::filesystem::path const& dir, std::string const& lang) {
  language = lang;
  for (auto& level : levels) level.clear();
  // Read in one piece and split here: a table's start reads the list inside
  // a frame, and line by line through a stream cost several times more.
  std::optional<std::string> const text = readRegularFile(dir / (lang + ".txt"), kMaxWordListBytes);
  if (!text) return false;
  std::string_view const all(*text);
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
