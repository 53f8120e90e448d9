/*
 * Tables of cases hold the rules for an account's name and a new password, and the way a text is
 * spelled out or grouped by fours. The name and spelling tests call plain functions and compare
 * what they return. The password test needs the lobby fixture, because checkNewPassword both
 * returns its verdict and speaks the reason for a refusal, and the two are checked together.
 */
#include "lobby/account_rules.h"

#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "lobby/spell_out.h"

namespace orv::test {
namespace {

// Length runs from 3 to 20 code points, not bytes: two ideographs are 6 bytes yet too short, and
// seven are 21 bytes yet fit.
TEST(AccountName, FollowsTheRule) {
  // A literal such as "\x80" "Bo" is split in two because a hex escape takes in every hex digit
  // after it, and B is one.
  struct {
    std::string name;
    bool valid;
  } const cases[] = {
      {"", false},
      {"Al", false},
      {"Ann", true},
      {std::string(20, 'a'), true},
      {std::string(21, 'a'), false},
      {"\xC3\x89mile", true},          // É
      {"Ann\xC2\xA1", false},          // ¡
      {"Ann\xC3\x97", false},          // ×
      {"Ann\xC3\xB7", false},          // ÷
      {" Ann", false},
      {"Ann ", false},
      {"An  n", false},
      {"An n", true},
      {"O'Neil", true},
      {"Jean-Luc", true},
      {"J.R.R", true},
      {"snake_case", true},
      {"a@b", false},
      {"a,b", false},
      {"a/b", false},
      {"Ann\xE3\x80\x80" "Bo", false},   // ideographic space
      {"Ann\xC2\xA0" "Bo", false},        // no-break space
      {"Ann\xE2\x80\x8B" "Bo", false},    // zero-width space (general punctuation)
      {"Ann\xEF\xBB\xBF", false},         // U+FEFF
      {"Ann\xEF\xBF\xBD", false},         // U+FFFD
      {"Ann\xC3", false},                 // cut short
      {"Ann\xC1\x81", false},             // overlong "A"
      {"Ann\xE0\x80\x80", false},         // overlong three bytes
      {"Ann\xED\xA0\x80", false},         // a surrogate
      {"Ann\xF4\x90\x80\x80", false},     // beyond U+10FFFF
      {"Ann\x80", false},                 // a lone continuation byte
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", true},  // three ideographs: 3 code points, 9 bytes
      {"\xE6\x97\xA5\xE6\x9C\xAC", false},             // two of them
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x97\xA5", true},  // 7 code points, 21 bytes
      {"Zo\xC3\xAB", true},
      {"Ann\t", false},
  };
  for (auto const& c : cases) EXPECT_EQ(validAccountName(c.name), c.valid) << '"' << c.name << '"';
}

class NewPassword : public LobbyTest {};

// The length, 8 to 128 bytes, is judged before the match: 1234567 against 7654321 is refused as
// invalid, not as a mismatch.
TEST_F(NewPassword, LengthInBytesThenTheConfirmation) {
  std::string const e8 = "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";  // four é: 8 bytes
  struct {
    std::string password;
    std::string confirm;
    char const* said;  // nullptr: accepted
  } const cases[] = {
      {"1234567", "1234567", "platform.account_password_invalid"},
      {"12345678", "12345678", nullptr},
      {std::string(128, 'x'), std::string(128, 'x'), nullptr},
      {std::string(129, 'x'), std::string(129, 'x'), "platform.account_password_invalid"},
      {e8, e8, nullptr},
      {"12345678", "12345679", "platform.account_password_mismatch"},
      {"", "", "platform.account_password_invalid"},
      {"1234567", "7654321", "platform.account_password_invalid"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.password);
    EXPECT_EQ(checkNewPassword(speech.as(Speech::Owner::host()), lang, c.password, c.confirm), c.said == nullptr);
    // The whole list is compared, so a refusal speaks one phrase and nothing more, and an accepted
    // password is silent.
    EXPECT_EQ(heard(), c.said ? std::vector<std::string>{phrase(c.said)} : std::vector<std::string>{});
  }
}

// A separator stands only between groups, so ABCD gets none and ABCDE gets one after D. Characters
// are counted, not bytes: "étés" is 6 bytes but one group of four.
TEST(SpellOut, GroupsOfFourByCharacter) {
  struct {
    std::string text;
    std::string spelled;
    std::string grouped;
  } const cases[] = {
      {"", "", ""},
      {"A", "A", "A"},
      {"ABCD", "A B C D", "ABCD"},
      {"ABCDE", "A B C D, E", "ABCD-E"},
      {"ABCDEFGHIJKLMNOP", "A B C D, E F G H, I J K L, M N O P", "ABCD-EFGH-IJKL-MNOP"},
      {"\xC3\xA9t\xC3\xA9s", "\xC3\xA9 t \xC3\xA9 s", "\xC3\xA9t\xC3\xA9s"},
      {"ab\xFF" "cde", "a b c d, e", "abcd-e"},  // a byte that is no UTF-8 is left out
  };
  for (auto const& c : cases) {
    EXPECT_EQ(spellOut(c.text), c.spelled) << c.text;
    EXPECT_EQ(groupByFour(c.text), c.grouped) << c.text;
  }
}

}  // namespace
}  // namespace orv::test
