// The host's leaderboard, messages and friends views through the host
// interface: the lists the core builds, their notices, and the actions.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "api/api_instance.h"
#include "base/storage.h"
#include "support/test_host.h"

namespace {

using orv::test::TestHost;
using Strings = std::vector<std::string>;
using nlohmann::json;

// The fixture plays both neighbours of the core. serverSays() hands it JSON as if it came from the
// game server, and sent() reads back what the core gave to the host's net_send_text, so no network
// is involved. The tests call the orv_ functions in between. Lists are read in two steps: a count
// call builds the list for its arguments, and the line getters then read that list by index, so
// the count must come first and again after each change of arguments.
class SideViewFunctions : public ::testing::Test {
 protected:
  orv_handle* h() { return host.handle(); }
  std::string phrase(char const* key) { return orv_phrase(h(), key); }
  orv::net::OnlineClient& client() { return *h()->online; }

  // The message goes in under the transport's current connection number, the one signIn() opened,
  // and a tick runs before the caller looks at the result.
  void serverSays(json const& m) {
    orv_net_received(h(), static_cast<int>(h()->transport->current()), m.dump().c_str());
    host.tick();
  }
  // Connected and signed in as Ann, with Bob and Cy present.
  void signIn() {
    host.start();
    client().connect("en");
    // The number is read after connect(), so that the opened notice belongs to the connection just
    // asked for.
    orv_net_opened(h(), static_cast<int>(h()->transport->current()));
    serverSays({{"t", "welcome"}});
    client().login("Ann", "pw", false);
    serverSays({{"t", "logged_in"}, {"name", "Ann"}, {"token", "t"}});
    serverSays({{"t", "casino"}, {"players", {{{"name", "Ann"}}, {{"name", "Bob"}}, {{"name", "Cy"}}}}});
    // Drops what was sent while signing in, so that sent() in a test starts with the test's own
    // messages.
    host.clearCalls();
  }
  // Returns the messages since the last clearing, in the order they were sent. It clears the
  // host's calls of every kind, not just the sends, so a test that also wants forms or speech must
  // read those first.
  std::vector<json> sent() {
    std::vector<json> out;
    for (auto const& c : host.callsOf("net_send_text")) out.push_back(json::parse(c.texts.at(0)));
    host.clearCalls();
    return out;
  }
  // Gives each line as "name|text". A notice such as "loading" belongs to no player, so its name
  // is empty and the entry starts with "|". The count is asked for once, before the loop reads,
  // because it is the call that picks the section: the getters take only an index.
  Strings section(int s) {
    Strings out;
    for (int i = 0, n = orv_friends_line_count(h(), s); i < n; ++i)
      out.push_back(std::string(orv_friends_line_name(h(), i)) + "|" + orv_friends_line(h(), i));
    return out;
  }

