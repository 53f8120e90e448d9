/*
 * Checks the labels of message contacts and the lines shown for a conversation. Labels are built
 * from hand-made contacts; conversation lines come from a client that goes from offline to signed
 * in and receives public, private and history messages in turn, so each expectation rests on the
 * messages before it.
 */
#include "lobby/messages_texts.h"

#include <gtest/gtest.h>

#include "lobby_fixture.h"

namespace orv::test {
namespace {

using messages::Line;

// Reduces lines to pairs of level and text, which EXPECT_EQ can compare and print.
std::vector<std::pair<int, std::string>> flat(std::vector<Line> const& lines) {
  std::vector<std::pair<int, std::string>> out;
  for (auto const& l : lines) out.emplace_back(l.level, l.text);
  return out;
}

class MessagesTexts : public LobbyTest {};

TEST_F(MessagesTexts, ContactLabels) {
  // A contact is given as name, unread count and online flag. The casino (empty name) and "#table"
  // show neither count nor presence, even with 5 or 2 unread; a player's count is left out at 0.
  struct {
    net::Contact contact;
    std::string label;
  } const cases[] = {
      {{"", 5, true}, phrase("platform.messages_casino")},
      {{"#table", 2, true}, phrase("platform.messages_table")},
      {{"Bob", 0, true}, "Bob, " + phrase("platform.messages_online")},
      {{"Bob", 0, false}, "Bob, " + phrase("platform.messages_not_online")},
      {{"Bob", 1, false},
       "Bob, " + phrase("platform.messages_not_online") + ", " + phrase("platform.messages_unread", {Arg("n", 1)})},
      {{"Bob", 12, true},
       "Bob, " + phrase("platform.messages_online") + ", " + phrase("platform.messages_unread", {Arg("n", 12)})},
  };
  for (auto const& c : cases) EXPECT_EQ(messages::contactLabel(lang, c.contact), c.label) << c.contact.name;
}

TEST_F(MessagesTexts, LinesOfAConversation) {
  using Lines = std::vector<std::pair<int, std::string>>;
  Lines const offline{{0, phrase("platform.messages_offline")}};
  EXPECT_EQ(flat(messages::lines(lang, nullptr, "")), offline);
  EXPECT_EQ(flat(messages::lines(lang, &client, "")), offline);

  signIn("Ann");
  EXPECT_EQ(flat(messages::lines(lang, &client, "")), (Lines{{0, phrase("platform.casino_no_messages")}}));
  receive({{"t", "said"}, {"from", "ANN"}, {"text", "hello"}});
  receive({{"t", "said"}, {"from", "Bob"}, {"text", "hi"}});
  auto line = [&](char const* from, char const* text) {
    return phrase("platform.chat_line", {Arg("name", from), Arg("text", text)});
  };
  // The player's own line has level 1 and Bob's level 2; "ANN" counts as Ann despite the capitals.
  EXPECT_EQ(flat(messages::lines(lang, &client, "")), (Lines{{1, line("ANN", "hello")}, {2, line("Bob", "hi")}}));

  // A private line arrives before the conversation's history: still loading.
  receive({{"t", "told"}, {"from", "Cy"}, {"to", "Ann"}, {"text", "psst"}});
  client.openConversation("Cy");
  EXPECT_EQ(flat(messages::lines(lang, &client, "Cy")), (Lines{{0, phrase("platform.messages_loading")}}));
  receive({{"t", "conversation"}, {"name", "Cy"}, {"messages", {{{"from", "Cy"}, {"text", "old"}}}}});
  // Asking for "cy" finds the conversation opened as "Cy".
  EXPECT_EQ(flat(messages::lines(lang, &client, "cy")).front(), (std::pair<int, std::string>{2, line("Cy", "old")}));

  // Unlike Cy's conversation before its history came, an empty table chat says there are no
  // messages, not that it is loading.
  EXPECT_EQ(flat(messages::lines(lang, &client, "#table")), (Lines{{0, phrase("platform.casino_no_messages")}}));
}

}  // namespace
}  // namespace orv::test
