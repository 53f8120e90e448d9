// The server's blackjack messages at the online table: what the mirror takes,
// what is said and which dealer remarks, timers and questions follow, and
// how a malformed message is dropped on its own.

#include <gmock/gmock.h>

#include <algorithm>

#include "base/paths.h"
#include "frame/menu_screen.h"
#include "online_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::AnyOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// Feeds the online table the server's messages one by one and checks what each leaves behind: the
// mirrored seats, cards and balances, the lines said, the dealer's takes and sounds, the clock,
// and the questions opened. The constructor opens the table, so a test starts with Ann at a table
// that has heard nothing yet. With feed a message's effects can be checked right after it, while
// receive leaves it waiting for the next frame, which lets a test put several messages into one
// frame or look at the speech queue before drain empties it. The state is shared across the
// messages of a test, so their order matters: a round seats the players, a deal gives them cards,
// and turns, cards and results build on that.
class OnlineMessages : public BlackjackOnlineTest {
 protected:
  OnlineMessages() { open(); }

  // A deal of Ann's two cards against the dealer's up card, Ann's bet
  // `bet`, Bob seated without a hand.
  void deal(json cards, json up, long long bet = 20) {
    // Starting with a round clears the hands and the dealer's cards of an earlier deal, so a test
    // may call this more than once.
    feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
    feed({{"t", "bj_deal"}, {"players", {{{"player", "Ann"}, {"cards", cards}, {"bet", bet}}}}, {"dealer", up}});
  }
  // `m` taken by a frame; the dealer's takes it queued, by line key.
  std::vector<std::string> takesOf(json const& m) {
    // The queue is emptied first, so that the takes found belong to `m` alone. They must be read
    // between the frame that queues them and the second drain, which plays them out.
    drain();
    receive(m);
    frame();
    auto takes = queuedTakes();
    drain();
    return takes;
  }
  // True if at least one take is among the keys; with no takes at all it is false.
  static bool any(std::vector<std::string> const& takes, std::initializer_list<char const*> keys) {
    return std::any_of(takes.begin(), takes.end(),
                       [&](std::string const& t) { return std::find(keys.begin(), keys.end(), t) != keys.end(); });
  }
  std::vector<std::string> soundsQueued() const {
    std::vector<std::string> out;
    // Keeps the order of the queue and the bare file name, such as "deal_01". Speech and sounds on
    // other buses are passed over. Call it before a drain, since played items are no longer in the
    // queue.
    for (auto const& item : speech.queued())
      if (item.kind == Speech::Item::Kind::Sound && item.bus == Bus::Effects) out.push_back(item.path.stem().string());
    return out;
  }
};

