// The menu of another player: the items for everyone and for
// administrators, the forms and their checks, the kick's question, the
// ignore toggle heard after its answer, and the friendship steps.

#include "lobby/player_menu.h"

#include <gtest/gtest.h>

#include "lobby/friends_texts.h"
#include "table_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;

// The menu of another player, opened for "Bob" over the lobby. Each test begins with open(), then
// works the menu by its lines. heard() and takeSent() hand over what has gathered and empty it, so
// every check sees only what came since the last one.
class PlayerMenuTest : public AtTableTest {
 protected:
  // The administrator flag is set before the menu is made, as the menu's items depend on it. The
  // speech of the opening is thrown away, so the next heard() holds only what the test itself
  // caused.
  void open(bool admin, bool targetIsAdmin = false) {
    client.admin = admin;
    ctx.push(makePlayerMenu(ctx, parent, "Bob", targetIsAdmin));
    menu = top();
    heard();
  }
  // Runs the line whose label is the phrase of `key` with the select key,
  // which works while an answer is awaited.
  void pick(std::string const& key) {
    // One copy of the lines is kept, so that both iterators and the index worked out from them
    // belong to the same list.
    auto const shownLines = lines();
    auto const at = std::find(shownLines.begin(), shownLines.end(), phrase(key));
    // A failed ASSERT leaves only pick(), not the test that called it; the key is printed to tell
    // which line was missing.
    ASSERT_NE(at, shownLines.end()) << key;
    top()->focus(ctx, static_cast<int>(at - shownLines.begin()));
    press(actions::Select);
  }
  // Picks `key`, answers its form with `text`; what was sent, parsed.
  std::vector<json> submit(std::string const& key, std::string const& text) {
    pick(key);
    // What the opening form says is dropped here, so a heard() after submit() tells only how the
    // text was received.
    heard();
    answerForm(true, {text});
    // No server answers in these tests, so the wait is ended by hand and the next request of a
    // series can go out.
    client.replyAwaited = false;
    return takeSent();
  }

  // The menu open() pushed last, compared with top() to prove that this very screen is back and
  // not a new one like it.
  Screen* menu = nullptr;
};

// Whole lists are compared, so the order of the items counts too. Moderation shows in one of the
// four cases: the player is an administrator and the target is not. It stands between the common
// items and the back line.
TEST_F(PlayerMenuTest, ThePlayersItemsAndTheAdministratorsOnlyOverAnotherPlayer) {
  Strings const common{phrase("platform.player_tell"), friends::label(lang, friends::Request, "Bob"),
                       phrase("platform.player_ignore"), phrase("platform.player_report")};
  Strings const moderation{phrase("platform.player_warn"), phrase("platform.player_mute"),
                           phrase("platform.player_unmute"), phrase("platform.player_kick"), phrase("platform.player_ban")};
  Strings all = common;
  all.insert(all.end(), moderation.begin(), moderation.end());
  all.push_back(phrase("platform.back"));
  Strings plain = common;
  plain.push_back(phrase("platform.back"));
  struct Case {
    bool admin;
    bool targetIsAdmin;
    Strings const& lines;
  } const cases[] = {{false, false, plain}, {false, true, plain}, {true, true, plain}, {true, false, all}};
  // The cases refer to the two lists above instead of copying them. Each menu is popped before the
  // next opens, so every one starts from the lobby.
  for (auto const& c : cases) {
    open(c.admin, c.targetIsAdmin);
    EXPECT_EQ(shown().title, "Bob, " + friends::status(lang, client, "Bob"));
    EXPECT_EQ(lines(), c.lines) << c.admin << c.targetIsAdmin;
    ctx.pop();
  }
}

// The label turns only with the server's answer, and the confirmation is heard before the new
// label.
TEST_F(PlayerMenuTest, IgnoringTogglesAndTheNewLabelIsHeardAfterTheAnswer) {
  open(false);
  pick("platform.player_ignore");
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "ignore"}, {"name", "Bob"}}}));
  receive({{"t", "ignored"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(heard(), (Strings{phrase("platform.player_ignored", {Arg("name", "Bob")}), phrase("platform.player_unignore")}));
  // No pick() is needed: the cursor stayed on the line, which now offers the opposite, so the
  // select sends "unignore".
  press(actions::Activate);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "unignore"}, {"name", "Bob"}}}));
  receive({{"t", "unignored"}, {"name", "Bob"}});
  frame();
  EXPECT_EQ(heard(), (Strings{phrase("platform.player_unignored", {Arg("name", "Bob")}), phrase("platform.player_ignore")}));
}

