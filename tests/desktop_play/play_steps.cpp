/*
 * Walks a DesktopSession through the menus by key presses to an open game table, then reads back
 * from the core's history what was said. A test takes historySize before an action and hands it to
 * saidSince afterwards, so that older lines can't satisfy a check. Fixed lines are then compared
 * by saidAnyOf, and phrases with {fields} go through phrasePattern to firstMatch.
 */
#include "play_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <thread>

#include "api/orv.h"
#include "history_view.h"
#include "key_translation.h"

namespace orv::test {

namespace keys = desktop::keys;

// The ASSERTs return from this function only, so a caller has to check HasFatalFailure() before
// going on.
void toMainMenu(DesktopSession& s) {
  std::string const main = s.phrase("platform.main_menu");
  ASSERT_FALSE(main.empty());
  s.pump(20);
  s.press(Qt::Key_Return, keys::Return);
  ASSERT_TRUE(s.pumpUntil([&] { return s.core().picture().title == main; }, 5)) << s.core().picture().title;
}

bool startLocalTable(DesktopSession& s, GameRoad const& road, int bots) {
  for (std::string const& line : {std::string("platform.games"), std::string("platform.table_create"),
                                  "platform.category_" + std::string(road.category), std::string(road.line)})
    if (!s.choose(s.phrase(line.c_str()))) return false;
  if (road.level && !s.choose(s.phrase(road.level))) return false;
  std::string const start = s.phrase("platform.table_start");
  auto const& lines = s.core().picture().lines;
  // Without a start line in the menu, `bots` goes unused and the table is expected to open by
  // itself.
  if (std::find(lines.begin(), lines.end(), start) != lines.end()) {
    for (int i = 0; i < bots; ++i) s.press(Qt::Key_B, keys::letter('b'));
    if (!s.choose(start)) return false;
  }
  std::string const name = s.phrase((std::string(road.id) + ".name").c_str());
  return pumpThroughLoading(s, [&] { return s.core().picture().title == name; });
}

bool pumpThroughLoading(DesktopSession& s, std::function<bool()> const& opened) {
  // A table opens on the frame that finds its sounds decoded, which takes
  // real time however fast the core's time runs here.
  auto const until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    if (s.pumpUntil(opened, 1)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return opened();
}

std::vector<std::string> saidSince(DesktopSession& s, std::size_t from) {
  std::vector<std::string> const entries = desktop::HistoryView::entries(orv_history_html(s.core().handle()));
  std::vector<std::string> out;
  // The whole entry must match, its closing time dropped: "<h3>Final score: 7. 12:05</h3>" gives
  // "Final score: 7.". Other entries are skipped, yet still count in `from`.
  std::regex const line(R"(<h3>(.*) \d\d?:\d\d(:\d\d)?</h3>)");
  for (std::size_t i = from; i < entries.size(); ++i) {
    std::smatch m;
    if (std::regex_match(entries[i], m, line)) out.push_back(m[1]);
  }
  return out;
}

std::size_t historySize(DesktopSession& s) {
  return desktop::HistoryView::entries(orv_history_html(s.core().handle())).size();
}

bool saidAnyOf(std::vector<std::string> const& said, std::vector<std::string> const& lines) {
  for (std::string const& l : said)
    if (std::find(lines.begin(), lines.end(), l) != lines.end()) return true;
  return false;
}

std::string literalPattern(std::string const& text) {
  static std::regex const special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

std::regex phrasePattern(std::string const& phrase, std::regex::flag_type flags) {
  // Looks for braces already escaped by literalPattern, so the escaping must come first: "score:
  // {n}." becomes "score: \{n\}\." and then "score: .+\.", where the field needs at least one
  // character.
  static std::regex const field(R"(\\\{[^}]*\\\})");
  return std::regex(std::regex_replace(literalPattern(phrase), field, ".+"), flags);
}

// The earliest line said wins, whatever the order of the patterns.
std::optional<std::string> firstMatch(std::vector<std::string> const& said, std::vector<std::regex> const& any) {
  for (std::string const& line : said)
    for (std::regex const& pattern : any)
      if (std::regex_match(line, pattern)) return line;
  return std::nullopt;
}

// Takes 0.1 s off the caller's `budget` per ten ticks, so successive waits can share one limit;
// once spent, `done` is only checked.
bool pumpWithin(DesktopSession& s, std::function<bool()> const& done, double& budget) {
  for (; budget > 0; budget -= 0.1) {
    if (done()) return true;
    s.pump(10);
  }
  return done();
}

}  // namespace orv::test
