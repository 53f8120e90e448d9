// Incoming messages: replies, the casino picture, tables, friends, lists
// and game messages.

#include <gmock/gmock.h>

#include "net/kept_bytes.h"
#include "net_fixture.h"

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using nlohmann::json;
using Incoming = NetTest;

// The names in the order of the list, so that a wrong place fails as well as a wrong name.
std::vector<std::string> names(std::vector<net::PlayerInfo> const& players) {
  std::vector<std::string> out;
  for (auto const& p : players) out.push_back(p.name);
  return out;
}

// Each message must raise exactly one event with exactly these members. The player sits at a table
// first because table notices are refused anywhere else, and the reply to entering it is drained
// to start with empty queues.
TEST_F(Incoming, EveryNoticeBecomesItsEvent) {
  signIn("Ann");
  receive({{"t", "table"}, {"id", 1}});
  drainReplies();
  // What number and flag hold depends on the kind. The number is minutes, seconds or a count of
  // requests, or 1 for a spectator, a private table or a stopped stream. The flag is the admin
  // mark in chat lines and "next" in table_spectator and table_banned; for joined and table_parted
  // the admin mark in the message is not passed on.
  struct {
    char const* message;
    std::uint32_t kind;
    char const* who;
    char const* other;
    char const* text;
    std::int64_t number;
    bool flag;
    bool mine;
  } const cases[] = {
      {R"({"t":"joined","name":"Bob","admin":true})", 0, "Bob", "", "", 0, false, false},
      {R"({"t":"left","name":"Bob"})", 1, "Bob", "", "", 0, false, false},
      {R"({"t":"said","from":"ANN","text":"hi","admin":true})", 2, "ANN", "", "hi", 0, true, true},
      {R"({"t":"told","from":"Bob","to":"Ann","text":"psst"})", 3, "Bob", "Ann", "psst", 0, false, false},
      {R"({"t":"warned","by":"Mod","name":"Bob","text":"calm","minutes":5})", 4, "Mod", "Bob", "calm", 5, false, false},
      {R"({"t":"muted","by":"Mod","name":"Bob","text":"x","minutes":9})", 5, "Mod", "Bob", "x", 9, false, false},
      {R"({"t":"report_received","from":"Cy","name":"Bob","reason":"rude","minutes":2})", 6, "Cy", "Bob", "rude", 2, false, false},
      {R"({"t":"table_joined","name":"ann","text":"t","spectator":true,"admin":true})", 7, "ann", "", "t", 1, true, true},
      {R"({"t":"table_parted","name":"Bob","text":"t","spectator":false,"admin":true})", 8, "Bob", "", "t", 0, false, false},
      {R"({"t":"table_said","from":"Bob","text":"gg","spectator":true})", 9, "Bob", "", "gg", 1, false, false},
      {R"({"t":"invited","from":"Bob","game":"poker","table":3})", 10, "Bob", "", "poker", 0, false, false},
      {R"({"t":"invite_sent","name":"Bob","game":"poker"})", 11, "Bob", "", "poker", 0, false, false},
      {R"({"t":"friend_requested","from":"Bob","name":"x"})", 12, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_accepted","name":"Bob"})", 13, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_request_sent","name":"Bob"})", 14, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_added","name":"Bob"})", 15, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_refused","name":"Bob"})", 16, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_cancelled","name":"Bob"})", 17, "Bob", "", "", 0, false, false},
      {R"({"t":"friend_removed","name":"Bob"})", 18, "Bob", "", "", 0, false, false},
      {R"({"t":"friends","incoming":["Bob","Cy"]})", 19, "", "", "", 2, false, false},
      {R"({"t":"renamed","old":"Bob","name":"Rob"})", 20, "Rob", "Bob", "", 0, false, false},
      {R"({"t":"renamed_self","name":"Anne"})", 21, "Anne", "", "", 0, false, false},
      {R"({"t":"table_away","name":"Bob","seconds":30})", 22, "Bob", "", "", 30, false, false},
      {R"({"t":"table_back","name":"Bob","seconds":31})", 23, "Bob", "", "", 31, false, false},
      {R"({"t":"table_created","name":"Bob","game":"hangman"})", 24, "Bob", "", "hangman", 0, false, false},
      {R"({"t":"table_privacy","name":"Bob","private":true})", 25, "Bob", "", "", 1, false, false},
      {R"({"t":"table_spectator","name":"anne","spectator":true,"next":true})", 26, "anne", "", "", 1, true, true},
      {R"({"t":"table_banned","by":"Bob","spectator":false,"next":true})", 27, "Bob", "", "", 0, true, false},
      {R"({"t":"table_host","name":"ANNE"})", 28, "ANNE", "", "", 0, false, true},
      {R"({"t":"table_stream","by":"Anne","url":"http://r.example/a"})", 29, "Anne", "", "http://r.example/a", 0, false, true},
      {R"({"t":"table_stream_stop","by":"Bob"})", 29, "Bob", "", "http://r.example/a", 1, false, false},
      {R"({"t":"table_stream_stop","by":"Bob"})", 29, "Bob", "", "", 1, false, false},
  };
  // The order of the cases matters, since they share one client. The renamed_self makes the player
  // "Anne", so "ann" is the player's own name before it and "anne" after it. The stream's address
  // is set by table_stream, given back by the first table_stream_stop and gone for the second.
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message);
    receiveText(c.message);
    auto const events = drainEvents();
    // Exactly one: a message that also changes a list or a name must not raise a second event for
    // that.
    ASSERT_EQ(events.size(), 1u);
    auto const& e = events[0];
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.who, c.who);
    EXPECT_EQ(e.other, c.other);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.number, c.number);
    EXPECT_EQ(e.flag, c.flag);
    EXPECT_EQ(e.mine, c.mine);
  }
}

// A reply has room for one number: days win over minutes, and minutes over the count n, so
// {"days":2,"minutes":30,"n":4} gives 2. The names are joined with "name" first; entries that are
// no text are skipped, and "names" that is no list counts as none.
TEST_F(Incoming, ReplyNumbersNamesAndAwaitedFlag) {
  connectNow();
  struct {
    char const* message;
    std::int64_t number;
    char const* name;
  } const cases[] = {
      {R"({"t":"moderated","days":2,"minutes":30,"n":4})", 2, ""},
      {R"({"t":"moderated","minutes":30,"n":4})", 30, ""},
      {R"({"t":"moderated","n":4})", 4, ""},
      {R"({"t":"moderated"})", 0, ""},
      {R"({"t":"reported","name":"Ann","names":["Bob",7,"Cy"]})", 0, "Ann, Bob, Cy"},
      {R"({"t":"reported","names":["Bob","Cy"]})", 0, "Bob, Cy"},
      {R"({"t":"reported","names":"Bob"})", 0, ""},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message);
    // Set by hand before each message, so that each one has to clear it itself.
    client.replyAwaited = true;
    receiveText(c.message);
    EXPECT_FALSE(client.replyAwaited);
    auto const replies = drainReplies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].number, c.number);
    EXPECT_EQ(replies[0].name, c.name);
  }
}