// A mute takes 1 to 10080 minutes, a ban 0 to 3650 days, and both ends of each range are tried
// with their neighbours. Spaces are dropped wherever they stand, so " 1 0 " is 10, but a tab is
// refused. The twenty digits do not fit a long long and must be refused, not wrapped into the
// range.
TEST_F(PlayerMenuTest, MinutesAndDaysAreWholeNumbersInTheirRanges) {
  open(true);
  struct Case {
    char const* item;
    std::string text;
    long long sent;  // -1: refused
  } const cases[] = {
      {"platform.player_mute", "10", 10},        {"platform.player_mute", " 1 0 ", 10},
      {"platform.player_mute", "10080", 10080},  {"platform.player_mute", "0", -1},
      {"platform.player_mute", "10081", -1},     {"platform.player_mute", "-5", -1},
      {"platform.player_mute", "5m", -1},        {"platform.player_mute", "1.5", -1},
      {"platform.player_mute", "", -1},          {"platform.player_mute", "   ", -1},
      {"platform.player_mute", "1\t0", -1},      {"platform.player_mute", "99999999999999999999", -1},
      {"platform.player_ban", "7", 7},           {"platform.player_ban", "0", 0},
      {"platform.player_ban", "3650", 3650},     {"platform.player_ban", "3651", -1},
      {"platform.player_ban", "", -1},
  };
  for (auto const& c : cases) {
    // The item is a plain C string; wrapping it makes == compare the text instead of two pointers.
    bool const mute = std::string(c.item) == "platform.player_mute";
    auto const sent = submit(c.item, c.text);
    if (c.sent < 0) {
      EXPECT_TRUE(sent.empty()) << c.text;
      EXPECT_EQ(heard(), Strings{phrase(mute ? "platform.minutes_invalid" : "platform.days_invalid")}) << c.text;
    } else {
      json const want = mute ? json{{"t", "mute"}, {"name", "Bob"}, {"minutes", c.sent}}
                             : json{{"t", "ban"}, {"name", "Bob"}, {"days", c.sent}};
      EXPECT_EQ(sent, std::vector<json>{want}) << c.text;
    }
  }
  // The forms start on 10 minutes and 7 days.
  pick("platform.player_mute");
  EXPECT_EQ(forms.back().title, phrase("platform.player_mute_title", {Arg("name", "Bob")}));
  EXPECT_EQ(forms.back().fields.at(0).value, "10");
  // The mute form was left without an answer, and the menu's lines can still be picked beneath it.
  pick("platform.player_ban");
  EXPECT_EQ(forms.back().fields.at(0).value, "7");
}

// Three treatments of an empty text: a private message is dropped in silence, a warning is refused
// aloud, and a report goes out with an empty reason.
TEST_F(PlayerMenuTest, EmptyTextsAreDroppedRefusedOrSentAsEachFormSays) {
  open(true);
  EXPECT_TRUE(submit("platform.player_tell", "").empty());
  EXPECT_EQ(heard(), Strings{});
  EXPECT_EQ(submit("platform.player_tell", "hi"), (std::vector<json>{{{"t", "tell"}, {"name", "Bob"}, {"text", "hi"}}}));
  EXPECT_TRUE(submit("platform.player_warn", "").empty());
  EXPECT_EQ(heard(), Strings{phrase("platform.account_fill_all")});
  EXPECT_EQ(submit("platform.player_warn", "calm down"),
            (std::vector<json>{{{"t", "warn"}, {"name", "Bob"}, {"text", "calm down"}}}));
  EXPECT_EQ(submit("platform.player_report", ""), (std::vector<json>{{{"t", "report"}, {"name", "Bob"}, {"reason", ""}}}));
  // Lifting a mute opens no form: it sends a mute of 0 minutes, the very value the mute form
  // refuses.
  pick("platform.player_unmute");
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "mute"}, {"name", "Bob"}, {"minutes", 0}}}));
}

TEST_F(PlayerMenuTest, KickAsksFirstAndYesReturnsToTheMenuBeforeSending) {
  open(true);
  pick("platform.player_kick");
  EXPECT_EQ(shown().title, phrase("platform.player_kick_confirm", {Arg("name", "Bob")}));
  EXPECT_EQ(selectedLine(), 1);
  press(actions::Activate);
  EXPECT_EQ(top(), menu);
  EXPECT_TRUE(transport.sent.empty());
  pick("platform.player_kick");
  top()->choose(ctx, 0);
  EXPECT_EQ(top(), menu);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "kick"}, {"name", "Bob"}}}));

  // The question falls back with the connection.
  client.replyAwaited = false;
  // With the question still open the connection drops: question, menu and lobby all go, down to
  // the screen below them.
  pick("platform.player_kick");
  client.end(net::Status::Lost, "test");
  frame();
  EXPECT_EQ(top(), parent);
}

// The request is the second item, one step down from the first. The menu is closed afterwards and
// the lobby is on top, unlike the kick, which comes back to the menu.
TEST_F(PlayerMenuTest, AFriendRequestClosesTheMenuBeforeItGoesOut) {
  open(false);
  press(actions::Down);
  press(actions::Activate);
  EXPECT_EQ(top(), lobby);
  EXPECT_EQ(takeSent(), (std::vector<json>{{{"t", "friend_request"}, {"name", "Bob"}}}));
}

}  // namespace
}  // namespace orv::test