TEST_F(OnlineMessages, ABetOfSomebodyUnseatedSeatsThemAtTheEnd) {
  feed({{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann"}}});
  feed({{"t", "bj_bet"}, {"player", "Cleo"}, {"amount", 40}, {"balance", 460}});
  // An ASSERT, because the checks below index the second seat and must not run without it.
  ASSERT_EQ(table->seats.size(), 2u);
  EXPECT_EQ(table->seats[1].name, "Cleo");
  EXPECT_EQ(table->seats[1].bet, 40);
  EXPECT_EQ(table->seats[1].balance, 460);
  EXPECT_TRUE(said(phrase("blackjack.online_bet", {Arg("name", "Cleo"), Arg("n", 40)})));
}

TEST_F(OnlineMessages, ARoundKeepsBalancesAcrossLetterCaseAndBringsTheBetWithinTheBalance) {
  struct {
    // The round caps 700 at 500, takes 100 down to 40 because a balance of 45 covers only four
    // tens, and lifts 0 to 10. With a balance of 5 the bet is still 10: the least bet wins over
    // the balance.
    long long balance, bet, after;
  } const cases[] = {{1234, 700, 500}, {45, 100, 40}, {1000, 0, 10}, {5, 300, 10}};
  for (auto const& c : cases) {
    feed({{"t", "bj_balance"}, {"balance", c.balance}});
    // Set between the balance and the round, since it is the round that brings the bet within its
    // limits.
    table->myBet = c.bet;
    feed({{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann"}}});
    EXPECT_EQ(table->myBet, c.after) << c.balance << "/" << c.bet;
  }
  feed({{"t", "bj_round"},
        {"hand", 2},
        {"players", {"Ann", "Bob"}},
        {"balances", {{{"player", "Bob"}, {"balance", 77}}}}});
  // This round carries no balances and spells the names differently, so whatever the seats show
  // must have been kept from before.
  feed({{"t", "bj_round"}, {"hand", 3}, {"players", {"ann", "BOB", "Dee"}}});
  ASSERT_EQ(table->seats.size(), 3u);
  // Left over from the last case above, whose balance was 5. Dee is new to the table and starts at
  // 0.
  EXPECT_EQ(table->seats[0].balance, 5);
  EXPECT_EQ(table->seats[1].balance, 77);
  EXPECT_EQ(table->seats[2].balance, 0);
}

TEST_F(OnlineMessages, TheCountdownRunsTheTimerForAPlayerStillToBetAndTheDealerForEverybodyElse) {
  feed({{"t", "bj_round"}, {"hand", 1}, {"players", {"Ann", "Bob"}}});
  feed({{"t", "bj_countdown"}, {"seconds", 12}});
  EXPECT_TRUE(ctx.deadline.running);
  // Zero means that the dealer counts no numbers aloud: Ann has yet to bet, so her own timer does
  // the warning.
  EXPECT_EQ(table->countdownNext, 0);
  EXPECT_TRUE(said(phrase("blackjack.online_countdown", {Arg("n", 12)})));

  feed({{"t", "bj_bet"}, {"player", "Ann"}, {"amount", 10}});
  EXPECT_FALSE(ctx.deadline.running);
  clearSpoken();
  feed({{"t", "bj_countdown"}, {"seconds", 8}});
  EXPECT_FALSE(ctx.deadline.running);
  // With eight seconds to go the dealer waits and counts from five. After three seconds 5 is due
  // and the next is 4; two more seconds bring 4 and 3, and leave 2 as the next.
  EXPECT_EQ(table->countdownNext, 5);
  EXPECT_THAT(spoken(), IsEmpty());
  // Three seconds in, the numbers start; once bets close after 3, the
  // numbers 2 and 1 are not said.
  frame(3.0);
  EXPECT_EQ(table->countdownNext, 4);
  frame(1.0);
  frame(1.0);
  EXPECT_EQ(table->countdownNext, 2);
  // An insurance offer means the bets are closed, which ends the count even though 2 would be due
  // in the next frame.
  feed({{"t", "bj_insurance"}});
  frame(1.0);
  EXPECT_EQ(table->countdownNext, 0);
}

// A countdown of the bets said while it is still the news: kept under the
// pause menu, it goes unsaid once the time left fell to the warning, which
// is said instead, once a newer countdown came, or once it waited so long
// that the time it names is wrong.
TEST_F(OnlineMessages, ABettingCountdownOvertakenGoesUnsaid) {
  struct Case {
    char const* name;
    std::vector<int> countdowns;
    double covered;  // seconds under the menu
    std::vector<int> said;
    bool warned;
  };
  // The warning comes at ten seconds left. One second under the menu leaves 19, and the line still
  // holds. Twelve leave 8, so the warning replaces it. Eight leave 12, too many for the warning
  // but too far from the 20 it names. With two countdowns only the newer, 15, is said.
  Case const cases[] = {
      {"fresh", {20}, 1.0, {20}, false},
      {"overtaken by the time left", {20}, 12.0, {}, true},
      {"late behind the opening, so no longer true", {20}, 8.0, {}, false},
      {"overtaken by a newer countdown", {20, 15}, 1.0, {15}, false},
  };
  int hand = 1;
  for (Case const& c : cases) {
    // A new round for each case opens the bets again and gives Ann a bet to make, without which no
    // countdown would be said to her.
    feed({{"t", "bj_round"}, {"hand", hand++}, {"players", {"Ann", "Bob"}}});
    clearSpoken();
    ctx.push(std::make_unique<MenuScreen>([] { return std::string("pause"); }, std::vector<MenuItem>{}, 0));
    for (int seconds : c.countdowns) {
      receive({{"t", "bj_countdown"}, {"seconds", seconds}});
      frame();
    }
    // Time passes in half-second steps, as in a running game, not in one jump; twelve seconds are
    // 24 frames.
    for (double t = 0; t < c.covered; t += 0.5) frame(0.5);
    ctx.pop();
    drain();
    std::vector<int> said;
    // Looks for the two values the cases use; a case with another number of seconds needs it added
    // here. The local `said` hides the fixture's method, hence the `this->`.
    for (int seconds : {20, 15})
      if (this->said(phrase("blackjack.online_countdown", {Arg("n", seconds)}))) said.push_back(seconds);
    EXPECT_EQ(said, c.said) << c.name;
    EXPECT_EQ(this->said(phrase("platform.time_left_10")), c.warned) << c.name;
    // Drops the clock, so that the time left of one case cannot bring a warning in the next.
    ctx.deadline.clear();
  }
}

// What the table asks of the player while the pause menu holds its lines is
// not said after it once it is over: the prompt to bet once the bets have
// closed, the player's turn once it has passed to another.
TEST_F(OnlineMessages, APromptHeldUnderTheMenuIsNotSaidOnceItIsOver) {
  struct Case {
    char const* name;
    std::vector<json> held;  // under the menu: the prompt, then what ends it, if anything
    std::string prompt;
    bool said;
  };
  // The line names the hand and the bet, so it must match the round below: hand 3, and the bet of
  // 10 the table starts with.
  std::string const bet = phrase("blackjack.online_round", {Arg("n", 3), Arg("bet", 10)});
  std::string const turn = phrase("blackjack.your_turn");
  json const round = {{"t", "bj_round"}, {"hand", 3}, {"players", {"Ann", "Bob"}}};
  json const dealt = {{"t", "bj_deal"},
                      {"players", {{{"player", "Ann"}, {"cards", {{10, 0}, {5, 1}}}, {"bet", 20}}}},
                      {"dealer", {9, 2}}};
  json const annPlays = {{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{10, 0}, {5, 1}}}};
  json const bobPlays = {{"t", "bj_turn"}, {"player", "Bob"}, {"cards", {{8, 0}, {8, 1}}}};
  Case const cases[] = {
      {"the prompt to bet", {round}, bet, true},
      {"the prompt to bet, the bets closed", {round, dealt}, bet, false},
      {"the turn", {annPlays}, turn, true},
      {"the turn, passed to Bob", {annPlays, bobPlays}, turn, false},
  };
  for (Case const& c : cases) {
    // A turn needs a hand on the table. The cases about the bet bring their own round instead.
    if (c.prompt == turn) deal({{10, 0}, {5, 1}}, {9, 2});
    drain();
    clearSpoken();
    ctx.push(std::make_unique<MenuScreen>([] { return std::string("pause"); }, std::vector<MenuItem>{}, 0));
    for (json const& m : c.held) {
      receive(m);
      // A frame for each message, so the prompt is already held when the message that ends it
      // comes in.
      frame();
    }
    ctx.pop();
    drain();
    auto const all = spoken();
    // The prompt may be the tail of a longer line, so only the end of each line is compared.
    bool const said = std::any_of(all.begin(), all.end(), [&](std::string const& s) { return s.ends_with(c.prompt); });
    EXPECT_EQ(said, c.said) << c.name << ": " << ::testing::PrintToString(all);
    ctx.deadline.clear();
  }
}

TEST_F(OnlineMessages, TheDealerRemarksOnANaturalAtOnceOnlyWhenHeCannotHaveOne) {
  // Which of these takes is picked may differ from run to run, so any one of them counts as the
  // remark.
  std::initializer_list<char const*> const natural = {"blackjack", "blackjack_2", "you_got_blackjack", "natural",
                                                      "jack_black"};
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann"}}});
  // A nine can be no part of a dealer's blackjack, so Ann's ace and king have won already and the
  // remark comes with the deal.
  auto const nineUp =
      takesOf({{"t", "bj_deal"}, {"players", {{{"player", "Ann"}, {"cards", {{1, 0}, {13, 1}}}}}}, {"dealer", {9, 2}}});
  EXPECT_TRUE(any(nineUp, natural));

  feed({{"t", "bj_round"}, {"hand", 3}, {"players", {"Ann"}}});
  auto const aceUp =
      takesOf({{"t", "bj_deal"}, {"players", {{{"player", "Ann"}, {"cards", {{1, 0}, {13, 1}}}}}}, {"dealer", {1, 2}}});
  // Under an ace the dealer may still match her natural, so he keeps quiet until the peek has
  // ruled it out.
  EXPECT_FALSE(any(aceUp, natural));
  auto const peek = takesOf({{"t", "bj_peek"}, {"blackjack", false}});
  EXPECT_TRUE(any(peek, natural));
}

TEST_F(OnlineMessages, InsuranceAsksHalfTheBetOrEvenMoneyAndSendsTheAnswer) {
  deal({{10, 0}, {5, 1}}, {1, 2}, 15);
  feed({{"t", "bj_balance"}, {"balance", 100}});
  feed({{"t", "bj_insurance"}, {"seconds", 10}});
  auto* question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(question, nullptr);
  // Insurance costs half the bet, rounded down: 7 for a bet of 15.
  EXPECT_EQ(question->titleFn(), phrase("blackjack.ask_insurance", {Arg("n", 7)}));
  EXPECT_TRUE(table->insuranceAsking);
  EXPECT_TRUE(ctx.deadline.running);
  // "No" is selected first, so it takes one step up to reach "Yes".
  press(actions::Up);
  press(actions::Activate);
  EXPECT_THAT(sent(), ElementsAre(json({{"t", "bj_insure"}, {"yes", true}})));
  EXPECT_FALSE(ctx.deadline.running);
  EXPECT_FALSE(table->insuranceAsking);

  // Even money is offered on a natural, whatever the balance.
  deal({{1, 0}, {12, 1}}, {1, 2}, 15);
  feed({{"t", "bj_balance"}, {"balance", 0}});
  feed({{"t", "bj_insurance"}});
  question = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->titleFn(), phrase("blackjack.ask_even_money", {Arg("n", 15)}));
  // The server moves on: the question goes unanswered.
  feed({{"t", "bj_peek"}, {"blackjack", false}});
  EXPECT_EQ(ctx.screens.back().get(), screen);
  // Closing the question from outside must not count as "No": no answer goes out at all.
  EXPECT_THAT(sent(), IsEmpty());
}

TEST_F(OnlineMessages, AnInsuranceOfferThatThePhaseOutranIsNeverAsked) {
  deal({{10, 0}, {5, 1}}, {1, 2}, 20);
  feed({{"t", "bj_balance"}, {"balance", 100}});
  // Both messages are received before a single frame. By the time the question could open the turn
  // has begun, so the offer is out of date; feeding them one at a time would have opened it in
  // between.
  receive({{"t", "bj_insurance"}});
  receive({{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{10, 0}, {5, 1}}}});
  frame();
  drain();
  EXPECT_EQ(ctx.screens.back().get(), screen);
  EXPECT_FALSE(table->insuranceAsking);
}

TEST_F(OnlineMessages, LostInsuranceIsToldAtThePeekAndNotAgainInTheResult) {
  deal({{10, 0}, {8, 1}}, {1, 2}, 10);
  feed({{"t", "bj_insured"}, {"player", "Ann"}, {"yes", true}});
  // Half of the bet of 10, kept by the table so that the peek can name the sum lost.
  EXPECT_EQ(table->insuranceStake, 5);
  clearSpoken();
  feed({{"t", "bj_peek"}, {"blackjack", false}});
  EXPECT_TRUE(said(phrase("blackjack.insurance_lost", {Arg("n", 5)})));
  // The line about the lost insurance takes the place of the plain one that the dealer has no
  // blackjack.
  EXPECT_FALSE(said(phrase("blackjack.online_no_blackjack")));
  clearSpoken();
  // The server lists the insurance among the results too. The table has told it at the peek, so
  // this item must stay silent; the spoken lines were cleared just before to make a repeat show.
  feed({{"t", "bj_result"},
        {"dealer", {{1, 2}, {6, 0}}},
        {"items", {{{"player", "Ann"}, {"outcome", "insurance"}, {"net", -5}}}}});
  EXPECT_FALSE(said(phrase("blackjack.insurance_lost", {Arg("n", 5)})));
}

TEST_F(OnlineMessages, TheHoleCardShownAtThePeekIsNotAddedAgain) {
  deal({{10, 0}, {8, 1}}, {1, 2});
  feed({{"t", "bj_peek"}, {"blackjack", true}, {"hole", {13, 3}}});
  // The dealer message repeats the hole card already shown. Adding it again would give the dealer
  // three cards and a wrong total.
  feed({{"t", "bj_dealer"}, {"hole", {13, 3}}});
  EXPECT_EQ(table->dealerCards.size(), 2u);
  // Without a peek the hole card is needed, and a dealer message lacking it
  // is dropped.
  deal({{10, 0}, {8, 1}}, {9, 2});
  feed({{"t", "bj_dealer"}});
  EXPECT_EQ(table->dealerCards.size(), 1u);
  // The message is dropped as a whole: the phase does not move on to the dealer, and the log names
  // both the message and the field it lacked.
  EXPECT_EQ(table->phase, "dealt");
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_dealer dropped: hole is missing"));
}

TEST_F(OnlineMessages, ARepeatedTurnOnlyRestartsTheClock) {
  deal({{10, 0}, {5, 1}}, {9, 2});
  feed({{"t", "bj_turn"}, {"player", "Ann"}, {"cards", {{10, 0}, {5, 1}}}});
  // Stopped by hand, so that a running clock below can only come from the repeated turn.
  ctx.deadline.stop();
  clearSpoken();
  // A repeat carries no cards, which in an ordinary turn would get the message dropped. The cards
  // and the turn stay as they were, and the name matches in any letter case.
  feed({{"t", "bj_turn"}, {"player", "ANN"}, {"again", true}, {"seconds", 25}});
  EXPECT_TRUE(ctx.deadline.running);
  EXPECT_THAT(spoken(), IsEmpty());
  EXPECT_TRUE(table->isMyTurn());
}

TEST_F(OnlineMessages, OnlyTheFirstCardAfterADoubleGoesWithoutTheHitRemark) {
  std::initializer_list<char const*> const hit = {"hit", "hit_me", "draw", "twist", "card"};
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
  feed({{"t", "bj_deal"}, {"players", {{{"player", "Bob"}, {"cards", {{2, 0}, {3, 1}}}}}}, {"dealer", {9, 2}}});
  // The remark comes one time in two: forty cards leave no doubt.
  bool afterDouble = false, plain = false;
  for (int i = 0; i < 40; ++i) {
    // Announced anew in each pass, because a double excuses only the one card that follows it.
    feed({{"t", "bj_act"}, {"player", "bob"}, {"act", "double"}});
    afterDouble = afterDouble || any(takesOf({{"t", "bj_card"}, {"player", "Bob"}, {"card", {2, 0}}}), hit);
    // The second card after the double is an ordinary one and may draw the remark. Once one has
    // been heard, the `||` skips this call, and later passes send the doubled card alone.
    plain = plain || any(takesOf({{"t", "bj_card"}, {"player", "Bob"}, {"card", {2, 0}}}), hit);
  }
  EXPECT_FALSE(afterDouble);
  EXPECT_TRUE(plain);
}

TEST_F(OnlineMessages, ASplitReplacesTheHandAndInsertsTheSecondAfterIt) {
  deal({{8, 0}, {8, 1}}, {9, 2});
  feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", 0}, {"hands", {{{8, 0}, {2, 2}}, {{8, 1}, {5, 3}}}}});
  // A reference to the live mirror, so the checks below see each split as it lands.
  auto& hands = table->seats[0].hands;
  ASSERT_EQ(hands.size(), 2u);
  EXPECT_EQ(hands[0], (std::vector<blackjack::Card>{{8, 0}, {2, 2}}));
  EXPECT_EQ(hands[1], (std::vector<blackjack::Card>{{8, 1}, {5, 3}}));
  // A third hand put in directly, to show that the second split, of hand 1, pushes the hands after
  // it back: 3 and 4 move from index 2 to index 3 instead of being overwritten.
  hands.push_back({{3, 3}, {4, 3}});
  feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", 1}, {"hands", {{{8, 1}, {9, 0}}, {{5, 3}, {6, 0}}}}});
  ASSERT_EQ(hands.size(), 4u);
  EXPECT_EQ(hands[1], (std::vector<blackjack::Card>{{8, 1}, {9, 0}}));
  EXPECT_EQ(hands[2], (std::vector<blackjack::Card>{{5, 3}, {6, 0}}));
  EXPECT_EQ(hands[3], (std::vector<blackjack::Card>{{3, 3}, {4, 3}}));
  // Hands of another shape change nothing but are still told.
  clearSpoken();
  // One hand where a split must bring two. The mirror keeps its four hands, yet the player still
  // hears that the split took place.
  feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", 0}, {"hands", {{{8, 0}}}}});
  EXPECT_EQ(hands.size(), 4u);
  EXPECT_TRUE(said(phrase("blackjack.you_split")));
}

TEST_F(OnlineMessages, DealSoundsAlternateAcrossEveryMessageThatDeals) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
  receive({{"t", "bj_deal"},
           {"players",
            {{{"player", "Ann"}, {"cards", {{2, 0}, {3, 1}}}}, {{"player", "Bob"}, {"cards", {{4, 0}, {5, 1}}}}}},
           {"dealer", {9, 2}}});
  receive({{"t", "bj_card"}, {"player", "Bob"}, {"card", {2, 0}}});
  receive({{"t", "bj_dealer_card"}, {"card", {3, 0}}});
  // One frame takes all three messages, and the queue is read before anything is played.
  frame();
  std::vector<std::string> deals;
  for (auto const& s : soundsQueued())
    if (s.starts_with("deal_")) deals.push_back(s);
  // The numbering runs on from one message to the next. The last sound, for the dealer's card, is
  // therefore deal_02; starting over with each message would make it deal_01.
  EXPECT_THAT(deals,
              ElementsAre("deal_01", "deal_02", "deal_01", "deal_02", "deal_01", "deal_02", "deal_01", "deal_02"));
}

TEST_F(OnlineMessages, AFirstStateMidHandGreetsAndTellsTheHand) {
  // The first thing this table hears is a state in the dealer's phase, as when joining a hand
  // under way. The greeting is then one of the midhand lines, compared by the start of its name.
  auto const takes =
      takesOf({{"t", "bj_state"},
               {"players", {{{"player", "Ann"}, {"bet", 10}, {"hands", {{{"cards", {{4, 0}, {9, 1}}}}}}}}},
               {"dealer", {{9, 2}}},
               {"phase", "dealer"},
               {"hand", 0}});
  EXPECT_TRUE(std::any_of(takes.begin(), takes.end(), [](auto const& t) { return t.starts_with("line_midhand"); }));
  // The message says hand 0, but the line names hand 1, since hands are counted from one for the
  // player.
  EXPECT_TRUE(said(phrase("blackjack.online_state", {Arg("n", 1)})));
  // Nobody fed a bj_bet: Ann's bet of 10 in the state is enough to count as placed.
  EXPECT_TRUE(table->betPlaced);
  EXPECT_TRUE(table->welcomed);
}

TEST_F(OnlineMessages, MalformedMessagesAreLoggedAndDroppedOneByOne) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
  feed({{"t", "bj_deal"}, {"players", {{{"player", "Ann"}, {"cards", {{2, 0}, {3, 1}}}}}}, {"dealer", {9, 2}}});
  // Each text breaks one rule, and the expected log line names the message, the path to the field
  // and what is wrong with it. Ranks end at 13, so [14,0] is no card. The limits are tried one
  // past the edge: 3 cards in a deal, 23 in a hand and 65 players.
  struct {
    std::string text;
    char const* line;
  } const cases[] = {
      {R"({"t":"bj_card","player":"Ann"})", "blackjack: bj_card dropped: card is missing"},
      {R"({"t":"bj_card","player":"Ann","card":[14,0]})", "blackjack: bj_card dropped: card is no card"},
      {R"({"t":"bj_card","player":"Ann","card":[5,"x"]})", "blackjack: bj_card dropped: card is no card"},
      {R"({"t":"bj_card","player":"Ann","card":[5,1],"hand":"0"})", "blackjack: bj_card dropped: hand is no number"},
      {R"({"t":"bj_bet","player":"Ann","amount":"ten"})", "blackjack: bj_bet dropped: amount is no number"},
      {R"({"t":"bj_round","hand":3})", "blackjack: bj_round dropped: players is missing"},
      {R"({"t":"bj_round","players":["Ann",3]})", "blackjack: bj_round dropped: players is no list of names"},
      {R"({"t":"bj_deal","players":[{"player":"Ann"}],"dealer":[9,2]})",
       "blackjack: bj_deal dropped: players[0].cards is missing"},
      {R"({"t":"bj_result","dealer":[[9,2]],"items":[3]})", "blackjack: bj_result dropped: items[0] is no object"},
      {R"({"t":"bj_state","players":[],"dealer":[9,2]})", "blackjack: bj_state dropped: dealer is no list of cards"},
      {R"({"t":"bj_turn","player":"Ann"})", "blackjack: bj_turn dropped: cards is missing"},
      {R"({"t":"bj_gift","n":true})", "blackjack: bj_gift dropped: n is no number"},
      {R"({"t":"bj_deal","players":[{"player":"Ann","cards":[[2,0],[3,1],[4,2]]}],"dealer":[9,2]})",
       "blackjack: bj_deal dropped: players[0].cards holds 3, more than 2"},
      {json({{"t", "bj_state"}, {"players", {{{"player", "Ann"}, {"hands", {{{"cards", json(std::vector<json>(23, {1, 0}))}}}}}}},
             {"dealer", {{9, 2}}}}).dump(),
       "blackjack: bj_state dropped: players[0].hands[0].cards holds 23, more than 22"},
      {json({{"t", "bj_round"}, {"players", std::vector<std::string>(65, "A")}}).dump(),
       "blackjack: bj_round dropped: players holds 65, more than 64"},
      {json({{"t", "bj_result"}, {"dealer", json(std::vector<json>(23, {1, 0}))}}).dump(),
       "blackjack: bj_result dropped: dealer holds 23, more than 22"},
  };
  // Every bad message is followed by a good one in the same frame.
  for (auto const& c : cases) {
    receiveText(c.text);
    // The gift shows that a bad message costs only itself: as many gifts must be said as there are
    // cases, although all of them are taken in one frame.
    receive({{"t", "bj_gift"}, {"n", 1}});
  }
  frame();
  drain();
  auto const lines = logged("blackjack: ");
  for (auto const& c : cases) EXPECT_THAT(lines, Contains(c.line));
  auto const all = spoken();
  EXPECT_EQ(std::count(all.begin(), all.end(), phrase("blackjack.gift", {Arg("n", 1)})),
            static_cast<long>(std::size(cases)));
  // What the client itself would not queue is dropped here too.
  table->handle(ctx, net::GameEvent{.type = "bj_gift", .message = "not json"});
  table->handle(ctx, net::GameEvent{.type = "bj_bet", .message = nlohmann::json::parse(R"({"t":"bj_bet","player":7,"amount":10})")});
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_gift dropped: the message is no object"));
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_bet dropped: player is no text"));
  // Nothing of the bad messages reached the mirror.
  EXPECT_EQ(table->seats.size(), 2u);
  EXPECT_EQ(table->seats[0].hands[0].size(), 2u);
  EXPECT_EQ(table->phase, "dealt");
}

// A hand holds at most the cards a deal can give: six decks' aces take a
// hand to 21 with its 21st card, and the 22nd ends it; a card past that, a
// deal of more than two, a seat of more hands than splits can make are
// messages of no game.
TEST_F(OnlineMessages, AHandNeverHoldsMoreThanTheShoeCanGiveIt) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
  feed({{"t", "bj_deal"},
        {"players", {{{"player", "Ann"}, {"cards", json(std::vector<json>(1000, {1, 0}))}}}},
        {"dealer", {9, 2}}});
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_deal dropped: players[0].cards holds 1000, more than 2"));
  EXPECT_TRUE(table->seats[0].hands.empty());

  // Twenty-one aces at one point each make exactly 21. They come in a state, because a deal takes
  // no more than two cards for a player.
  json const aces = std::vector<json>(21, {1, 0});
  feed({{"t", "bj_state"},
        {"players", {{{"player", "Ann"}, {"hands", {{{"cards", aces}}}}}}},
        {"dealer", {{9, 2}, {10, 3}}},
        {"phase", "turn"}});
  ASSERT_EQ(table->seats[0].hands[0].size(), 21u);
  // A two on top makes 23 and ends the hand. It is still recorded as the 22nd card; the next one
  // is refused.
  feed({{"t", "bj_card"}, {"player", "Ann"}, {"card", {2, 0}}});
  EXPECT_EQ(table->seats[0].hands[0].size(), 22u) << "the card that ends it";
  feed({{"t", "bj_card"}, {"player", "Ann"}, {"card", {2, 1}}});
  EXPECT_EQ(table->seats[0].hands[0].size(), 22u);
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_card dropped: the hand holds the most cards a hand can"));
  // The state gave the dealer two cards, so the first twenty of these fill his hand to 22 and the
  // other ten are dropped.
  for (int i = 0; i < 30; ++i) feed({{"t", "bj_dealer_card"}, {"card", {1, 1}}});
  EXPECT_EQ(table->dealerCards.size(), 22u);
  EXPECT_THAT(logged("blackjack: "),
              Contains("blackjack: bj_dealer_card dropped: the dealer holds the most cards a hand can"));

  feed({{"t", "bj_state"},
        {"players", {{{"player", "Ann"}, {"hands", json(std::vector<json>(8, {{"cards", {{2, 0}, {2, 1}}}}))}}}},
        {"dealer", {{9, 2}}}});
  ASSERT_EQ(table->seats[0].hands.size(), 8u);
  // Eight hands are the most a seat can have, and this split would make nine. It is dropped before
  // hand 0 is touched.
  feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", 0}, {"hands", {{{2, 0}}, {{2, 1}}}}});
  EXPECT_EQ(table->seats[0].hands.size(), 8u);
  EXPECT_THAT(logged("blackjack: "), Contains("blackjack: bj_split dropped: the seat plays the most hands it can"));
}