// The answer to a sign-in is held back until the casino's snapshot is in, so that whoever reacts
// to it finds the players already listed. The account's state is set at once; it is the reply
// alone that waits.
TEST_F(Incoming, SignInAnswerIsHeldUntilTheCasinoSnapshot) {
  connectNow();
  // Two sign-in answers arrive before any snapshot. Just one can be held, so the later
  // "registered" takes the place of this one.
  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "t1"}});
  receive({{"t", "registered"}, {"name", "Anne"}, {"token", "t2"}, {"login", "anne@x"}, {"admin", true},
           {"ignored", {"Bob", 3, "CY"}}});
  // An ordinary reply is not held up by the sign-in answer that came before it.
  receive({{"t", "reported"}});
  EXPECT_TRUE(client.loggedIn);
  EXPECT_EQ(client.ownName, "Anne");
  EXPECT_EQ(client.loginName, "anne@x");
  EXPECT_TRUE(client.admin);
  // The ignored names are kept folded, so later lookups need no regard for case; the number among
  // them is skipped.
  EXPECT_THAT(client.ignored, ElementsAre("bob", "cy"));
  net::Reply r;
  ASSERT_TRUE(client.nextReply(r));
  EXPECT_EQ(r.kind, "reported");
  // False although an answer is being held: to the caller the queue looks empty until the snapshot
  // comes.
  EXPECT_FALSE(client.nextReply(r));

  receive({{"t", "casino"}, {"players", {{{"name", "Anne"}}}}, {"accounts", 12}});
  auto const replies = drainReplies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].kind, "registered");
  EXPECT_EQ(client.accounts, 12);
  // Both sign-ins are logged as they arrive, also the one whose reply was replaced.
  EXPECT_THAT(logged(), ::testing::IsSupersetOf({"online: logged_in as Ann", "online: registered as Anne"}));

  receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "t3"}});
  EXPECT_EQ(client.loginName, "Ann");  // no "login": the name
  // The message names Bob alone, yet "cy" is gone as well: the sign-in before it carried no
  // ignored list, and that counts as an empty one.
  receive({{"t", "unignored"}, {"name", "BOB"}});
  EXPECT_TRUE(client.ignored.empty());
}

// An error frees the waiting menus but brings no reply, while an account error becomes a reply
// that carries its code.
TEST_F(Incoming, ErrorsAndAccountErrors) {
  connectNow();
  client.replyAwaited = true;
  receive({{"t", "error"}, {"code", "bad_request"}});
  EXPECT_FALSE(client.replyAwaited);  // a lost answer must not freeze the menus
  EXPECT_TRUE(drainReplies().empty());
  receive({{"t", "account_error"}, {"code", "wrong_password"}});
  EXPECT_EQ(drainReplies().at(0).code, "wrong_password");
  EXPECT_THAT(logged(), ::testing::IsSupersetOf({"online: server error bad_request",
                                                 "online: account error wrong_password"}));
}

// A message is read whole before anything changes: one bad entry anywhere
// (the third of five tables with no seats, a player that is no object)
// refuses it all, the lists stay as they were, and the log names the place.
TEST_F(Incoming, AMessageRefusedAnywhereChangesNothing) {
  // Fills every list that the broken messages below try to replace, so that a partial change would
  // show.
  signIn("Ann");
  receive({{"t", "casino"},
           {"players", json::array({{{"name", "Ann"}}, {{"name", "Bob"}}})},
           {"accounts", 7},
           {"history", json::array({{{"from", "Bob"}, {"text", "hi"}}})}});
  receive({{"t", "tables"}, {"items", json::array({{{"id", 1}}, {{"id", 2}}, {{"id", 3}}, {{"id", 4}}, {{"id", 5}}})}});
  receive({{"t", "conversations"}, {"items", json::array({{{"name", "Bob"}, {"unread", 2}}})}});
  // Loading Bob's conversation sets his 2 unread to 0; that is the count expected after each
  // refusal.
  receive({{"t", "conversation"}, {"name", "Bob"}, {"messages", json::array({{{"from", "Bob"}, {"text", "yo"}}})}});
  // Its 2 accounts replace the 7 of the casino's snapshot.
  receive({{"t", "all_players"}, {"items", json::array({{{"name", "Ann"}}, {{"name", "Bob"}}})}, {"accounts", 2}});
  receive({{"t", "reports"}, {"items", json::array({{{"from", "A"}, {"name", "B"}}})}});
  receive({{"t", "saved_games"}, {"items", json::array({{{"id", 9}, {"game", "poker"}}})}});
  // Both queues are emptied here, so an event or reply found later can only come from a refused
  // message.
  drainEvents();
  drainReplies();
  client.replyAwaited = true;
  auto const revision = client.revision;

  // The second member is the reason as the log gives it: the list and the index of the bad entry,
  // counted from 0, then what was wrong. A member at the top level, such as accounts, has no place
  // before it. Some entries also hold harmless oddities, such as a number among a table's players
  // or a round of 2.5; these are read, and the refusal comes from another entry.
  struct {
    char const* message;
    char const* why;
  } const cases[] = {
      {R"({"t":"tables","items":[{"id":11},{"id":12},{"id":13,"max":0},{"id":14},{"id":15}]})", "items[2]: number out of range: max 0"},
      {R"({"t":"tables","items":[{"id":11},{"id":12},{"id":13,"max":65},{"id":14},{"id":15}]})", "items[2]: number out of range: max 65"},
      {R"({"t":"tables","items":[{"id":11},{"id":12},{"id":13,"round":-1},{"id":14},{"id":15}]})", "items[2]: number out of range: round -1"},
      {R"({"t":"tables","items":[{"id":11,"players":["A",7]},{"id":12,"private":1}]})", "items[1]: type must be boolean, but is number"},
      {R"({"t":"casino","players":[{"name":"Cy"},{"name":5},{"name":"Ann"}],"history":[]})", "players[1]: type must be string, but is number"},
      {R"({"t":"casino","players":[{"name":"Cy"},"Dan"]})", "players[1]: cannot use value() with string"},
      {R"({"t":"casino","players":[{"name":"Cy"}],"history":[{"from":"Cy","text":1}]})", "history[0]: type must be string, but is number"},
      {R"({"t":"casino","players":[{"name":"Cy"}],"accounts":-1})", "number out of range: accounts -1"},
      {R"({"t":"conversations","items":[{"name":"Cy"},{"name":"Dan","unread":-4}]})", "items[1]: number out of range: unread -4"},
      {R"({"t":"conversation","name":"Bob","messages":[{"from":"Bob","text":"a"},{"text":false}]})", "messages[1]: type must be string, but is boolean"},
      {R"({"t":"all_players","items":[{"name":"Cy"}],"accounts":-1})", "number out of range: accounts -1"},
      {R"({"t":"reports","items":[{"from":"A","name":"B"},{"days_ago":-1}]})", "items[1]: number out of range: days_ago -1"},
      {R"({"t":"saved_games","items":[{"id":1,"game":"poker"},{"id":2,"players":["A",1,"B"],"round":2.5},"bad"]})", "items[2]: cannot use value() with string"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.message);
    receiveText(c.message);
    // A private conversation is logged by its type and size only.
    EXPECT_THAT(logged().back(), ::testing::StartsWith(std::string("online: message ignored (") + c.why + "): "));
    // Good entries come before the bad one in many of the cases, so a reader that filled the lists
    // as it went would leave Cy here.
    EXPECT_THAT(names(client.players.list()), ElementsAre("Ann", "Bob"));
    EXPECT_EQ(client.accounts, 2);
    ASSERT_EQ(client.casinoChat.size(), 1u);
    ASSERT_EQ(client.tables.size(), 5u);
    EXPECT_EQ(client.tables[4].id, 5);
    ASSERT_EQ(client.conversationList.size(), 1u);
    EXPECT_EQ(client.conversationList[0].unread, 0);
    EXPECT_EQ(client.messagesWith("Bob").size(), 1u);
    EXPECT_EQ(client.allPlayers.size(), 2u);
    EXPECT_EQ(client.reports.size(), 1u);
    ASSERT_EQ(client.savedGames.size(), 1u);
    EXPECT_EQ(client.savedGames[0].id, 9);
    // A refused message is no answer, so the flag stays as it was set before the loop.
    EXPECT_TRUE(client.replyAwaited) << "the request is still unanswered";
    // The unchanged revision tells the views that there is nothing new to draw.
    EXPECT_EQ(client.revision, revision);
    EXPECT_TRUE(drainEvents().empty());
    EXPECT_TRUE(drainReplies().empty());
  }

  // A player whose table was among the entries of a refused list still
  // hears of it with the next whole list.
  client.tableAtLoss = 13;
  receiveText(cases[0].message);
  EXPECT_EQ(client.tableAtLoss, 13);
  // The first whole list has no table 13, so the player hears that it closed, and the remembered
  // id is cleared.
  receiveText(R"({"t":"tables","items":[{"id":11},{"id":12}]})");
  EXPECT_EQ(client.tableAtLoss, 0);
  auto const events = drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, 30u);
}

