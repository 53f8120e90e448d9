/*
 * Drives a History through its recording calls and compares what it keeps, and the HTML made from
 * it, with expected values. The recording tests read the public entries and count; the page tests
 * compare the text of html and element, mostly in the small language that english() builds. An
 * entry is a level, a text and a clock time, and the level picks the heading element. Each test
 * builds its own History or entries, so no state passes between them and their order does not
 * matter.
 */
#include "speech/history.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using orv::History;

orv::Lang english() {
  orv::Lang lang;
  lang.code = "en";
  lang.english["platform.view_history"] = "History";
  lang.english["platform.history_outside"] = "Outside games";
  return lang;
}

using Outline = std::vector<std::pair<int, std::string>>;

// Leaves the time out: it is read from the clock when the entry is recorded, so no fixed
// expectation could match it.
Outline outline(History const& h) {
  Outline out;
  for (auto const& e : h.entries) out.emplace_back(e.level, e.text);
  return out;
}

// Moves on by one character after a match, so overlapping ones count too: "aa" is found twice in
// "aaa".
std::size_t occurrences(std::string const& text, std::string const& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(History, FreshPageIsAnEmptyOutlineWithTheTitle) {
  History h;
  // Compared byte for byte, so a change to the style or to a line break in the page has to be made
  // here as well.
  EXPECT_EQ(h.html(english(), ""),
            "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>History</title>"
            "<style>body{font-family:'Segoe UI',sans-serif;font-size:1.1em;margin:1em}h1,h2,h3{margin:.4em 0}"
            "h1{font-size:1.3em}h2{font-size:1.1em;margin-left:1em}"
            "h3{font-size:1em;font-weight:normal;margin-left:2em}</style></head><body><div id=\"m\">\n"
            "</div></body></html>\n");
  EXPECT_EQ(h.count, 0);
}

// Level 1 is a game or a stretch outside games, 2 a part, 3 a message. The outside heading is
// stored with an empty text and opened by the first message, not by leaving: a game that is left
// with nothing after it adds no entry.
TEST(History, GroupsMessagesUnderGamesAndOutsideHeadings) {
  struct Case {
    char const* name;
    void (*record)(History&);
    Outline expected;
  };
  Case const cases[] = {
      {"first message opens an outside heading", [](History& h) { h.message("a"); },
       {{1, ""}, {3, "a"}}},
      {"second message adds one entry", [](History& h) { h.message("a"); h.message("b"); },
       {{1, ""}, {3, "a"}, {3, "b"}}},
      {"empty message records nothing", [](History& h) { h.message(""); }, {}},
      {"part outside a game is dropped", [](History& h) { h.part("hand 1"); }, {}},
      {"game, part, message", [](History& h) { h.game("P"); h.part("hand 1"); h.message("a"); },
       {{1, "P"}, {2, "hand 1"}, {3, "a"}}},
      {"leaving reopens the outside heading",
       [](History& h) { h.game("P"); h.message("a"); h.leave(); h.message("b"); },
       {{1, "P"}, {3, "a"}, {1, ""}, {3, "b"}}},
      {"part after leaving is dropped", [](History& h) { h.game("P"); h.leave(); h.part("hand 2"); },
       {{1, "P"}}},
      {"one outside heading per stretch outside a game",
       [](History& h) { h.message("a"); h.game("P"); h.leave(); h.message("b"); h.message("c"); },
       {{1, ""}, {3, "a"}, {1, "P"}, {1, ""}, {3, "b"}, {3, "c"}}},
      {"a new game without leaving starts a new group",
       [](History& h) { h.game("P"); h.message("a"); h.game("Q"); h.message("b"); },
       {{1, "P"}, {3, "a"}, {1, "Q"}, {3, "b"}}},
  };
  for (auto const& c : cases) {
    History h;
    c.record(h);
    EXPECT_EQ(outline(h), c.expected) << c.name;
    // Holds because no case comes near the 5000 entries at which old ones are dropped while the
    // count goes on.
    EXPECT_EQ(h.count, static_cast<std::int64_t>(c.expected.size())) << c.name;
  }
}

TEST(History, EntriesCarryTheLocalClockTime) {
  History h;
  h.message("a");
  auto isClock = [](std::string const& t) {
    auto digits = [&t](std::size_t at, int most) {
      return t[at] >= '0' && t[at] <= '9' && t[at + 1] >= '0' && t[at + 1] <= '9' &&
             (t[at] - '0') * 10 + (t[at + 1] - '0') <= most;
    };
    // The size is tested first, which keeps the indexing in range. Seconds may reach 60, for a
    // leap second.
    return t.size() == 8 && t[2] == ':' && t[5] == ':' && digits(0, 23) && digits(3, 59) && digits(6, 60);
  };
  for (auto const& e : h.entries) EXPECT_TRUE(isClock(e.time)) << e.time;
}

TEST(History, ElementsEscapeMarkupAndShowTheTime) {
  orv::Lang lang = english();
  History::Entry message{3, "<b>&\"", "12:34:56"};
  EXPECT_EQ(History::element(lang, message), "<h3>&lt;b&gt;&amp;&quot; 12:34:56</h3>");

  History::Entry kept{3, "it's caf\xc3\xa9", "01:02:03"};
  EXPECT_EQ(History::element(lang, kept), "<h3>it's caf\xc3\xa9 01:02:03</h3>");

  History::Entry outside{1, "", "07:00:00"};
  EXPECT_EQ(History::element(lang, outside), "<h1>Outside games 07:00:00</h1>");
  // A key the language lacks is shown as the key itself.
  EXPECT_EQ(History::element(orv::Lang{}, outside), "<h1>platform.history_outside 07:00:00</h1>");

  // Levels outside 1 to 3 go to the nearest heading: 0 gives h1, 7 gives h3.
  EXPECT_EQ(History::element(lang, {0, "low", "00:00:00"}), "<h1>low 00:00:00</h1>");
  EXPECT_EQ(History::element(lang, {7, "high", "00:00:00"}), "<h3>high 00:00:00</h3>");
  // Only level 1 puts the outside name in place of an empty text.
  EXPECT_EQ(History::element(lang, {2, "", "00:00:00"}), "<h2> 00:00:00</h2>");
}

TEST(History, PageEscapesTitleAndLanguageCode) {
  orv::Lang lang;
  lang.code = "x\"><script>alert(1)</script>";
  lang.english["platform.view_history"] = "A & <B>";
  std::string page = History().html(lang, "");
  EXPECT_NE(page.find("<html lang=\"x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;\">"), std::string::npos);
  EXPECT_NE(page.find("<title>A &amp; &lt;B&gt;</title>"), std::string::npos);
  EXPECT_EQ(page.find("<script>"), std::string::npos);
}

TEST(History, PageListsEntriesInOrderAndAddsAScriptOnlyWhenGiven) {
  History h;
  h.game("Poker");
  h.part("Hand 1");
  h.message("You win");
  orv::Lang lang = english();
  std::string page = h.html(lang, "");
  std::string body = "<div id=\"m\">\n" + History::element(lang, h.entries[0]) + "\n" +
                     History::element(lang, h.entries[1]) + "\n" + History::element(lang, h.entries[2]) +
                     "\n</div></body></html>\n";
  EXPECT_TRUE(page.ends_with(body)) << page;

  // The script goes in unescaped, since a browser does not decode entities inside a script
  // element.
  std::string scripted = h.html(lang, "go(\"<x>\")");
  EXPECT_TRUE(scripted.ends_with("</div><script>go(\"<x>\")</script></body></html>\n")) << scripted;
}

TEST(History, KeepsTheNewest5000EntriesAndCountsAll) {
  History h;
  for (int i = 1; i <= 5001; ++i) h.push(3, "m" + std::to_string(i));
  EXPECT_EQ(h.count, 5001);
  ASSERT_EQ(h.entries.size(), 5000u);
  EXPECT_EQ(h.entries.front().text, "m2");
  EXPECT_EQ(h.entries.back().text, "m5001");

  std::string page = h.html(english(), "");
  EXPECT_EQ(occurrences(page, "<h3>"), 5000u);
  // The space after the text matters: without it "m10" or "m1000" would match too.
  EXPECT_EQ(page.find("<h3>m1 "), std::string::npos);
  EXPECT_NE(page.find("<h3>m2 "), std::string::npos);
}

TEST(History, GameTitleIsTheNameUnchanged) {
  EXPECT_EQ(History::gameTitle(english(), "Blackjack"), "Blackjack");
}

}  // namespace