  TestHost host;
};

TEST_F(SideViewFunctions, LeaderboardGamesAndTheOfflineBoardWithoutAConnection) {
  // The valid indices are 0 to 4. One past the end and -1 both give an empty string, not null.
  EXPECT_EQ(orv_leaderboard_game_count(), 5);
  EXPECT_STREQ(orv_leaderboard_game_id(0), "archery");
  EXPECT_STREQ(orv_leaderboard_game_id(5), "");
  EXPECT_STREQ(orv_leaderboard_game_id(-1), "");
  EXPECT_EQ(std::string(orv_leaderboard_game_name(h(), 3)), phrase("blackjack.name"));
  EXPECT_STREQ(orv_leaderboard_game_name(nullptr, 3), "");
  // A null period is named as the all-time one.
  EXPECT_EQ(std::string(orv_leaderboard_period_name(h(), nullptr)), phrase("platform.leaderboard_all"));
  EXPECT_EQ(std::string(orv_leaderboard_mode_name(h(), "offline")), phrase("platform.leaderboard_mode_offline"));

  h()->storage.submitScore("hangman", 7);
  ASSERT_EQ(orv_leaderboard_line_count(h(), "offline", "hangman", "week"), 1);
  // Looks for the score inside the line, since the rest of the line's wording is not what is
  // tested here.
  EXPECT_NE(std::string(orv_leaderboard_line(h(), 0)).find("7"), std::string::npos);
  // Any other spelling of the mode is the server's board.
  ASSERT_EQ(orv_leaderboard_line_count(h(), "Offline", "hangman", "week"), 1);
  // The notice takes the place of the board and counts as a line, so a count of 1 does not mean
  // that there is a score.
  EXPECT_EQ(std::string(orv_leaderboard_line(h(), 0)), phrase("platform.leaderboard_not_connected"));
  ASSERT_EQ(orv_leaderboard_line_count(h(), nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(orv_leaderboard_line(h(), 1), "");
  EXPECT_EQ(orv_leaderboard_line_count(nullptr, "offline", "hangman", "week"), 0);
  // A board asked for by a game id nobody knows is empty and adds nothing
  // to the stored games.
  nlohmann::json const before = h()->storage.games;
  // Covers an unknown id, an empty one and one that merely begins like a real game. Each gives the
  // single "empty" notice under both periods.
  for (char const* id : {"no_such_game", "", "hangman2"}) {
    for (char const* period : {"week", "all"}) {
      ASSERT_EQ(orv_leaderboard_line_count(h(), "offline", id, period), 1);
      EXPECT_EQ(std::string(orv_leaderboard_line(h(), 0)), phrase("platform.leaderboard_offline_empty"));
    }
  }
  // A lookup with operator[] on a mutable json object inserts the missing key, which this
  // comparison with the earlier copy would show.
  EXPECT_EQ(h()->storage.games, before);
  orv_leaderboard_request(h(), "hangman", "week");  // not connected: the client sends nothing
  EXPECT_TRUE(host.callsOf("net_send_text").empty());
}

TEST_F(SideViewFunctions, WithoutAClientOnlyTheCasinoChatAndNoticesRemain) {
  // The entry is taken out of the host's table through the options, so this core is made for a
  // host that cannot connect. The fixture's own host stays as it is.
  TestHost bare({.edit = [](orv_host& t) { t.net_connect = nullptr; }});
  orv_handle* b = bare.handle();
  ASSERT_EQ(orv_contact_count(b), 1);
  // The casino chat is the contact with an empty name; only its label has words. The same empty
  // name, or null, addresses it when sending.
  EXPECT_STREQ(orv_contact_name(b, 0), "");
  EXPECT_EQ(std::string(orv_contact_label(b, 0)), orv_phrase(b, "platform.messages_casino"));
  ASSERT_EQ(orv_message_count(b, nullptr), 1);
  EXPECT_EQ(orv_message_level(b, 0), 0);
  // An index past the end also gives level 0, so the level alone cannot tell a missing message
  // from an ordinary one.
  EXPECT_EQ(orv_message_level(b, 5), 0);
  EXPECT_EQ(std::string(orv_message_text(b, 0)), orv_phrase(b, "platform.messages_offline"));
  EXPECT_EQ(orv_messages_revision(b), 0u);
  EXPECT_EQ(orv_online(b), 0);
  orv_send_message(b, nullptr, "hello");  // nothing happens
  EXPECT_EQ(orv_friend_action_count(b, "Bob"), 0);
  EXPECT_EQ(orv_friend_act(b, "Bob", 0), 0);
  EXPECT_EQ(orv_friends_line_count(b, 0), 1);
  EXPECT_EQ(std::string(orv_friends_line(b, 0)), orv_phrase(b, "platform.friends_not_connected"));
  EXPECT_EQ(std::string(orv_friends_section_name(b, 3)), std::string(orv_phrase_n(b, "platform.friends_all", 0, 0)));
}

// Null and "" both go to everyone, "#table" to the table, and another name to that player. An
// empty or null text is dropped, which is why six calls leave four messages.
TEST_F(SideViewFunctions, SendingGoesWhereTheRecipientSays) {
  signIn();
  EXPECT_EQ(orv_online(h()), 1);
  orv_send_message(h(), nullptr, "to all");
  orv_send_message(h(), "", "to all again");
  orv_send_message(h(), "#table", "to the table");
  // The spaces around the text must arrive unchanged.
  orv_send_message(h(), "Bob", "  just Bob  ");
  orv_send_message(h(), "Bob", "");
  orv_send_message(h(), "Bob", nullptr);
  EXPECT_EQ(sent(), (std::vector<json>{{{"t", "say"}, {"text", "to all"}},
                                       {{"t", "say"}, {"text", "to all again"}},
                                       {{"t", "table_say"}, {"text", "to the table"}},
                                       {{"t", "tell"}, {"name", "Bob"}, {"text", "  just Bob  "}}}));
}

TEST_F(SideViewFunctions, FriendsSections) {
  EXPECT_EQ(orv_friends_section_count(), 4);
  EXPECT_STREQ(orv_friends_section_name(h(), -1), "");
  EXPECT_STREQ(orv_friends_section_name(h(), 4), "");
  signIn();
  // Opening the view asks for two lists. Until each answer comes, the sections that depend on it
  // show the loading notice.
  orv_friends_open(h());
  auto const asked = sent();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].value("t", ""), "friends");
  EXPECT_EQ(asked[1].value("t", ""), "all_players");
  EXPECT_EQ(section(0), Strings{"|" + phrase("platform.friends_loading")});
  EXPECT_EQ(section(3), Strings{"|" + phrase("platform.friends_loading")});

  serverSays({{"t", "friends"},
              {"items", {{{"name", "Bob"}, {"where", "playing"}, {"game", "darts"}}}},
              {"incoming", json::array()},
              {"outgoing", json::array()}});
  // The own name comes back as "ann" although the login said "Ann", so leaving out the player has
  // to ignore case. The 12 accounts are more than the items listed.
  serverSays({{"t", "all_players"}, {"items", {{{"name", "ann"}, {"online", true}}, {{"name", "Dee"}}}}, {"accounts", 12}});
  // A game without a name of its own is told by its id.
  EXPECT_EQ(section(0), Strings{"Bob|" + h()->lang.format("platform.friend_where_playing",
                                                          {orv::Arg("name", "Bob"), orv::Arg("game", "darts")})});
  // A valid section was built just before, so lines left over from it would show up here.
  for (int none : {-1, 4, 7}) EXPECT_EQ(section(none), Strings{}) << "a section that is none has no lines";
  EXPECT_EQ(section(1), Strings{"|" + phrase("platform.friends_requests_none")});
  Strings const present = section(2);
  EXPECT_EQ(present.size(), 2u);  // Bob and Cy, never Ann
  EXPECT_TRUE(present[0].starts_with("Bob|Bob, "));
  EXPECT_EQ(section(3).size(), 1u);  // Dee; ann is the player
  // The heading's number is the server's account total, 12, not the one line the section shows.
  EXPECT_EQ(std::string(orv_friends_section_name(h(), 3)), std::string(orv_phrase_n(h(), "platform.friends_all", 12, 0)));
}

TEST_F(SideViewFunctions, FriendActions) {
  signIn();
  serverSays({{"t", "friends"},
              {"items", {{{"name", "Bob"}, {"where", "table"}, {"table", 3}, {"game", "poker"}}}},
              {"incoming", json::array()},
              {"outgoing", json::array()}});
  EXPECT_EQ(orv_friend_action_count(h(), ""), 0);
  ASSERT_EQ(orv_friend_action_count(h(), "Bob"), 3);  // message, join, remove
  // Kinds are not positions: positions 0, 1 and 2 hold kinds 0, 6 and 5. orv_friend_act() takes
  // the position, so a host must look up the kind before it knows what a position does.
  EXPECT_EQ(orv_friend_action_kind(h(), 0), 0);
  EXPECT_EQ(orv_friend_action_kind(h(), 1), 6);
  EXPECT_EQ(orv_friend_action_kind(h(), 2), 5);
  EXPECT_EQ(orv_friend_action_kind(h(), 3), -1);
  EXPECT_EQ(orv_friend_action_kind(nullptr, 0), -1);
  // A notice line's name ("") or none: the list is rebuilt empty, never the
  // previous player's actions.
  for (char const* nobody : {"", static_cast<char const*>(nullptr)}) {
    // Bob's three actions are built first, so that the empty name has something to replace.
    ASSERT_EQ(orv_friend_action_count(h(), "Bob"), 3);
    EXPECT_EQ(orv_friend_action_count(h(), nobody), 0);
    EXPECT_EQ(orv_friend_action_kind(h(), 0), -1);
    EXPECT_STREQ(orv_friend_action_label(h(), 0), "");
    // Naming Bob does not help here: the position is looked up in the list built last, which is
    // empty, so no form opens.
    EXPECT_EQ(orv_friend_act(h(), "Bob", 0), 0);
    EXPECT_TRUE(host.callsOf("show_form").empty());
  }
  // The loop left the list empty; it must be built again before the actions below.
  ASSERT_EQ(orv_friend_action_count(h(), "Bob"), 3);
  EXPECT_EQ(std::string(orv_friend_remove_question(h(), nullptr)),
            h()->lang.format("platform.friend_remove_confirm", {orv::Arg("name", "")}));

  // Join: 1, and the game view's name is said (no lobby here to go through).
  host.clearCalls();
  EXPECT_EQ(orv_friend_act(h(), "Bob", 1), 1);
  host.tick(0.5, 10);
  EXPECT_EQ(host.textsOf("speak").front(), phrase("platform.view_game"));
  EXPECT_EQ(orv_friend_act(h(), "Bob", -1), 0);
  EXPECT_EQ(orv_friend_act(h(), "Bob", 3), 0);

  // The message form: an empty text sends nothing, a text goes privately.
  host.clearCalls();
  // The result is 0 although a form opens. Of the three actions, only joining gives 1.
  EXPECT_EQ(orv_friend_act(h(), "Bob", 0), 0);
  auto forms = host.callsOf("show_form");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].labels, Strings{phrase("platform.field_message")});
  char const* empty[] = {""};
  int zero[] = {0};
  // The token ties the answer to the form that was shown.
  orv_form_done(h(), forms[0].token, 1, empty, zero);
  EXPECT_TRUE(host.callsOf("net_send_text").empty());
  orv_friend_act(h(), "Bob", 0);
  forms = host.callsOf("show_form");
  char const* text[] = {"hello"};
  // The calls were not cleared in between, so the first form is still in the list and the new one
  // is at the back.
  orv_form_done(h(), forms.back().token, 1, text, zero);
  EXPECT_EQ(sent(), (std::vector<json>{{{"t", "tell"}, {"name", "Bob"}, {"text", "hello"}}}));

  // Remove: at once, the host asked its own question.
  EXPECT_EQ(orv_friend_act(h(), "Bob", 2), 0);
  EXPECT_EQ(sent(), (std::vector<json>{{{"t", "friend_remove"}, {"name", "Bob"}}}));
}

}  // namespace