// Every list the server sends is bounded: past the bound the rest is left
// out, and the log says how many.
TEST_F(Incoming, ListsAreBoundedAndTheRestIsLeftOut) {
  // The bounds at work here are the entries of a list, the bytes of a list, the players in the
  // casino, and the partners in both the conversation list and the loaded conversations.
  signIn("Ann");
  json items = json::array();
  // 5003 tables: the first 5000 are kept and the log tells of 3.
  for (std::size_t i = 0; i < net::kMaxListItems + 3; ++i) items.push_back({{"id", i + 1}});
  receive({{"t", "tables"}, {"items", items}});
  EXPECT_EQ(client.tables.size(), net::kMaxListItems);
  EXPECT_EQ(logged().back(), "online: \"items\" lists 3 more than the 5000 kept; they are left out");

  // Cut by its bytes as well as its entries: one line, with all left out.
  json full = json::array();
  json seated = json::array();
  // Names of 32 characters on every seat make the tables heavy enough for the bound in bytes to
  // cut first, while the one table too many passes the bound in entries too.
  for (int k = 0; k < net::kMaxTableSeats; ++k) seated.push_back(std::string(32, static_cast<char>('a' + k % 26)));
  for (std::size_t i = 0; i < net::kMaxListItems + 1; ++i) full.push_back({{"id", i + 1}, {"players", seated}});
  auto const linesBefore = logged().size();
  receive({{"t", "tables"}, {"items", full}});
  ASSERT_LT(client.tables.size(), net::kMaxListItems);
  // Two bounds are passed but one line is logged; its number is all that is missing, 5001 less
  // those kept.
  ASSERT_EQ(logged().size(), linesBefore + 1);
  EXPECT_EQ(logged().back(), "online: \"items\" lists " + std::to_string(net::kMaxListItems + 1 - client.tables.size()) +
                                 " more than the " + std::to_string(client.tables.size()) + " kept; they are left out");

  json players = json::array();
  for (std::size_t i = 0; i < net::PlayerList::kMaxPlayers + 2; ++i)
    players.push_back({{"name", "P" + std::to_string(i)}});
  receive({{"t", "casino"}, {"players", players}});
  EXPECT_EQ(client.players.size(), net::PlayerList::kMaxPlayers);
  // The snapshot filled the list, so the next two newcomers find no room. Taken before them, this
  // count shows that a full list is logged once and not for each newcomer.
  auto const before = logged().size();
  receive({{"t", "joined"}, {"name", "Late"}});
  receive({{"t", "joined"}, {"name", "Later"}});
  EXPECT_FALSE(client.players.contains("Late"));
  EXPECT_EQ(logged().size(), before + 1) << "said once";
  // A leaving player makes room, and Late, refused before, is now taken in.
  receive({{"t", "left"}, {"name", "P0"}});
  receive({{"t", "joined"}, {"name", "Late"}});
  EXPECT_TRUE(client.players.contains("Late"));
  // Late, Later, P0 leaving and Late again. The bound is on the list; the notices are raised even
  // for a player it has no room for.
  EXPECT_EQ(drainEvents().size(), 4u) << "each is still heard";

  // Partners T0 to T504 write in turn. Each goes to the front, so the five who wrote longest ago,
  // T0 to T4, fall off the end.
  for (std::size_t i = 0; i < net::OnlineClient::kMaxConversations + 5; ++i)
    receive({{"t", "told"}, {"from", "T" + std::to_string(i)}, {"to", "Ann"}, {"text", "x"}});
  EXPECT_EQ(client.conversationList.size(), net::OnlineClient::kMaxConversations);
  EXPECT_EQ(client.conversationList.front().name, "T504");
  // The loaded conversations are kept apart from the list of partners and need a bound of their
  // own.
  for (std::size_t i = 0; i < net::OnlineClient::kMaxConversations + 5; ++i)
    receive({{"t", "conversation"}, {"name", "T" + std::to_string(i)}, {"messages", json::array()}});
  EXPECT_EQ(client.conversations.size(), net::OnlineClient::kMaxConversations);
}

