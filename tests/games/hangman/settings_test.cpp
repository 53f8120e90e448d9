// Settings: every value is brought into range on load, missing members keep
// their values, and a malformed object changes nothing.

#include <gtest/gtest.h>

#include "games/hangman/settings.h"

namespace orv::hangman {
namespace {

using nlohmann::json;

// Each row is loaded into fresh default settings and must succeed, even where the value is
// unusable. An expected value built without a change therefore means that the default was kept.
TEST(HangmanSettings, LoadClampsEachMember) {
  struct Case {
    char const* json;
    Settings expected;
  };
  // Builds the expected settings from the defaults plus one change, so a row also checks that the
  // other members were left alone.
  auto with = [](auto change) {
    Settings s;
    change(s);
    return s;
  };
  // Numbers are brought into range: errors 4 to 10, level 1 to 5, think_seconds up to 120,
  // round_seconds 30 to 600. Unknown words, including ones in the wrong case such as "FR", keep
  // the current value. The 1e20 row checks that a number too large for an int ends at 10, and a
  // null member counts as missing.
  Case const cases[] = {
      {R"({"errors": 2})", with([](Settings& s) { s.errors = 4; })},
      {R"({"errors": 12})", with([](Settings& s) { s.errors = 10; })},
      {R"({"level": 0})", with([](Settings& s) { s.level = 1; })},
      {R"({"level": 9})", with([](Settings& s) { s.level = 5; })},
      {R"({"words": 7})", with([](Settings& s) { s.words = 5; })},
      {R"({"words": 20})", with([](Settings& s) { s.words = 20; })},
      {R"({"words": 1})", with([](Settings& s) { s.words = 1; })},
      {R"({"language": "de"})", with([](Settings&) {})},
      {R"({"language": "FR"})", with([](Settings&) {})},
      {R"({"language": "fr"})", with([](Settings& s) { s.language = "fr"; })},
      {R"({"mode": "chosen"})", with([](Settings& s) { s.mode = Chosen; })},
      {R"({"mode": "Chosen"})", with([](Settings&) {})},
      {R"({"mode": "each_race"})", with([](Settings& s) { s.mode = EachRace; })},
      {R"({"mode": "nonsense"})", with([](Settings&) {})},
      {R"({"think_seconds": -5})", with([](Settings&) {})},
      {R"({"think_seconds": 500})", with([](Settings& s) { s.think_seconds = 120; })},
      {R"({"round_seconds": 10})", with([](Settings& s) { s.round_seconds = 30; })},
      {R"({"round_seconds": 900})", with([](Settings& s) { s.round_seconds = 600; })},
      {R"({"errors": 1e20, "level": null})", with([](Settings& s) { s.errors = 10; })},
      {R"({})", with([](Settings&) {})},
  };
  for (auto const& c : cases) {
    Settings s;
    ASSERT_TRUE(s.load(json::parse(c.json))) << c.json;
    // Comparing the saved forms covers every saved member at once and names the differing one on
    // failure.
    EXPECT_EQ(s.save(), c.expected.save()) << c.json;
  }
}

// The second load names only the level; the four values set by the first must survive it.
TEST(HangmanSettings, MissingMembersKeepTheCurrentValues) {
  Settings s;
  ASSERT_TRUE(s.load(json::parse(R"({"errors": 8, "words": 10, "language": "en", "mode": "table_race"})")));
  ASSERT_TRUE(s.load(json::parse(R"({"level": 3})")));
  EXPECT_EQ(s.errors, 8);
  EXPECT_EQ(s.words, 10);
  EXPECT_EQ(s.language, "en");
  EXPECT_EQ(s.mode, TableRace);
  EXPECT_EQ(s.level, 3);
}

TEST(HangmanSettings, DefaultsSaveAndLoadBackUnchanged) {
  Settings s;
  json const saved = s.save();
  EXPECT_EQ(saved, json::parse(R"({"errors": 6, "level": 1, "words": 5, "language": "", "mode": "table_turns",
                                   "think_seconds": 0, "round_seconds": 120})"));
  Settings back;
  // A value other than the default shows that loading really writes the saved 6 back.
  back.errors = 9;
  ASSERT_TRUE(back.load(saved));
  EXPECT_EQ(back.save(), saved);
  // A mode number without a name is saved as "table_turns", so the output can be loaded again.
  s.mode = 7;
  EXPECT_EQ(s.save()["mode"], "table_turns");
}

// A wrong type rejects the whole object, unlike a number out of range. In the last case the valid
// level 2 comes beside a bad "words", and the level must still be 3: nothing is applied unless
// everything can be read.
TEST(HangmanSettings, MalformedJsonChangesNothing) {
  for (char const* bad : {R"(null)", R"([1])", R"("x")", R"({"errors": "6"})", R"({"mode": 4})",
                          R"({"language": 1})", R"({"level": 2, "words": [5]})"}) {
    Settings s;
    s.level = 3;
    EXPECT_FALSE(s.load(json::parse(bad))) << bad;
    EXPECT_EQ(s.level, 3) << bad;
  }
}

}  // namespace
}  // namespace orv::hangman
