// The scripted server's President dealer: what each person is sent, the
// bots and forced passes it plays, refusals, and whole games played
// through it to their end.

#include <gmock/gmock.h>

#include "games/president/bot.h"
#include "stacked.h"
#include "support/server/president_dealer.h"
#include "support/server/recording_table.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using orv::test::PresidentDealer;
using orv::test::TableMessage;

// Lists, in order, the types of the messages one person receives. An empty recipient means
// everybody, and an event carries its own type as a suffix, as in "president_event:deal".
std::vector<std::string> typesFor(std::vector<TableMessage> const& out, std::string const& who) {
  std::vector<std::string> types;
  for (auto const& m : out) {
    if (!m.to.empty() && m.to != who) continue;
    std::string t = m.message.value("t", "");
    if (t == "president_event") t += ":" + m.message["e"].value("t", "");
    types.push_back(t);
  }
  return types;
}

// Two people sit in seats 0 and 1 of four, and bots fill the rest. The messages are filtered to
// what each person receives, so a deal naming somebody else would show up here as a leaked hand.
TEST(PresidentDealer, EachPersonSeesTheirOwnCardsAndTheirOwnSeat) {
  PresidentDealer dealer({});
  auto const out = dealer.begin({"Ann", "Bo"});
  ASSERT_EQ(dealer.game.seatCount(), 4);
  EXPECT_EQ(dealer.game.seats[2].name, "Bot 1");
  for (auto const& [who, seat] : {std::pair{"Ann", 0}, std::pair{"Bo", 1}}) {
    SCOPED_TRACE(who);
    int deals = 0;
    json lastView;
    for (auto const& m : out) {
      if (m.to != who && !m.to.empty()) continue;
      if (m.message["t"] == "president_event" && m.message["e"]["t"] == "deal") {
        EXPECT_EQ(m.message["e"]["player"], who);
        ++deals;
      }
      // Later views overwrite earlier ones, so the check below is on the state after the bots'
      // opening moves.
      if (m.message["t"] == "president_view") lastView = m.message["view"];
    }
    EXPECT_EQ(deals, 1);
    EXPECT_EQ(lastView.value("you", -1), seat);
  }
  EXPECT_TRUE(dealer.game.to_act == 0 || dealer.game.to_act == 1) << "the bots have played up to a person";
}

// The loaded state replaces the shuffled hands, so that each refusal has one cause: B moves while
// A is to act, then A offers a four that is in B's hand.
TEST(PresidentDealer, RefusesMovesOutOfTurnAndPassesForWhoCannotBeat) {
  PresidentDealer dealer({});
  dealer.begin({"A", "B"});
  Stack s{{{{3, 0}, {9, 0}}, {{4, 0}}, {{5, 0}, {6, 0}}, {{7, 0}, {8, 0}}}};
  dealer.game.load(stackedState(s));

  auto refused = dealer.receive("B", {{"t", "president_act"}, {"move", "pass"}});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].to, "B");
  EXPECT_EQ(refused[0].message, json({{"t", "account_error"}, {"code", "not_your_turn"}}));
  // The lower-case name still counts as A. Otherwise the refusal would be about the turn and not
  // about the cards.
  refused = dealer.receive("a", {{"t", "president_act"}, {"move", "play"}, {"cards", {{4, 0}}}});
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].message["code"], "invalid_move");

  // A's nine; B holds only a four and is passed for, then the bots play on.
  auto const out = dealer.receive("a", {{"t", "president_act"}, {"move", "play"}, {"cards", {{9, 0}}}});
  // The pass must carry the reason "cannot_beat", which tells a pass made by the dealer from one
  // the person chose.
  bool forced = false;
  for (auto const& m : out)
    if (m.message["t"] == "president_event" && m.message["e"]["t"] == "pass" && m.message["e"]["player"] == "B")
      forced = m.message["e"].value("why", "") == "cannot_beat";
  EXPECT_TRUE(forced);
}

// Pausing, saving and stopping, each followed by what the dealer accepts next. A move during the
// pause is answered with "not_your_turn", and saving also ends the game.
TEST(PresidentDealer, PauseStopAndSave) {
  PresidentDealer dealer({});
  dealer.begin({"Ann"});
  auto out = dealer.receive("Ann", {{"t", "president_pause"}});
  EXPECT_EQ(out.at(0).message, json({{"t", "president_paused"}, {"paused", true}, {"by", "Ann"}}));
  EXPECT_EQ(dealer.receive("Ann", {{"t", "president_act"}, {"move", "pass"}}).at(0).message["code"], "not_your_turn");
  // The same request is sent a second time before the save, as the pause has no message of its own
  // for going on.
  dealer.receive("Ann", {{"t", "president_pause"}});
  out = dealer.receive("Ann", {{"t", "save_game"}});
  EXPECT_THAT(typesFor(out, "Ann"), ::testing::ElementsAre("president_saved", "president_end"));
  EXPECT_TRUE(dealer.receive("Ann", {{"t", "president_stop"}}).empty()) << "the game is over";

  // The first dealer's game ended with the save and it no longer answers a stop, so stopping needs
  // a new one.
  PresidentDealer stopped({});
  stopped.begin({"Ann"});
  EXPECT_EQ(stopped.receive("Ann", {{"t", "president_stop"}}).at(0).message,
            json({{"t", "president_end"}, {"stopped", true}, {"by", "Ann"}}));
}