// The friends lists, all accounts and the casino's snapshot are read on the transport's
// thread ahead of their frame: what the client then keeps and logs is what
// reading them in the frame gives, cuts told in order, names folded together
// as before, a bad message refused as before.
TEST_F(Incoming, ListsReadAheadAreTheListsReadInTheFrame) {
  // Two clients get the same texts: the fixture's reads them in its frame, the other one has a
  // transport that reads ahead. After each text their lists and log lines must be equal.
  signIn("Ann");
  FakeTransport aheadTransport(true);
  net::OnlineClient ahead(aheadTransport);
  // Waits for the transport's thread before each update, so that the frame finds the message
  // already read. The loop goes on until the queue is empty, since one update need not take
  // everything.
  auto const deliver = [&](std::string const& text) {
    aheadTransport.text(text);
    while (aheadTransport.queuedEvents() > 0) {
      aheadTransport.awaitRead();
      ahead.update(0.01);
    }
  };
  ahead.connect("en");
  aheadTransport.opened();
  deliver(R"({"t":"welcome","server":"test"})");
  deliver(R"({"t":"logged_in","name":"Ann","token":"tok"})");
  ASSERT_TRUE(ahead.loggedIn);

  // Builds a list of n entries from a function of the index, long enough to pass a bound by a
  // known number.
  auto const longList = [](std::size_t n, auto&& item) {
    json list = json::array();
    for (std::size_t i = 0; i < n; ++i) list.push_back(item(i));
    return list;
  };
  // The members vary with the index at different steps (2, 3, 5 and 9), so entries that are
  // swapped or mixed up show in the comparison.
  auto const friendItem = [](std::size_t i) {
    return json{{"name", "F" + std::to_string(i) + std::string(40, 'f')}, {"where", i % 2 ? "table" : "casino"},
                {"table", i}, {"game", "poker"}, {"players", i % 9}, {"max", 8}, {"days_ago", i % 3}, {"private", i % 5 == 0}};
  };
  auto const name = [](std::size_t i) { return json("N" + std::to_string(i)); };
  // The multiplication scatters the names: P0, P1912, P3824, P5736, P1641 and so on. The list
  // comes unsorted, yet the first 6007 names all differ, because 7919 and 6007 have no common
  // factor.
  auto const player = [](std::size_t i) { return json{{"name", "P" + std::to_string((i * 7919) % 6007)}, {"admin", i % 4 == 0}}; };
  auto const chat = [](std::size_t i) { return json{{"from", "C" + std::to_string(i)}, {"text", "line"}, {"admin", i % 2 == 0}}; };
  // Whole, overlong and malformed messages take turns, so a refused one has the lists of an
  // earlier one to leave alone. Some give an object or a plain text where a list belongs, which
  // must be treated alike on both ways.
  json const cases[] = {
      {{"t", "friends"}, {"items", longList(net::kMaxListItems + 3, friendItem)},
       {"incoming", longList(net::kMaxListItems + 2, name)}, {"outgoing", json::array({"Bob", 5, "Cy"})}},
      {{"t", "friends"}, {"items", json::array({friendItem(1), {{"name", "Bad"}, {"days_ago", -2}}})}},
      {{"t", "friends"}, {"items", json::object({{"a", friendItem(2)}})}, {"incoming", "Dee"}},
      // Names that fold together, unsorted, the first of each kept.
      {{"t", "casino"},
       {"players", json::array({{{"name", "bob"}}, {{"name", "Ann"}}, {{"name", "BOB"}, {"admin", true}},
                                {{"name", "Zed"}}, {{"name", "ann "}}, {{"name", "Cy"}}})},
       {"history", longList(net::OnlineClient::kMaxCasinoChat + 10, chat)}, {"accounts", 7}},
      {{"t", "casino"}, {"players", longList(net::PlayerList::kMaxPlayers + 2, player)}},
      {{"t", "casino"}, {"players", longList(net::PlayerList::kMaxPlayers + 1, player)}, {"accounts", -3}},
      {{"t", "casino"}, {"players", json::array({{{"name", "Eve"}}, 5})}},
      {{"t", "casino"}, {"players", json::object({{"x", {{"name", "Flo"}}}})}, {"accounts", nullptr}},
      {{"t", "all_players"}, {"items", longList(net::kMaxListItems + 4, player)}},
      {{"t", "all_players"}, {"items", json::array({{{"name", "Gil"}, {"online", true}}})}, {"accounts", 12}},
      {{"t", "all_players"}, {"items", longList(net::kMaxListItems + 1, player)}, {"accounts", -1}},
      {{"t", "all_players"}, {"items", json::array({{{"name", "Hal"}, {"online", 1}}})}},
  };
  // Joins all members of a friend into one text, so the vectors compare them all and a failure
  // prints the entry.
  auto const friends = [](net::OnlineClient const& c) {
    std::vector<std::string> out;
    for (auto const& f : c.friends)
      out.push_back(f.name + "|" + f.where + "|" + std::to_string(f.daysAgo) + "|" + std::to_string(f.table) + "|" +
                    f.game + "|" + std::to_string(f.players) + "|" + std::to_string(f.max) + "|" +
                    std::to_string(f.isPrivate));
    return out;
  };
  auto const players = [](net::OnlineClient const& c) {
    std::vector<std::string> out;
    for (auto const& p : c.players) out.push_back(p.name + "|" + std::to_string(p.admin));
    for (auto const& line : c.casinoChat) out.push_back(line.from + ":" + line.text + "|" + std::to_string(line.admin));
    return out;
  };
  for (json const& m : cases) {
    std::string const text = m.dump();
    SCOPED_TRACE(text.substr(0, 120));
    // Both clients write to one log. The lines from here to the size of inFrame belong to the
    // fixture's client, those after it to the one that reads ahead.
    auto const before = logged().size();
    receiveText(text);
    auto const inFrame = logged();
    deliver(text);
    auto const all = logged();
    std::vector<std::string> const frameLines(inFrame.begin() + static_cast<std::ptrdiff_t>(before), inFrame.end());
    std::vector<std::string> const aheadLines(all.begin() + static_cast<std::ptrdiff_t>(inFrame.size()), all.end());
    EXPECT_EQ(aheadLines, frameLines);
    EXPECT_EQ(friends(ahead), friends(client));
    EXPECT_EQ(ahead.incoming, client.incoming);
    EXPECT_EQ(ahead.outgoing, client.outgoing);
    EXPECT_EQ(players(ahead), players(client));
    EXPECT_EQ(ahead.accounts, client.accounts);
    ASSERT_EQ(ahead.allPlayers.size(), client.allPlayers.size());
    for (std::size_t i = 0; i < client.allPlayers.size(); ++i) {
      EXPECT_EQ(ahead.allPlayers[i].name, client.allPlayers[i].name);
      EXPECT_EQ(ahead.allPlayers[i].online, client.allPlayers[i].online);
    }
  }
  // The last whole friends message gives its items as an object with one value; that value is read
  // as one entry and replaces the long list.
  EXPECT_EQ(client.friends.size(), 1u);
  EXPECT_EQ(logged("online: \"incoming\" lists 2 more than the 5000 kept").size(), 2u) << "each way told it";
}

// A number the player would hear without sense (away for -1e20 seconds, a
// table of -5 seats) makes its message malformed: logged and dropped, like
// a member of the wrong type; what was read before it stays read.
TEST_F(Incoming, NumbersOutsideTheirSenseRefuseTheMessage) {
  // A table is joined and listed before the bad numbers come, so that a max of -5 has a good
  // record it could spoil.
  signIn("Ann");
  receive({{"t", "tables"}, {"items", json::array({{{"id", 1}, {"game", "poker"}, {"host", "Bob"}, {"max", 4}}})}});
  receive({{"t", "table"}, {"id", 1}, {"game", "poker"}, {"host", "Bob"}, {"max", 4}});
  drainReplies();
  // Each text has one number outside its range. Values such as -1e20 and 1e30 do not fit a 64-bit
  // integer, so the range has to be judged before any conversion: converting them first is
  // undefined in C++.
  char const* const refused[] = {
      R"({"t":"table_away","name":"N","seconds":-1e20})",
      R"({"t":"table_back","name":"N","seconds":-1})",
      R"({"t":"tables","items":[{"id":2,"game":"poker","host":"Cy","max":-5}]})",
      R"({"t":"tables","items":[{"id":2,"game":"poker","host":"Cy","max":1e30}]})",
      R"({"t":"tables","items":[{"id":2,"max":0}]})",
      R"({"t":"tables","items":[{"id":2,"max":65}]})",
      R"({"t":"tables","items":[{"id":-2}]})",
      R"({"t":"tables","items":[{"id":2,"round":-1}]})",
      R"({"t":"table","id":1,"game":"poker","host":"Bob","max":-5})",
      R"({"t":"casino","accounts":-3})",
      R"({"t":"all_players","accounts":-3})",
      R"({"t":"friends","items":[{"name":"Bob","days_ago":-2}]})",
      R"({"t":"friends","items":[{"name":"Bob","where":"table","table":1,"players":1,"max":1e9}]})",
      R"({"t":"friends","items":[{"name":"Bob","players":-1}]})",
      R"({"t":"invited","from":"Bob","game":"poker","table":-1})",
      R"({"t":"muted","by":"Mod","minutes":-10})",
      R"({"t":"warned","by":"Mod","minutes":-10})",
      R"({"t":"report_received","from":"A","name":"B","minutes":-1})",
      R"({"t":"conversations","items":[{"name":"Bob","unread":-1}]})",
      R"({"t":"moderated","n":-2})",
      R"({"t":"moderated","days":-1e300})",
      R"({"t":"reports","items":[{"from":"A","name":"B","days_ago":-1}]})",
      R"({"t":"saved_games","items":[{"id":1,"round":-1}]})",
      R"({"t":"kicked","reason":"spam","days":-1})",
  };
  for (char const* message : refused) {
    SCOPED_TRACE(message);
    std::size_t const before = logged().size();
    receiveText(message);
    auto const lines = logged();
    // One line for each refusal, and no event or reply, so nothing with such a number is ever
    // spoken.
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_THAT(lines.back(), ::testing::StartsWith("online: message ignored ("));
    EXPECT_THAT(lines.back(), ::testing::HasSubstr("number out of range: "));
    EXPECT_TRUE(drainEvents().empty());
    EXPECT_TRUE(drainReplies().empty());
  }
  EXPECT_EQ(client.status, net::Status::Connected);
  EXPECT_EQ(client.table.max, 4) << "the table is taken in only when all of it was read";

  // The edges of sense are read.
  receiveText(R"({"t":"table_away","name":"N","seconds":0})");
  receiveText(R"({"t":"tables","items":[{"id":2,"max":1},{"id":3,"max":64,"round":0}]})");
  receiveText(R"({"t":"friends","items":[{"name":"Bob","days_ago":-1,"players":0,"max":0}]})");
  // The notice of being away is the only event; the new lists of tables and friends raise none.
  ASSERT_EQ(drainEvents().size(), 1u);
  ASSERT_EQ(client.tables.size(), 2u);
  EXPECT_EQ(client.tables[0].max, 1);
  EXPECT_EQ(client.tables[1].max, 64);
  ASSERT_EQ(client.friends.size(), 1u);
  EXPECT_EQ(client.friends[0].daysAgo, -1);
}

