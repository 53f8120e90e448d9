// What is said of another player's text is bounded, and says when it was cut.

#include "lobby/heard_text.h"

#include <gtest/gtest.h>

#include <string>

#include "lobby_fixture.h"

namespace orv::test {
namespace {

using HeardText = LobbyTest;

// The limit counts characters, and text of exactly that length passes unmarked. In "hello there
// wonderful" with limit 15 the cut would fall after "hello there won"; the space four characters
// back is near enough, so "hello there" is kept. With "a " and limit 40 the only space is 39 back,
// so the cut stays at 40. A leading space is no cutting point either, as nothing would be left.
TEST_F(HeardText, TextPastItsLimitIsCutAtACharacterOrANearbySpaceAndSaysSo) {
  auto const cut = [&](std::string const& kept) { return phrase("platform.text_cut", {Arg("text", kept)}); };
  // Ten of these are 30 bytes but 10 characters, so a limit of 10 leaves them whole.
  std::string const e3 = "\xe2\x82\xac";  // one character, three bytes
  std::string euros;
  for (int i = 0; i < 10; ++i) euros += e3;
  struct {
    char const* name;
    std::string text;
    std::size_t limit;
    std::string said;
  } const cases[] = {
      {"short", "hello", 10, "hello"},
      {"empty", "", 10, ""},
      {"exactly the limit", "0123456789", 10, "0123456789"},
      {"one past", "0123456789a", 10, cut("0123456789")},
      {"characters, not bytes", euros, 10, euros},
      {"a character is never split", euros + "x", 10, cut(euros)},
      {"at the last space near the limit", "hello there wonderful", 15, cut("hello there")},
      {"no space: cut where the limit falls", std::string(40, 'w'), 15, cut(std::string(15, 'w'))},
      {"a space too far back is no word end", "a " + std::string(60, 'w'), 40, cut("a " + std::string(38, 'w'))},
      {"a space at the start keeps something", " " + std::string(20, 'w'), 10, cut(" " + std::string(9, 'w'))},
  };
  for (auto const& c : cases) EXPECT_EQ(online::heardText(lang, c.text, c.limit), c.said) << c.name;
}

TEST_F(HeardText, NamesAndLinesHaveTheirOwnLimits) {
  std::string const name(online::kHeardNameLength, 'N');
  EXPECT_EQ(online::heardName(lang, name), name);
  EXPECT_EQ(online::heardName(lang, name + "N"), phrase("platform.text_cut", {Arg("text", name)}));
  // With no space anywhere, the cut must fall exactly at kHeardLineLength.
  std::string const megabyte(1 << 20, 'W');
  EXPECT_EQ(online::heardLine(lang, megabyte),
            phrase("platform.text_cut", {Arg("text", std::string(online::kHeardLineLength, 'W'))}));
}

}  // namespace
}  // namespace orv::test