TEST_F(OnlineMessages, CardsForHandsThatDoNotExistAreNotRecordedNorSaid) {
  deal({{2, 0}, {3, 1}}, {9, 2});
  clearSpoken();
  // Ann has only hand 0. The values try an index below the range, the first one past the end, and
  // the largest int, where adding one would overflow.
  for (int hand : {-1, 1, 2147483647}) {
    feed({{"t", "bj_card"}, {"player", "Ann"}, {"hand", hand}, {"card", {5, 0}}});
    feed({{"t", "bj_act"}, {"player", "Ann"}, {"hand", hand}, {"act", "stand"}});
    feed({{"t", "bj_split"}, {"player", "Ann"}, {"hand", hand}, {"hands", {{{2, 0}}, {{3, 1}}}}});
  }
  EXPECT_EQ(table->seats[0].hands.size(), 1u);
  EXPECT_EQ(table->seats[0].hands[0].size(), 2u);
  // Had the five been added to her two and three, the line would have given a total of 10.
  EXPECT_FALSE(said(phrase("blackjack.you_draw", {Arg("card", name({5, 0})), Arg("total", "10")})));
  // Her stand is still told, but with an empty total, since there is no such hand to count.
  EXPECT_TRUE(said(phrase("blackjack.you_stand", {Arg("total", "")})));
}