// The snapshot is not sorted by the client. A newcomer is put before the first name that sorts
// after it, regardless of case, or at the end when there is none.
TEST_F(Incoming, PlayersKeepTheSnapshotOrderAndNewcomersGoBeforeTheFirstLaterName) {
  signIn("Zed");
  receiveText(R"({"t":"casino","players":[{"name":"Cy"},{"name":"ann"},{"name":"Bob","admin":true}]})");
  auto const revision = client.revision;
  receive({{"t", "joined"}, {"name", "Dan"}});
  EXPECT_THAT(names(client.players.list()), ElementsAre("Cy", "ann", "Bob", "Dan"));
  // In Cy, ann, Bob, Dan the first name after "bea" is Cy, so it goes to the very front although
  // "ann" sorts before it.
  receive({{"t", "joined"}, {"name", "bea"}});
  EXPECT_THAT(names(client.players.list()), ElementsAre("bea", "Cy", "ann", "Bob", "Dan"));
  // The same player in another spelling: the old entry "ann" is removed first, so nobody is listed
  // twice, and "Ann" then finds its place before "bea".
  receive({{"t", "joined"}, {"name", "Ann"}, {"quiet", true}});
  EXPECT_THAT(names(client.players.list()), ElementsAre("Ann", "bea", "Cy", "Bob", "Dan"));
  receive({{"t", "left"}, {"name", "BOB"}});
  EXPECT_THAT(names(client.players.list()), ElementsAre("Ann", "bea", "Cy", "Dan"));
  // Three arrivals and one departure make one change each; a quiet arrival counts too.
  EXPECT_EQ(client.revision, revision + 4);
  EXPECT_EQ(drainEvents().size(), 3u);  // the quiet one raised none
  // Bob left, but he is no friend, so the friends list is still right.
  EXPECT_FALSE(client.friendsRefreshWanted);
  receive({{"t", "friends"}, {"items", {{{"name", "DAN"}}}}});
  // A friend leaves the casino, so where he is said to be is out of date and the list is wanted
  // again. The spellings "DAN" and "dan" must match for that.
  receive({{"t", "left"}, {"name", "dan"}});
  EXPECT_TRUE(client.friendsRefreshWanted);
}

TEST_F(Incoming, ChatsAreLoadedWholeAndCappedAtTheNextLine) {
  signIn();
  json history = json::array();
  // Of 80 lines the last 50 are kept, "30" to "79". One more line pushes "30" out.
  for (int i = 0; i < 80; ++i) history.push_back({{"from", "A"}, {"text", std::to_string(i)}});
  receive({{"t", "casino"}, {"history", history}});
  ASSERT_EQ(client.casinoChat.size(), 50u);
  EXPECT_EQ(client.casinoChat.front().text, "30");
  receive({{"t", "said"}, {"from", "B"}, {"text", "new"}});
  ASSERT_EQ(client.casinoChat.size(), 50u);
  EXPECT_EQ(client.casinoChat.front().text, "31");
  EXPECT_EQ(client.casinoChat.back().text, "new");

  json chat = json::array();
  // 60 lines and one more make 61; the newest 50 of them begin with "11".
  for (int i = 0; i < 60; ++i) chat.push_back({{"from", "A"}, {"text", std::to_string(i)}});
  receive({{"t", "table"}, {"id", 1}, {"chat", chat}});
  receive({{"t", "table_said"}, {"from", "B"}, {"text", "new"}});
  ASSERT_EQ(client.tableChat.size(), 50u);
  EXPECT_EQ(client.tableChat.front().text, "11");
}

// A "table" message either enters a table or updates the one the player sits at, and the id tells
// which. Entering starts a fresh chat and game queue and answers the request; an update replaces
// the record alone.
TEST_F(Incoming, TableEnteringUpdatingAndLeaving) {
  signIn();
  // The 2 among the players is skipped, and options that are a text are taken as none. Neither
  // refuses the message.
  receiveText(R"({"t":"table","id":4,"game":"poker","host":"Ann","players":["Ann",2,"Bob"],"spectators":["Cy"],
      "max":6,"private":true,"code":"XK","options":"no","stream":{"by":"Bob","url":"http://s"},
      "chat":[{"from":"Bob","text":"hi"}]})");
  EXPECT_TRUE(client.atTable);
  EXPECT_THAT(client.table.players, ElementsAre("Ann", "Bob"));
  EXPECT_EQ(client.table.code, "XK");
  EXPECT_TRUE(client.table.options.is_null()) << "options that are no object";
  EXPECT_EQ(client.tableStream, "http://s");
  EXPECT_EQ(drainReplies().at(0).kind, "table");
  EXPECT_EQ(drainEvents().at(0).kind, 29u);
  // A game's view means that a game is running, so the record is marked as playing without a new
  // "table" message.
  receive({{"t", "poker_view"}});
  EXPECT_TRUE(client.table.playing);

  // The same table again: the record only.
  json const options = {{"b", 1}, {"a", "\xC3\xA9"}, {"deep", {{"list", {1, "two", nullptr}}}}};
  receive({{"t", "table"}, {"id", 4}, {"options", options}, {"chat", json::array()}});
  EXPECT_EQ(client.table.options, options) << "kept as read";
  // The update came with an empty chat, yet the line from entering stays, and so does the queued
  // poker_view. An update sent in the middle of a game must not lose what the player has not heard
  // yet.
  EXPECT_EQ(client.tableChat.size(), 1u);
  EXPECT_EQ(client.gameEvents.size(), 1u);
  EXPECT_TRUE(drainReplies().empty());

  // A broken update leaves the table as it was.
  client.replyAwaited = true;
  // The id is good and new, the code is no text. The whole message is read before the table is
  // touched, so the id stays 4 and the player's request stays open.
  receive({{"t", "table"}, {"id", 9}, {"code", 5}});
  EXPECT_EQ(client.table.id, 4);
  EXPECT_EQ(client.table.options, options);
  EXPECT_TRUE(client.replyAwaited);

  // Another id: entering anew.
  receive({{"t", "table"}, {"id", 9}});
  EXPECT_TRUE(client.tableChat.empty());
  EXPECT_TRUE(client.gameEvents.empty());
  EXPECT_FALSE(client.replyAwaited);
  EXPECT_EQ(client.tableStream, "http://s");  // no stream given: unchanged
  EXPECT_EQ(drainReplies().size(), 1u);

  client.turnPlayer = "Bob";
  receive({{"t", "table_left"}});
  EXPECT_FALSE(client.atTable);
  // Leaving clears the flag, the stream and the turn but keeps the last record, so atTable is what
  // tells whether the player sits there, not the id.
  EXPECT_EQ(client.table.id, 9);
  EXPECT_TRUE(client.tableStream.empty());
  EXPECT_TRUE(client.turnPlayer.empty());
  EXPECT_EQ(drainReplies().at(0).kind, "table_left");
}