TEST(PresidentDealer, TheHostsBotsPlayAsTheDealersOwnAndTheHostsOptionsAreTheGames) {
  PresidentDealer dealer({.seats = 4, .rounds = 1});
  // The host's table already lists a bot between the two people. It must keep seat 1 and get a
  // negative account like the dealer's own bots, and the bot added for the fourth seat goes on
  // counting at "Bot 2".
  orv::test::RecordingTable table({"Ann", "Bot 1", "Bo"});
  table.tableOptions = {{"revolution", true}, {"think_seconds", 30}};
  dealer.start(table);
  ASSERT_EQ(dealer.game.seatCount(), 4);
  EXPECT_EQ(dealer.game.seats[1].name, "Bot 1");
  EXPECT_LT(dealer.game.seats[1].account, 0);
  EXPECT_EQ(dealer.game.seats[3].name, "Bot 2");
  EXPECT_TRUE(dealer.game.settings.revolution);
  EXPECT_EQ(dealer.game.settings.think_seconds, 30);
  // Whoever acts now is a person, and each person's view names their own seat.
  std::string const toAct = dealer.game.seats[static_cast<std::size_t>(dealer.game.to_act)].name;
  EXPECT_TRUE(toAct == "Ann" || toAct == "Bo") << toAct;
  for (auto const& [name, seat] : {std::pair<std::string, int>{"Ann", 0}, {"Bo", 2}}) {
    json view;
    for (auto const& m : table.of(name))
      if (m.value("t", "") == "president_view") view = m["view"];
    EXPECT_EQ(view.value("you", -1), seat) << name;
  }
}

// Seeds 1 to 6 pair each of the three trick modes with revolution on and off: seed 4 gives mode 1
// with it on, seed 5 mode 2 with it off. Seeds 7 and 8 repeat two pairs with other shuffles.
TEST(PresidentDealer, WholeGamesOfPeoplePlayingTheirViewsEndAfterTheirRounds) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    PresidentDealer::Options options;
    options.rounds = 2;
    options.seed = seed;
    options.settings.trick = static_cast<int>(seed % 3);
    options.settings.revolution = seed % 2 == 0;
    PresidentDealer dealer(options);
    std::vector<std::string> const people{"P1", "P2", "P3", "P4"};
    std::mt19937 rng(seed);
    auto out = dealer.begin(people);
    bool ended = false;
    // The limit turns a game that never ends into a failure instead of a hang.
    for (int moves = 0; moves < 2000 && !ended; ++moves) {
      // The person to act decides from their own view only.
      json view;
      std::string who;
      for (auto const& m : out) {
        if (m.message["t"] == "president_end") ended = true;
        // A view belongs to the person to act when both seat numbers agree. The last such view in
        // the batch wins, as it is the newest.
        if (m.message["t"] == "president_view" && m.message["view"]["to_act"] == m.message["view"]["you"]) {
          view = m.message["view"];
          who = m.to;
        }
      }
      // This has to come before the check for a person to act, since nobody has to be on turn once
      // the game has ended.
      if (ended) break;
      ASSERT_FALSE(who.empty()) << "a view names the person to act";
      // The game is rebuilt from the view alone, so decide has nothing else to go on. A view
      // lacking something the rules need would lead to a refused move below.
      Game seen;
      seen.load(view);
      auto const cards = decide(seen, seen.to_act, Character{}, rng);
      json act = {{"t", "president_act"}, {"move", cards.empty() ? "pass" : "play"}};
      if (!cards.empty()) act["cards"] = Game::cardsJson(cards);
      out = dealer.receive(who, act);
      for (auto const& m : out) ASSERT_NE(m.message["t"], "account_error") << m.message.dump();
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(dealer.game.round, 2);
  }
}

// After the first person leaves, the game goes on and their seat is played for them until the
// other person is to act. When nobody is left it ends with "stopped" false, unlike a stop that
// somebody asked for.
TEST(PresidentDealer, TheBotsPlayTheSeatOfSomebodyWhoLeft) {
  PresidentDealer dealer({.seats = 4, .rounds = 1});
  dealer.begin({"Ann", "Bo"});
  std::string const first = dealer.game.seats[static_cast<std::size_t>(dealer.game.to_act)].name;
  ASSERT_TRUE(first == "Ann" || first == "Bo") << first;
  std::string const other = first == "Ann" ? "Bo" : "Ann";
  dealer.leave(first);
  ASSERT_TRUE(dealer.game.going);
  EXPECT_EQ(dealer.game.seats[static_cast<std::size_t>(dealer.game.to_act)].name, other)
      << "play went on to the one still there";
  auto const out = dealer.leave(other);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().message, json({{"t", "president_end"}, {"stopped", false}}));
}

}  // namespace
}  // namespace orv::president::test
