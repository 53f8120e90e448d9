/*
 * Cuts the debug log into what a cover held, what was said under it and what was said after it,
 * then checks the three against each other. Byte offsets from mark() set the borders, so they are
 * taken just before the keys are sent. read() fills the lists that expectSaidOnce() compares.
 */
#include "support/cover_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "support/temp_dir.h"

namespace orv::test {

namespace {

// One line of the log without its time and thread, and where it begins.
struct Line {
  // Offset in the whole log, comparable with the values of mark().
  std::size_t at;
  std::string text;
};

std::vector<Line> linesFrom(std::string const& all, std::size_t from) {
  std::vector<Line> out;
  for (std::size_t at = from; at < all.size();) {
    std::size_t end = all.find('\n', at);
    if (end == std::string::npos) break;  // a line still being written
    std::string const line = all.substr(at, end - at);
    // Lines without "] " are dropped.
    auto const text = line.find("] ");
    if (text != std::string::npos) out.push_back({at, line.substr(text + 2)});
    at = end + 1;
  }
  return out;
}

std::vector<std::string> saidIn(std::vector<Line> const& lines, std::size_t first, std::size_t last) {
  static std::regex const say(R"(speech: say \([^)]*\) (.*))");
  std::vector<std::string> out;
  for (std::size_t i = first; i < last && i < lines.size(); ++i) {
    std::smatch m;
    if (std::regex_match(lines[i].text, m, say)) out.push_back(m[1]);
  }
  return out;
}

}  // namespace

std::size_t CoverLog::mark(std::filesystem::path const& log) {
  std::error_code ec;
  auto const size = std::filesystem::file_size(log, ec);
  // A log that does not exist yet counts as empty.
  return ec ? 0 : static_cast<std::size_t>(size);
}

bool CoverLog::read(std::filesystem::path const& log, std::size_t covered, std::size_t uncovered) {
  // Cleared first, so read() can be repeated while the log grows.
  held.clear();
  under.clear();
  after.clear();
  std::vector<Line> const lines = linesFrom(readFile(log), covered);
  auto const hold =
      std::find_if(lines.begin(), lines.end(), [](Line const& l) { return l.text.starts_with("speech: hold ("); });
  if (hold == lines.end()) return false;
  std::string const heldMark = "speech: held ";
  std::string const boundMark = "speech: held lines past ";
  // The block ends at the first other line; the notice about the bound is skipped without ending
  // it.
  for (auto i = hold + 1; i != lines.end() && i->text.starts_with(heldMark); ++i)
    if (!i->text.starts_with(boundMark)) held.push_back(i->text.substr(heldMark.size()));
  auto const back = std::find_if(hold, lines.end(), [&](Line const& l) { return l.at >= uncovered; });
  auto const from = static_cast<std::size_t>(hold - lines.begin());
  auto const to = static_cast<std::size_t>(back - lines.begin());
  under = saidIn(lines, from, to);
  after = saidIn(lines, to, lines.size());
  // A backlog longer than the queue's bound leaves its oldest lines to the
  // history: then the newest held lines are those said after the cover.
  bool const bounded =
      std::any_of(hold, lines.end(), [&](Line const& l) { return l.text.starts_with(boundMark); });
  // Looks for the held lines in order, each behind the one before; other lines may lie between.
  // `next` ends up one past the last match.
  auto const saidInOrder = [&](std::size_t first, std::size_t& next) {
    next = 0;
    for (std::size_t k = first; k < held.size(); ++k) {
      auto const at = std::find(after.begin() + static_cast<std::ptrdiff_t>(next), after.end(), held[k]);
      if (at == after.end()) return false;
      next = static_cast<std::size_t>(at - after.begin()) + 1;
    }
    return true;
  };
  std::size_t next = 0;
  std::size_t first = 0;
  // Only a backlog past the bound may lose its oldest lines, one per round, until the rest is
  // found.
  while (!saidInOrder(first, next)) {
    if (!bounded || ++first >= held.size()) return false;
  }
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(first));
  // A block said twice comes right behind the first: the lines that follow
  // as many as were held are kept to be counted too.
  after.resize(std::min(after.size(), next + held.size()));
  return !held.empty();
}

void CoverLog::expectSaidOnce(bool restated) const {
  EXPECT_FALSE(held.empty()) << "the cover held what the game was saying";
  for (auto const& text : held) {
    EXPECT_EQ(std::count(under.begin(), under.end(), text), 0) << "said under the cover: " << text;
    auto const times = std::count(after.begin(), after.end(), text);
    // A text held twice must also be said twice.
    auto const wanted = std::count(held.begin(), held.end(), text);
    if (restated) {
      EXPECT_GE(times, wanted) << "said after the cover: " << text;
      EXPECT_LE(times, wanted + 1) << "said at most once more, where the player is: " << text;
    } else {
      EXPECT_EQ(times, wanted) << "said once after the cover: " << text;
    }
  }
  for (auto const& text : under) {
    // A text that was also held has been checked above.
    if (std::find(held.begin(), held.end(), text) != held.end()) continue;
    EXPECT_EQ(std::count(after.begin(), after.end(), text), 0) << "the cover's line said again: " << text;
  }
}

}  // namespace orv::test