// When the connection is lost at a table, its id is remembered. The first list of tables after the
// next sign-in is searched for it: a missing table raises event 30, a listed one nothing, and
// either way the id is forgotten.
TEST_F(Incoming, TheFirstTablesAfterALossTellWhetherThePlayersTableClosed) {
  struct Case {
    char const* what;
    bool seated;        // at table 4 when the connection was lost
    bool lost;          // lost, or left by the player
    json listed;        // the tables of the list after signing in again
    bool told;
  };
  Case const cases[] = {
      {"gone", true, true, json::array({{{"id", 2}}}), true},
      {"still there", true, true, json::array({{{"id", 4}}}), false},
      {"not seated", false, true, json::array(), false},
      {"left by the player", true, false, json::array(), false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    signIn();
    if (c.seated) receive({{"t", "table"}, {"id", 4}, {"game", "poker"}});
    drainReplies();
    drainEvents();
    // Only a loss remembers the table. A player who disconnects has left it knowingly and needs no
    // word of it.
    if (c.lost) {
      transport.closed("reset");
      client.update(0.01);
      ASSERT_EQ(client.status, net::Status::Lost);
    } else {
      client.disconnect();
    }
    // Before the sign-in the list says nothing; the first one after it does.
    connectNow();
    // An empty list before the sign-in would look like a closed table. It must neither raise the
    // event nor use up the remembered id, as the first case shows further down.
    receive({{"t", "tables"}, {"items", json::array()}});
    EXPECT_TRUE(drainEvents().empty());
    receive({{"t", "logged_in"}, {"name", "Ann"}, {"token", "tok"}});
    receive({{"t", "casino"}});
    receive({{"t", "tables"}, {"items", c.listed}});
    auto const events = drainEvents();
    ASSERT_EQ(events.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_EQ(events[0].kind, 30u);
    }
    // Cleared also when the table was still listed; otherwise its closing much later would be told
    // as news about the loss.
    EXPECT_EQ(client.tableAtLoss, 0);
    // This list lacks table 4 in all four cases, so an id still remembered would raise the event
    // now.
    receive({{"t", "tables"}, {"items", json::array()}});
    EXPECT_TRUE(drainEvents().empty()) << "told once";
    // The cases share one client, so it goes back to being offline before the next one signs in.
    client.disconnect();
  }
}

// Levels run from 0 to 3: -2 becomes 0, 9 becomes 3, and 2.7 loses its fraction. Unlike the
// numbers of a table, a level out of range is moved to the nearest end and does not refuse the
// message.
TEST_F(Incoming, PrivacyIsClampedAndAMissingLevelKept) {
  signIn();
  receive({{"t", "privacy"}, {"messages", -2}, {"tables", 9}, {"joins", 2.7}});
  EXPECT_EQ(client.privacy.messages, 0);
  // The message has no "invites" and no "presence", so these two keep the levels they had before
  // it.
  EXPECT_EQ(client.privacy.invites, 1);
  EXPECT_EQ(client.privacy.joins, 2);
  EXPECT_EQ(client.privacy.presence, 2);
  EXPECT_EQ(client.privacy.tables, 3);
  EXPECT_TRUE(client.privacyLoaded);
}

// One player stands in the friends, requests, players and conversations under four spellings. A
// rename has to find each of them by the folded name and write the new one.
TEST_F(Incoming, RenamedFollowsEveryListAndKeepsACaseOnlyRename) {
  signIn();
  receiveText(R"({"t":"friends","items":[{"name":"Ann"}],"incoming":["ANN"],"outgoing":["Bob"]})");
  receiveText(R"({"t":"casino","players":[{"name":"ann"}]})");
  receiveText(R"({"t":"conversations","items":[{"name":"aNN","unread":2}]})");
  receiveText(R"({"t":"conversation","name":"ann","messages":[{"from":"ann","text":"1"}]})");
  transport.sent.clear();
  receive({{"t", "renamed"}, {"old", "ann"}, {"name", "Anna"}});
  EXPECT_EQ(client.friends[0].name, "Anna");
  EXPECT_THAT(client.incoming, ElementsAre("Anna"));
  EXPECT_THAT(client.outgoing, ElementsAre("Bob"));
  EXPECT_EQ(client.players.list()[0].name, "Anna");
  EXPECT_EQ(client.conversationList[0].name, "Anna");
  // Conversations are stored under the folded name, so the lines have to move from the key "ann"
  // to "anna".
  EXPECT_EQ(client.conversations.count("ann"), 0u);
  EXPECT_EQ(client.conversations.at("anna").size(), 1u);
  // The client renames its own copies and also asks the server for the list of conversations
  // again.
  EXPECT_THAT(transport.sent, ElementsAre(R"({"t":"conversations"})"));

  // Old and new name fold to the same key here. Moving the lines and then erasing the old key
  // would delete the conversation just stored.
  receive({{"t", "renamed"}, {"old", "anna"}, {"name", "ANNA"}});
  EXPECT_EQ(client.conversations.at("anna").size(), 1u);
  EXPECT_EQ(client.players.list()[0].name, "ANNA");
}

TEST_F(Incoming, FriendsAnnounceRequestsOnceAndFillDefaults) {
  signIn();
  receive({{"t", "tables"}});
  // Someone without friends has nothing to refresh when the tables change.
  EXPECT_FALSE(client.friendsRefreshWanted);
  // The first friends list after the sign-in is the one that announces waiting requests. Here it
  // has none, but it still uses up the announcement.
  receiveText(R"({"t":"friends","items":[{"name":"Bob"}],"incoming":[]})");
  EXPECT_TRUE(drainEvents().empty());
  EXPECT_TRUE(client.requestsAnnounced);
  EXPECT_EQ(client.friends[0].where, "offline");
  EXPECT_EQ(client.friends[0].daysAgo, -1);
  receiveText(R"({"t":"friends","incoming":["A","B","C"]})");
  // Three requests are waiting now, but the announcement is spent, so later refreshes of the list
  // stay silent.
  EXPECT_TRUE(drainEvents().empty());
  EXPECT_TRUE(client.hasIncomingRequest("b"));
  EXPECT_EQ(client.friendInfo("BOB"), nullptr);  // replaced by the newer list

  // A bad element replaces nothing.
  receiveText(R"({"t":"friends","items":[{"name":"Z"},5],"incoming":["Q"]})");
  // The 5 among the items refuses the whole message, so the requests A, B and C are not replaced
  // by Q either.
  EXPECT_EQ(client.incoming.size(), 3u);

  receive({{"t", "tables"}});
  EXPECT_FALSE(client.friendsRefreshWanted);  // no friends now
  receiveText(R"({"t":"all_players","items":[{"name":"A","online":true},{"name":"B"},{"name":"C"}]})");
  // The message gives no number of accounts, so the entries are counted: 3.
  EXPECT_EQ(client.accounts, 3);
  EXPECT_TRUE(client.allPlayersLoaded);
}

// Asking for a board sets the game and the period the client waits for. An answer for another
// board, such as a late one after the player moved on, is dropped.
TEST_F(Incoming, LeaderboardsOnlyForTheBoardAskedFor) {
  connectNow();
  client.requestLeaderboard("poker", "week");
  auto const revision = client.revision;
  // Right game, wrong period: not loaded, and no change counted, so nothing is drawn again.
  receive({{"t", "leaderboard"}, {"game", "poker"}, {"period", "all"}, {"items", json::array()}});
  EXPECT_FALSE(client.leaderboard.loaded);
  EXPECT_EQ(client.revision, revision);
  receiveText(R"({"t":"leaderboard","game":"poker","period":"week","items":[{"rank":1,"name":"A","score":9}]})");
  EXPECT_TRUE(client.leaderboard.loaded);
  EXPECT_FALSE(client.leaderboard.hasMine);
  // The player's own row comes apart from the items, so a rank of 40 can be shown although it is
  // not among the rows sent.
  receiveText(R"({"t":"leaderboard","game":"poker","period":"week","mine":{"rank":40,"name":"me","score":1}})");
  EXPECT_TRUE(client.leaderboard.hasMine);
  EXPECT_EQ(client.leaderboard.mine.rank, 40);
}

// Some game messages change the client's own state on the way (options, whose turn it is, the
// archery line), and all but the options are then queued for the game.
TEST_F(Incoming, GameMessagesAndTheStateTheyTouch) {
  connectNow();
  receive({{"t", "table"}, {"id", 1}});
  auto revision = client.revision;
  receive({{"t", "bj_options"}, {"options", {{"think_seconds", 20}}}});
  EXPECT_EQ(client.table.options, json({{"think_seconds", 20}}));
  // Without an "options" member the old ones stay, though the message still counts as a change:
  // two messages, two revisions.
  receive({{"t", "bj_options"}});
  EXPECT_EQ(client.table.options, json({{"think_seconds", 20}}));
  EXPECT_EQ(client.revision, revision + 2);
  EXPECT_TRUE(client.gameEvents.empty());

  client.turnPlayer = "x";
  // A turn without a player means that nobody has it; the old name must not stay.
  receive({{"t", "bj_turn"}});
  EXPECT_EQ(client.turnPlayer, "");
  receive({{"t", "bj_turn"}, {"player", "Bob"}});
  EXPECT_EQ(client.turnPlayer, "Bob");
  receive({{"t", "hangman_guess"}, {"letter", "\xC3\xA9"}});
  receive({{"t", "poker_end"}});
  EXPECT_FALSE(client.table.playing);
  EXPECT_EQ(client.turnPlayer, "");

  revision = client.revision;
  receive({{"t", "archery_start"}, {"players", {"Ann", "Bob"}}});
  receive({{"t", "archery_turn"}, {"player", "Bob"}, {"arrow", 2}});
  // Archery moves on without raising the revision; the game hears of it through its queued
  // messages.
  EXPECT_EQ(client.revision, revision);
  EXPECT_EQ(client.turnArrow, 2);
  EXPECT_THAT(client.archeryLine, ElementsAre("Ann", "Bob"));
  // The saved game is over for this table, so the line of archers is cleared with it.
  receive({{"t", "archery_saved"}, {"by", "Ann"}});
  EXPECT_TRUE(client.archeryLine.empty());

  std::vector<net::GameEvent> all;
  net::GameEvent e;
  while (client.nextGameEvent(e)) all.push_back(e);
  // Two bj_turn, hangman_guess, poker_end and three archery messages. The two bj_options are
  // missing, since they went into the table's record.
  ASSERT_EQ(all.size(), 7u);
  EXPECT_EQ(all[2].type, "hangman_guess");
  EXPECT_EQ(all[2].message, nlohmann::json({{"letter", "\xC3\xA9"}, {"t", "hangman_guess"}}));
  EXPECT_EQ(all[2].player, "");
  EXPECT_EQ(all[1].player, "Bob");
  // For archery_turn the player and the arrow are already taken out, so the event carries no
  // message.
  EXPECT_TRUE(all[5].message.is_null());
  // archery_saved has no "player"; the name comes from its "by".
  EXPECT_EQ(all[6].player, "Ann");
}

// A queue nobody empties keeps its newest entries. Of 1005 arrivals P0 to P4 are dropped and P5 is
// the oldest left; of the replies 0 to 1001 the oldest left is 2.
TEST_F(Incoming, QueuesAreBoundedDroppingTheOldest) {
  connectNow();
  // Without a table the bj_x messages further down would be refused and never reach their queue.
  receive({{"t", "table"}, {"id", 1}});
  for (int i = 0; i < 1005; ++i) receive({{"t", "joined"}, {"name", "P" + std::to_string(i)}});
  for (int i = 0; i < 1002; ++i) receive({{"t", "moderated"}, {"n", i}});
  for (int i = 0; i < 5003; ++i) receive({{"t", "bj_x"}, {"n", i}});
  EXPECT_EQ(client.events.size(), net::OnlineClient::kMaxEvents);
  EXPECT_EQ(client.events.front().who, "P5");
  EXPECT_EQ(client.replies.size(), net::OnlineClient::kMaxReplies);
  EXPECT_EQ(client.replies.front().number, 2);
  EXPECT_EQ(client.gameEvents.size(), net::OnlineClient::kMaxGameEvents);
  EXPECT_THAT(logged(), ::testing::IsSupersetOf({
                            "online: too many casino events waiting; the oldest are dropped",
                            "online: too many replies waiting; the oldest are dropped",
                            "online: too many game messages waiting; the oldest are dropped",
                        }));
  // The line of the connection and one for each queue, however many entries were dropped.
  EXPECT_EQ(logged().size(), 1u + 3u);

  // Once drained, a new flood is reported again.
  drainEvents();
  // One more than the queue holds. Emptying it has made the warning ready again, so just a fourth
  // line is added.
  for (int i = 0; i < 1001; ++i) receive({{"t", "joined"}, {"name", "Q" + std::to_string(i)}});
  EXPECT_EQ(logged().size(), 1u + 4u);
}

// A server that speaks of a table the player never joined: once heard as
// "Eve at the table: x", and game messages queued until too many waited.
TEST_F(Incoming, MessagesOfATableThePlayerIsNotAtAreRefusedEachKindLoggedOnce) {
  signIn();
  std::vector<json> const offTable = {
      {{"t", "table_joined"}, {"name", "Eve"}}, {{"t", "table_parted"}, {"name", "Eve"}},
      {{"t", "table_said"}, {"from", "Eve"}, {"text", "x"}}, {{"t", "poker_view"}}, {{"t", "poker_end"}},
      {{"t", "bj_options"}, {"options", {{"a", 1}}}}, {{"t", "archery_turn"}, {"player", "Eve"}},
      {{"t", "hangman_guess"}}, {{"t", "president_view"}}};
  // Two rounds, so that the second shows the refusals being counted again.
  for (int round = 0; round < 2; ++round)
    for (json const& m : offTable) receive(m);
  EXPECT_TRUE(drainEvents().empty());
  EXPECT_TRUE(client.gameEvents.empty());
  EXPECT_TRUE(client.tableChat.empty());
  EXPECT_TRUE(client.table.options.is_null());
  // Nine messages in two rounds give 18: the count goes up with each refused message, unlike the
  // log.
  EXPECT_EQ(client.refused, 2 * offTable.size());
  EXPECT_EQ(logged("online: \"").size(), 8u) << "once for each kind";

  // At a table, the same are taken; after leaving it, refused again.
  receive({{"t", "table"}, {"id", 3}});
  for (json const& m : offTable) receive(m);
  // table_joined, table_parted and table_said each raise their event, as the player now sits at
  // the table.
  EXPECT_EQ(drainEvents().size(), 3u);
  // Nine messages less the three notices and less bj_options, which changes the table's record,
  // leave five for the game.
  EXPECT_EQ(client.gameEvents.size(), 5u);
  receive({{"t", "table_left"}});
  // The table's record outlives the leaving, so the refusal must go by atTable and not by the
  // record.
  receive({{"t", "table_said"}, {"from", "Eve"}, {"text", "y"}});
  EXPECT_TRUE(drainEvents().empty());
  EXPECT_TRUE(client.tableChat.empty());
}

// Every text of another is kept to the bound it is said within, one
// character past it so the cut is still told: a 15-MB line costs 301
// characters wherever it is kept.
TEST_F(Incoming, TextsAreKeptToTheirSpokenBound) {
  // Sends the same overlong name and text through each message that keeps them: chats, private
  // lines, conversations, friends, tables, reports and the casino's snapshot.
  signIn();
  receive({{"t", "table"}, {"id", 1}});
  std::string const huge(1 << 20, 'x');
  std::string const longName(200, 'N');
  // 401 characters in 402 bytes. The cut falls within the spaces, so the kept line shows that they
  // are neither trimmed nor run together.
  std::string const wide = std::string(400, ' ') + "\xC3\xA9";  // a space run, then a two-byte letter
  receive({{"t", "said"}, {"from", longName}, {"text", huge}});
  receive({{"t", "table_said"}, {"from", longName}, {"text", huge}});
  receive({{"t", "told"}, {"from", longName}, {"to", "Ann"}, {"text", huge}});
  receive({{"t", "conversation"}, {"name", "Bob"}, {"messages", {{{"from", longName}, {"text", huge}}}}});
  receive({{"t", "friends"}, {"items", {{{"name", longName}, {"game", huge}, {"where", huge}}}}, {"incoming", {longName}}});
  receive({{"t", "tables"}, {"items", {{{"id", 2}, {"game", huge}, {"host", longName}, {"players", {longName}}}}}});
  receive({{"t", "reports"}, {"items", {{{"from", longName}, {"name", longName}, {"reason", huge}}}}});
  receive({{"t", "casino"}, {"players", {{{"name", longName}}}}, {"history", {{{"from", longName}, {"text", wide}}}}});

  // Names and the short labels of games share one bound, chat lines have a longer one. The one
  // character more is what lets a reader see that the text was cut.
  std::size_t const name = net::kNameLength + 1;
  std::size_t const line = net::kLineLength + 1;
  EXPECT_EQ(client.casinoChat.back().from.size(), name);
  EXPECT_EQ(client.casinoChat.back().text, std::string(line, ' ')) << "cut by characters";
  EXPECT_EQ(client.tableChat.back().text.size(), line);
  EXPECT_EQ(client.messagesWith("Bob").back().text.size(), line);
  EXPECT_EQ(client.conversationList.front().name.size(), name);
  EXPECT_EQ(client.friends.at(0).name.size(), name);
  EXPECT_EQ(client.friends.at(0).game.size(), name);
  EXPECT_EQ(client.incoming.at(0).size(), name);
  EXPECT_EQ(client.tables.at(0).game.size(), name);
  EXPECT_EQ(client.tables.at(0).players.at(0).size(), name);
  EXPECT_EQ(client.players.list().at(0).name.size(), name);
  // Several of the messages carried a text of 1 MiB; together they may leave less than 64 KiB, so
  // no list may hold on to a whole one.
  EXPECT_LT(client.keptBytes(), 64u * 1024) << "all of it";
}

// Lists bounded in bytes as well as entries: the conversations of many
// partners, the game messages waiting, a long list of tables.
TEST_F(Incoming, KeptListsAreBoundedInBytes) {
  signIn();
  std::string const line(net::kLineLength, 'x');
  json lines = json::array();
  // Each of the 100 conversations is as full as it may be, both in lines and in the length of a
  // line. Their number is far below the bound on partners, so only the bound in bytes can drop
  // any.
  for (std::size_t i = 0; i < net::OnlineClient::kMaxConversation; ++i) lines.push_back({{"from", "P"}, {"text", line}});
  for (int p = 0; p < 100; ++p) receive({{"t", "conversation"}, {"name", "P" + std::to_string(p)}, {"messages", lines}});
  EXPECT_TRUE(client.conversationLoaded("P99")) << "the newest stays";
  EXPECT_LT(client.conversations.size(), 100u);
  // keptBytes() adds up all that the client keeps, so half a MiB is allowed for what is not a
  // conversation.
  EXPECT_LE(client.keptBytes(), net::OnlineClient::kMaxConversationBytes + 512u * 1024);

  receive({{"t", "table"}, {"id", 1}});
  // Two thousand messages of some 4 KB each come to about 8 MB, and nobody takes any of them out.
  for (int i = 0; i < 2000; ++i) receive({{"t", "poker_view"}, {"pad", std::string(4000, 'p')}});
  std::size_t waiting = 0;
  for (auto const& e : client.gameEvents) waiting += net::keptBytes(e);
  EXPECT_LE(waiting, net::OnlineClient::kMaxGameEventBytes);
  // Dropping the oldest has to stop as soon as the rest fits; emptying the queue would satisfy the
  // bound as well but lose the game.
  EXPECT_GT(client.gameEvents.size(), 100u);

  json tables = json::array();
  // Exactly 5000 tables, as many as a list may have, so whatever is missing afterwards was cut for
  // its bytes.
  for (int i = 1; i <= 5000; ++i) {
    json players = json::array();
    for (int k = 0; k < 60; ++k) players.push_back("Player" + std::to_string(k));
    tables.push_back({{"id", i}, {"players", players}});
  }
  receive({{"t", "tables"}, {"items", tables}});
  EXPECT_GT(client.tables.size(), 100u);
  EXPECT_LE(net::keptBytes(client.tables), net::kMaxListBytes);
  // All the tables are about the same size, so adding the last one once more stands for the first
  // that was left out. It has to pass the bound, or the cut came too early.
  EXPECT_GT(net::keptBytes(client.tables) + net::keptBytes(client.tables.back()), net::kMaxListBytes)
      << "the parse cut no table the list's bound keeps";
  EXPECT_FALSE(logged("online: \"items\" lists ").empty());
}

// A game message is handled whole on the core thread: one longer than its
// bound is refused unread, of every game and of its options, and logged by
// type and size; one at the bound reaches the game.
TEST_F(Incoming, GameMessagesAreBoundedInBytes) {
  connectNow();
  receive({{"t", "table"}, {"id", 1}});
  // Kept to compare with at the end, since neither the options message nor the oversized table may
  // change it.
  json const options = client.table.options;
  // The text of {"t":"<type>","pad":"<pad>"} at `bytes` bytes.
  auto const padded = [](std::string const& type, std::size_t bytes) {
    std::string const head = R"({"t":")" + type + R"(","pad":")";
    // The 2 are the closing quote and brace, so the text is exactly as long as asked for.
    return head + std::string(bytes - head.size() - 2, 'p') + "\"}";
  };
  for (char const* type : {"poker_view", "bj_state", "hangman_event", "president_event", "archery_shot",
                           "hangman_options"}) {
    SCOPED_TRACE(type);
    // Empties the queue of what the type before left there, so the sizes checked below belong to
    // this type alone.
    for (net::GameEvent e; client.nextGameEvent(e);) {
    }
    auto const refused = client.refused;
    // One byte too many: counted as refused, not queued, and logged without any of its text.
    receiveText(padded(type, net::kMaxGameMessageBytes + 1));
    EXPECT_TRUE(client.gameEvents.empty());
    EXPECT_EQ(client.refused, refused + 1);
    EXPECT_EQ(logged().back(), "online: message ignored (a \"" + std::string(type) + "\" message of " +
                                   std::to_string(net::kMaxGameMessageBytes + 1) + " bytes, more than " +
                                   std::to_string(net::kMaxGameMessageBytes) + ")");
    receiveText(padded(type, net::kMaxGameMessageBytes));
    EXPECT_EQ(client.refused, refused + 1);
    // At the bound all are accepted, but an options message goes to the table's record and not to
    // the queue, hence 0 for it.
    EXPECT_EQ(client.gameEvents.size(), std::string_view(type).ends_with("_options") ? 0u : 1u) << "at its bound";
  }
  EXPECT_EQ(client.table.options, options) << "options of no object change nothing";
  auto const refused = client.refused;
  // The same size in a message that is no game message is accepted.
  receiveText(padded("tables", net::kMaxGameMessageBytes + 1));
  EXPECT_EQ(client.refused, refused) << "a list is bounded by its entries";
  // The pad alone is as long as the bound, so with its braces and its key the options are just
  // past it. They are checked although the message itself is a "table", or large options could
  // come in that way.
  receive({{"t", "table"}, {"id", 1}, {"options", {{"pad", std::string(net::kMaxGameMessageBytes, 'p')}}}});
  EXPECT_EQ(client.refused, refused + 1) << "a table's options are as small as a game message";
  EXPECT_EQ(client.table.options, options);
}

// On an empty queue the next functions return false and do not touch their argument, so a caller
// has to go by the result: what the variable holds may be the entry before.
TEST_F(Incoming, EmptyQueuesLeaveTheArgumentAlone) {
  net::CasinoEvent e;
  e.who = "keep";
  net::Reply r;
  r.kind = "keep";
  net::GameEvent g;
  g.type = "keep";
  EXPECT_FALSE(client.nextEvent(e));
  EXPECT_FALSE(client.nextReply(r));
  EXPECT_FALSE(client.nextGameEvent(g));
  EXPECT_EQ(e.who, "keep");
  EXPECT_EQ(r.kind, "keep");
  EXPECT_EQ(g.type, "keep");
  // A game event made without a direction has 1 and not 0.
  EXPECT_EQ(net::GameEvent{}.direction, 1);
}

}  // namespace
}  // namespace orv::test