TEST_F(OnlineMessages, TheBalanceOfAnyMessageCountsOnlyAsAWholeNumber) {
  feed({{"t", "bj_round"}, {"hand", 2}, {"players", {"Ann", "Bob"}}});
  // A shuffle has nothing to do with money. It stands for any message that carries a player and a
  // balance.
  feed({{"t", "bj_shuffle"}, {"player", "Bob"}, {"balance", 321}});
  EXPECT_EQ(table->seats[1].balance, 321);
  // 99.5 is neither rounded nor cut to 99: it is ignored, and the balance stays at 0.
  feed({{"t", "bj_shuffle"}, {"player", "Ann"}, {"balance", 99.5}});
  EXPECT_EQ(table->myBalance, 0);
  feed({{"t", "bj_shuffle"}, {"player", "Ann"}, {"balance", 64}});
  EXPECT_EQ(table->myBalance, 64);
  // Ann's balance is kept twice, as the player's own and in her seat, and both must follow the
  // message.
  EXPECT_EQ(table->seats[0].balance, 64);
}

TEST_F(OnlineMessages, TheEndIsSaidAndTheTableLeavesOnceSpeechIsOver) {
  receive({{"t", "bj_end"}});
  // The first frame only marks the table as ended. It stays on top while the last lines are
  // spoken, and a frame after the drain returns to the lobby; leaving at once would cut the
  // farewell short.
  frame();
  EXPECT_TRUE(table->ended);
  EXPECT_EQ(ctx.screens.back().get(), screen);
  drain();
  frame();
  EXPECT_EQ(ctx.screens.back().get(), lobby);
  EXPECT_TRUE(said(phrase("blackjack.online_end")));
}

TEST_F(OnlineMessages, APlaceIsSaid) {
  // Four different numbers, so that two fields swapped on the way to the phrase would show.
  feed({{"t", "bj_place"}, {"score", 1500}, {"best", 1800}, {"week", 2}, {"all", 9}});
  EXPECT_TRUE(said(phrase("blackjack.place", {Arg("score", 1500), Arg("best", 1800), Arg("week", 2), Arg("all", 9)})));
}

}  // namespace
}  // namespace orv::test
