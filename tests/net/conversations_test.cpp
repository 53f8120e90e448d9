// Private lines, the conversation list and the contacts of the messages view.

#include <gmock/gmock.h>

#include "net_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using Conversations = NetTest;

// Writes each entry as name:unread, so that order, spelling and count are compared in one go.
std::vector<std::string> partners(std::vector<net::ConversationInfo> const& list) {
  std::vector<std::string> out;
  for (auto const& c : list) out.push_back(c.name + ":" + std::to_string(c.unread));
  return out;
}

// A private line moves its partner to the front of the list under the spelling it came with. It
// adds to the unread count unless that conversation is open or the line is the player's own.
TEST_F(Conversations, ToldMovesThePartnerToTheFrontAndCountsUnread) {
  signIn("Ann");
  receiveText(R"({"t":"conversations","items":[{"name":"Cy","unread":1},{"name":"Bob","unread":3}]})");
  // Bob goes from 3 to 4 unread and passes Cy.
  receiveText(R"({"t":"told","from":"Bob","to":"Ann","text":"a"})");
  EXPECT_THAT(partners(client.conversationList), ElementsAre("Bob:4", "Cy:1"));
  // The line is counted but not kept: until the server has sent the conversation, a single line
  // would pass for the whole of it.
  EXPECT_FALSE(client.conversationLoaded("bob"));
  EXPECT_TRUE(client.messagesWith("Bob").empty());

  // Open conversation: no unread, and the server is asked to send it again.
  client.openConversation("Bob");
  // The answer is matched without regard to case: "BOB" sets the count of the open "Bob" to 0, and
  // the list keeps its own spelling.
  receiveText(R"({"t":"conversation","name":"BOB","messages":[{"from":"Bob","text":"a"}]})");
  EXPECT_THAT(partners(client.conversationList), ElementsAre("Bob:0", "Cy:1"));
  transport.sent.clear();
  receiveText(R"({"t":"told","from":"Cy","to":"Ann","text":"b"})");
  receiveText(R"({"t":"told","from":"bob","to":"Ann","text":"c"})");
  EXPECT_THAT(partners(client.conversationList), ElementsAre("bob:0", "Cy:2"));
  // Cy's line asks for nothing, since his conversation is not the open one.
  EXPECT_THAT(transport.sent, ElementsAre(R"({"name":"bob","t":"conversation"})"));

  // My own line echoed back: the partner is the addressee, nothing counted.
  transport.sent.clear();
  receiveText(R"({"t":"told","from":"ANN","to":"Cy","text":"d"})");
  EXPECT_THAT(partners(client.conversationList), ElementsAre("Cy:2", "bob:0"));
  EXPECT_TRUE(transport.sent.empty());
  auto const events = drainEvents();
  EXPECT_TRUE(events.back().mine);
  // The "a" of the loaded conversation and the "c" told afterwards; "d" belongs to Cy.
  EXPECT_EQ(client.messagesWith("bob").size(), 2u);

  // The server's count may be the largest number there is: it stays there.
  receiveText(R"({"t":"conversations","items":[{"name":"Dee","unread":9223372036854775807}]})");
  // One more would overflow the signed 64-bit count, so it has to stop at its largest value.
  receiveText(R"({"t":"told","from":"Dee","to":"Ann","text":"e"})");
  EXPECT_EQ(client.conversationList[0].unread, std::numeric_limits<std::int64_t>::max());
}

TEST_F(Conversations, LinesAreCappedAndAConversationResetsEveryCaseOfItsPartner) {
  signIn("Ann");
  // A full conversation of 200 lines: the next line pushes out the oldest, "0", and "1" becomes
  // the first.
  nlohmann::json lines = nlohmann::json::array();
  for (int i = 0; i < 200; ++i) lines.push_back({{"from", "Bob"}, {"text", std::to_string(i)}});
  receive({{"t", "conversation"}, {"name", "Bob"}, {"messages", lines}});
  receiveText(R"({"t":"told","from":"Bob","to":"Ann","text":"new"})");
  auto const held = client.messagesWith("BOB");
  ASSERT_EQ(held.size(), 200u);
  EXPECT_EQ(held.front().text, "1");

  // The server's list may name one partner in two spellings. Both entries are kept, and a
  // conversation that arrives for either clears the count of both.
  receiveText(R"({"t":"conversations","items":[{"name":"Bob","unread":2},{"name":"bob","unread":5}]})");
  receiveText(R"({"t":"conversation","name":"BOB"})");
  EXPECT_THAT(partners(client.conversationList), ElementsAre("Bob:0", "bob:0"));
  // Loaded and empty are different things: an answer without lines is still an answer.
  EXPECT_TRUE(client.conversationLoaded("bob"));
  EXPECT_TRUE(client.messagesWith("bob").empty());
}

TEST_F(Conversations, ContactsListChatsPartnersThenPlayersOnce) {
  signIn("Ann");
  receiveText(R"({"t":"casino","players":[{"name":"Ann"},{"name":"Cy"},{"name":"bob"},{"name":"Dee"}]})");
  receiveText(R"({"t":"conversations","items":[{"name":"ANN","unread":1},{"name":"Bob","unread":2},{"name":"Eve","unread":0}]})");
  auto list = client.contacts();
  std::vector<std::string> seen;
  for (auto const& c : list) seen.push_back(c.name + (c.online ? "+" : "-") + std::to_string(c.unread));
  // The first entry is the casino's chat, with an empty name. Bob takes his spelling and count
  // from the conversations and his "+" from the player "bob", who is then not listed again. Ann is
  // left out of both sources, also as "ANN".
  EXPECT_THAT(seen, ElementsAre("-0", "Bob+2", "Eve-0", "Cy+0", "Dee+0"));

  receive({{"t", "table"}, {"id", 1}, {"chat", {{{"from", "Cy"}, {"text", "x"}}}}});
  list = client.contacts();
  // At a table its chat comes second, right after the casino's and before the partners.
  EXPECT_EQ(list[1].name, "#table");
  EXPECT_TRUE(client.conversationLoaded("#table"));
  EXPECT_EQ(client.messagesWith("#table").size(), 1u);
  EXPECT_TRUE(client.conversationLoaded(""));
}

TEST_F(Conversations, OpeningAndTelling) {
  // Not connected yet, so the line is dropped and not kept for later.
  client.tell("Bob", "hi");
  EXPECT_TRUE(transport.sent.empty());
  connectNow();
  // The chats of the casino and of the table have no conversation on the server, so opening them
  // sends nothing.
  client.openConversation("");
  client.openConversation("#table");
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_EQ(client.openPartner, "#table");
  client.openConversation("#TABLE");  // another case is a player's name
  client.tell("Bob", "hi");
  EXPECT_THAT(transport.sent,
              ElementsAre(R"({"name":"#TABLE","t":"conversation"})", R"({"name":"Bob","t":"tell","text":"hi"})"));
  EXPECT_EQ(client.openPartner, "#table");
  EXPECT_TRUE(client.conversations.empty());  // only the server's echo stores a line
}

}  // namespace
}  // namespace orv::test
