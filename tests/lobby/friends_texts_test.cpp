/*
 * Checks which actions the friends functions offer for a name and how they word labels, relations
 * and whereabouts. The fixture signs Ann in and feeds the client one "friends" message with names
 * in different relations and places; the tests then query that client and compare the results with
 * phrases from the fixture's language. Only the actions test changes the state further, by seating
 * Ann at a table.
 */
#include "lobby/friends_texts.h"

#include <gtest/gtest.h>

#include "lobby_fixture.h"

namespace orv::test {
namespace {

using friends::Accept;
using friends::Cancel;
using friends::Invite;
using friends::Join;
using friends::Message;
using friends::Refuse;
using friends::Remove;
using friends::Request;
using Actions = std::vector<friends::Action>;

class FriendsTexts : public LobbyTest {
 protected:
  // Bob is both a friend and in the incoming list, so the tests can show which relation wins. Flo,
  // Gus and Hal differ in `days_ago`: none, 0 and 5.
  FriendsTexts() {
    signIn("Ann");
    receive({{"t", "friends"},
             {"items",
              {{{"name", "Bob"}, {"where", "table"}, {"table", 4}, {"game", "poker"}, {"players", 2}, {"max", 6}},
               {{"name", "Cy"}, {"where", "table"}, {"table", 9}, {"game", "poker"}, {"players", 3}, {"max", 4},
                {"private", true}},
               {{"name", "Di"}, {"where", "playing"}, {"game", "hangman"}},
               {{"name", "Ed"}, {"where", "casino"}},
               {{"name", "Flo"}, {"where", "offline"}},
               {{"name", "Gus"}, {"where", "somewhere"}, {"days_ago", 0}},
               {{"name", "Hal"}, {"where", "offline"}, {"days_ago", 5}}}},
             {"incoming", {"Ivy", "Bob"}},
             {"outgoing", {"Jo"}}});
  }
  // The player sits at table `id`, playing or not.
  void sitAt(int id, bool playing) {
    receive({{"t", "table"}, {"id", id}, {"game", "poker"}, {"host", "Ann"}, {"players", {"Ann"}}, {"playing", playing}});
  }
};

TEST_F(FriendsTexts, ActionsFitTheRelation) {
  // Bob sits at table 4 himself, so once Ann is there he can be neither joined nor invited; Cy, at
  // table 9, keeps Join even though that table is private. Invite appears only in the idle column,
  // and not for Flo, who is offline. The lower-case "bob" finds Bob, and `withMessage` puts
  // Message first.
  struct {
    std::string name;
    bool withMessage;
    Actions away;      // not at a table
    Actions atIdle;    // at idle table 4
    Actions atPlaying;  // at table 4 while its game runs
  } const cases[] = {
      {"Bob", false, {Join, Remove}, {Remove}, {Remove}},
      {"bob", true, {Message, Join, Remove}, {Message, Remove}, {Message, Remove}},
      {"Cy", false, {Join, Remove}, {Join, Invite, Remove}, {Join, Remove}},
      {"Di", false, {Remove}, {Invite, Remove}, {Remove}},
      {"Ed", false, {Remove}, {Invite, Remove}, {Remove}},
      {"Flo", false, {Remove}, {Remove}, {Remove}},
      {"Gus", false, {Remove}, {Invite, Remove}, {Remove}},
      {"Ivy", false, {Accept, Refuse}, {Accept, Refuse}, {Accept, Refuse}},
      {"Jo", true, {Message, Cancel}, {Message, Cancel}, {Message, Cancel}},
      {"Kim", false, {Request}, {Request}, {Request}},
  };
  // The away column has to be checked first: after sitAt the player stays seated for the rest of
  // the test.
  for (auto const& c : cases) EXPECT_EQ(friends::actions(client, c.name, c.withMessage), c.away) << c.name;
  sitAt(4, false);
  for (auto const& c : cases) EXPECT_EQ(friends::actions(client, c.name, c.withMessage), c.atIdle) << c.name << " idle";
  sitAt(4, true);
  for (auto const& c : cases) EXPECT_EQ(friends::actions(client, c.name, c.withMessage), c.atPlaying) << c.name << " playing";
}

TEST_F(FriendsTexts, LabelsStatusAndWhereFriendsAre) {
  char const* const keys[] = {"platform.friend_message_menu", "platform.friend_request_menu",
                              "platform.friend_accept_menu",  "platform.friend_refuse_menu",
                              "platform.friend_cancel_menu",  "platform.friend_remove_menu",
                              "platform.friend_join_menu",    "platform.friend_invite_menu"};
  // The index is the enum's numeric value, so `keys` must stay in the order of friends::Action,
  // from 0 for the message label to 7 for the invitation. Values outside that range, 8 and -1
  // below, give an empty string.
  for (int a = 0; a < 8; ++a)
    EXPECT_EQ(friends::label(lang, static_cast<friends::Action>(a), "Bob"), phrase(keys[a], {Arg("name", "Bob")}));
  EXPECT_EQ(friends::label(lang, static_cast<friends::Action>(8), "Bob"), "");
  EXPECT_EQ(friends::label(lang, static_cast<friends::Action>(-1), "Bob"), "");

  EXPECT_EQ(friends::status(lang, client, "BOB"), phrase("platform.friend_status_friend"));  // friend beats request
  EXPECT_EQ(friends::status(lang, client, "Ivy"), phrase("platform.friend_status_received"));
  EXPECT_EQ(friends::status(lang, client, "Jo"), phrase("platform.friend_status_sent"));
  EXPECT_EQ(friends::status(lang, client, "Kim"), phrase("platform.friend_status_none"));

  std::vector<std::string> lines;
  // The caller supplies the game's name, so "G" appears where the message said "poker" or
  // "hangman".
  for (auto const& f : client.friends) lines.push_back(friends::friendLine(lang, f, "G"));
  // A missing `days_ago` gives the plain offline line (Flo), 0 gives "today" (Gus), and 5 gives
  // the count (Hal).
  EXPECT_EQ(lines, (std::vector<std::string>{
                       phrase("platform.friend_where_table", {Arg("name", "Bob"), Arg("game", "G"), Arg("n", 2), Arg("max", 6)}),
                       phrase("platform.friend_where_table", {Arg("name", "Cy"), Arg("game", "G"), Arg("n", 3), Arg("max", 4)}) +
                           ", " + phrase("platform.table_private"),
                       phrase("platform.friend_where_playing", {Arg("name", "Di"), Arg("game", "G")}),
                       phrase("platform.friend_where_casino", {Arg("name", "Ed")}),
                       phrase("platform.friend_where_offline", {Arg("name", "Flo")}),
                       phrase("platform.friend_where_offline_today", {Arg("name", "Gus")}),
                       phrase("platform.friend_where_offline_days", {Arg("name", "Hal"), Arg("n", 5)}),
                   }));
}

}  // namespace
}  // namespace orv::test
