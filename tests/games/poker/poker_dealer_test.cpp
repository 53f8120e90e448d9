// The server side of an online poker table, run on our own engine.

#include <gmock/gmock.h>

#include "support/server/poker_dealer.h"
#include "support/server/recording_table.h"

namespace orv::poker::test {
namespace {

using nlohmann::json;
using orv::test::PokerDealer;
using orv::test::RecordingTable;
using ::testing::Contains;
using ::testing::ElementsAre;

// Messages of type `type` that `name` received.
std::vector<json> ofType(RecordingTable const& table, std::string const& name, std::string const& type) {
  // The messages keep the order they were received in, so front() and back() are the first and the
  // last. One without a "t" counts as the empty type.
  std::vector<json> out;
  for (auto const& m : table.of(name))
    if (m.value("t", "") == type) out.push_back(m);
  return out;
}

TEST(PokerDealer, ThePeopleSeeTheirOwnCardsOnlyAndAViewBeforeAnyEvent) {
  PokerDealer dealer(Settings{}, 2);
  RecordingTable table({"Ann", "Bob"});
  dealer.start(table);
  auto const ann = table.of("Ann");
  ASSERT_FALSE(ann.empty());
  EXPECT_EQ(ann.front()["t"], "poker_view");
  // Hand 0 means that this view was made before the first deal, so the events after it find a
  // table to act on.
  EXPECT_EQ(ann.front()["view"]["hand"], 0);
  for (auto const& m : ofType(table, "Ann", "poker_event"))
    if (m["e"]["t"] == "hole") {
      EXPECT_EQ(m["e"]["player"], "Ann");
    }
  auto const view = ofType(table, "Bob", "poker_view").back()["view"];
  EXPECT_EQ(view["you"], 1);
  // Hidden cards are sent as empty arrays, not left out: the deck, and Ann's hole as Bob gets it.
  // Bob's own hole keeps its two cards, and two people with two bots make the four seats.
  EXPECT_EQ(view["deck"], json::array());
  EXPECT_EQ(view["seats"][0]["hole"], json::array());
  EXPECT_EQ(view["seats"][1]["hole"].size(), 2u);
  EXPECT_EQ(view["seats"].size(), 4u);
}

TEST(PokerDealer, TheHostsBotsPlayAsTheDealersOwnAndTheHostsOptionsAreTheGames) {
  PokerDealer dealer(Settings{}, 2);
  RecordingTable table({"Bot 1", "Ann"});
  table.tableOptions = {{"stack", 2500}, {"think_seconds", 20}};
  dealer.start(table);
  Game const game = dealer.game();
  // Two bots are asked for and the host's Bot 1 counts as one of them, so only one is added: three
  // seats, not four.
  ASSERT_EQ(game.seats.size(), 3u);
  EXPECT_EQ(game.seats[0].name, "Bot 1");
  EXPECT_LT(game.seats[0].account, 0) << "a bot, not a person who would be waited for";
  EXPECT_EQ(game.seats[1].name, "Ann");
  EXPECT_EQ(game.seats[2].name, "Bot 2") << "the dealer's own bot takes a name of its own";
  EXPECT_EQ(game.settings.stack, 2500);
  EXPECT_EQ(game.settings.think_seconds, 20);
  // On street 5 the hand would be over, and to_act could not show whose move the dealer is waiting
  // for.
  ASSERT_NE(game.street, 5);
  EXPECT_EQ(game.to_act, 1) << "the bots have moved; Ann is to act";
}

TEST(PokerDealer, MovesOutOfTurnOrAgainstTheRulesAreRefused) {
  PokerDealer dealer(Settings{}, 0);
  RecordingTable table({"Ann", "Bob"});
  dealer.start(table);
  // Who opens is read from the dealer and not assumed, so the test holds whichever of the two it
  // is.
  std::string const toAct = dealer.game().seats[static_cast<std::size_t>(dealer.game().to_act)].name;
  std::string const other = toAct == "Ann" ? "Bob" : "Ann";
  table.sent.clear();
  dealer.message(table, other, {{"t", "poker_act"}, {"move", "check_call"}, {"to", 0}});
  // A bet to 1 is below even the default small blind of 25, so it is refused although the turn is
  // right.
  dealer.message(table, toAct, {{"t", "poker_act"}, {"move", "bet"}, {"to", 1}});
  // The other gets exactly one message, the error for its own move: a refusal goes to its sender
  // alone.
  EXPECT_THAT(table.typesOf(other), ElementsAre("account_error"));
  EXPECT_EQ(table.of(other)[0]["code"], "not_your_turn");
  EXPECT_EQ(table.of(toAct)[0]["code"], "illegal_move");
  // An accepted move is told as events first and a new view last.
  dealer.message(table, toAct, {{"t", "poker_act"}, {"move", "fold"}, {"to", 0}});
  EXPECT_THAT(table.typesOf(toAct), Contains("poker_event"));
  EXPECT_EQ(table.typesOf(toAct).back(), "poker_view");
}

TEST(PokerDealer, PauseSaveAndStopAreAnswered) {
  PokerDealer dealer(Settings{}, 1);
  RecordingTable table({"Ann"});
  dealer.start(table);
  table.sent.clear();
  // The same message toggles, first pausing and then resuming. After the stop the fold gets no
  // answer, so five messages give four replies, each with an empty name because it goes to the
  // whole table.
  dealer.message(table, "Ann", {{"t", "poker_pause"}});
  dealer.message(table, "Ann", {{"t", "poker_pause"}});
  dealer.message(table, "Ann", {{"t", "save_game"}});
  dealer.message(table, "Ann", {{"t", "poker_stop"}});
  dealer.message(table, "Ann", {{"t", "poker_act"}, {"move", "fold"}});
  EXPECT_THAT(table.sent,
              ElementsAre(std::pair<std::string, json>{"", {{"t", "poker_paused"}, {"paused", true}, {"by", "Ann"}}},
                          std::pair<std::string, json>{"", {{"t", "poker_paused"}, {"paused", false}, {"by", "Ann"}}},
                          std::pair<std::string, json>{"", {{"t", "poker_saved"}, {"by", "Ann"}}},
                          std::pair<std::string, json>{"", {{"t", "poker_end"}, {"stopped", true}, {"by", "Ann"}}}));
}

TEST(PokerDealer, APersonWhoAlwaysCallsPlaysTheHandsToTheEnd) {
  PokerDealer dealer(Settings{}, 2, 5);
  // Ends the game by the third hand even if several players still have chips.
  dealer.mostHands = 3;
  RecordingTable table({"Ann"});
  dealer.start(table);
  // Each message must bring play back to Ann's turn or to the end, with the bots' moves made on
  // the way; otherwise her next check_call would be refused and the account_error check below
  // would fail. The 500 keeps the loop finite should the end not come.
  for (int i = 0; i < 500 && table.typesOf("Ann").back() != "poker_end"; ++i)
    dealer.message(table, "Ann", {{"t", "poker_act"}, {"move", "check_call"}, {"to", 0}});
  EXPECT_EQ(table.typesOf("Ann").back(), "poker_end");
  EXPECT_THAT(ofType(table, "Ann", "account_error"), ::testing::IsEmpty());
  EXPECT_LE(dealer.game().hand, 3);
}

TEST(PokerDealer, TheDealerPlaysTheSeatOfSomebodyWhoLeft) {
  PokerDealer dealer(Settings{}, 1);
  RecordingTable table({"Ann", "Bob"});
  dealer.start(table);
  std::string const first = dealer.game().seats[static_cast<std::size_t>(dealer.game().to_act)].name;
  std::string const other = first == "Ann" ? "Bob" : "Ann";
  // The dealer plays its bot without waiting, so after the start it must be a person's turn.
  ASSERT_TRUE(first == "Ann" || first == "Bob") << first;
  dealer.left(table, first);
  Game const game = dealer.game();
  ASSERT_NE(game.to_act, -1);
  EXPECT_EQ(game.seats[static_cast<std::size_t>(game.to_act)].name, other) << "play went on to the one still there";
  table.sent.clear();
  // With the second person gone nobody is left to wait for and the game ends. Nobody asked for
  // that, so stopped is false and there is no "by".
  dealer.left(table, other);
  ASSERT_FALSE(table.sent.empty());
  EXPECT_EQ(table.sent.back().second, json({{"t", "poker_end"}, {"stopped", false}}));
}

}  // namespace
}  // namespace orv::poker::test
