// The local table played key by key over stacked shoes: the deal, the side
// questions, the player's decisions, the dealer's play and the settlement.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "api/orv.h"
#include "base/json.h"
#include "base/log.h"
#include "frame/menu_screen.h"
#include "support/temp_dir.h"
#include "cover_cases.h"
#include "table_fixture.h"

namespace orv {
namespace {

using blackjack::Card;
using Phase = BlackjackGame::Phase;

// The same key deals while the table takes bets and stands during the player's turn, so its effect
// depends on the phase in which a test presses it.
constexpr Action kStand = actions::Activate;
constexpr Action kHit = actions::Select;

Card card(int rank, int suit = 0) { return Card{static_cast<std::uint32_t>(rank), static_cast<std::uint32_t>(suit)}; }

class Table : public test::BlackjackTest {
 protected:
  // Merges the members into the stored object and leaves the others as they are. It has to run
  // before the table starts, since the values are read there.
  void store(nlohmann::json const& members) {
    for (auto const& [k, v] : members.items()) storage.game("blackjack")[k] = v;
  }
  // Deals and lets the narration run out.
  void deal(BlackjackGame& game) {
    // Clearing first means that a later said() or spoken() sees only what this deal produced, not
    // the welcome.
    clearSpoken();
    key(game, kStand);
    drain();
  }
  void press(BlackjackGame& game, Action action) {
    key(game, action);
    drain();
  }
  // Answers the question menu on top of the stack.
  void reply(bool yes) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // reply() in the test still run and may fail as a consequence.
    ASSERT_FALSE(ctx.screens.empty());
    auto* menu = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->dialog);
    ASSERT_EQ(menu->selected, 1u) << "questions start on no";
    if (yes) keyOnTop(actions::Up);
    // The menu opens on its second line, no. One step up reaches yes, so without that step
    // Activate refuses.
    keyOnTop(actions::Activate);
    drain();
  }
  std::string n(char const* key, long long value) const { return phrase(key, {Arg("n", value)}); }
};

// Each row stores some members, starts a table and compares what it made of them. Missing or
// unusable values fall back to a default, while a bet or a number of bots out of range is brought
// to the nearest limit.
TEST_F(Table, StartReadsTheStoredTableWithinItsLimits) {
  struct Case {
    nlohmann::json stored;
    long long balance, bet;
    std::size_t bots;
    int think;
    long long welcomed;  // the balance the welcome names
  };
  // A bet of 3 becomes 10 and one of 900 becomes 500; with a balance of 45 a bet of 100 comes down
  // to 40, the highest multiple of ten it can pay. Nine bots become six. A think time of 45 is
  // kept, but 8 and 90 count as none, not as the nearest allowed value.
  std::vector<Case> const cases = {
      {nlohmann::json::object(), 1000, 10, 0, 0, 1000},
      {{{"bet", 3}}, 1000, 10, 0, 0, 1000},
      {{{"bet", 900}}, 1000, 500, 0, 0, 1000},
      {{{"balance", -50}}, 1000, 10, 0, 0, 0},  // the gift follows the welcome
      {{{"bots", 9}}, 1000, 10, 6, 0, 1000},
      {{{"options", {{"think_seconds", 45}}}}, 1000, 10, 0, 45, 1000},
      {{{"options", {{"think_seconds", 8}}}}, 1000, 10, 0, 0, 1000},
      {{{"options", {{"think_seconds", 90}}}}, 1000, 10, 0, 0, 1000},
      {{{"balance", 45}, {"bet", 100}}, 45, 40, 0, 0, 45},
  };
  for (auto const& k : cases) {
    // Starting a table writes to the storage, so each row begins with an empty one; otherwise the
    // gift or balance of one row would show in the next.
    storage.games = nlohmann::json::object();
    store(k.stored);
    clearSpoken();
    BlackjackGame game;
    game.start(ctx, IGame::Mode::New);
    drain();
    SCOPED_TRACE(k.stored.dump());
    EXPECT_EQ(game.balance, k.balance);
    EXPECT_EQ(game.bet, k.bet);
    EXPECT_EQ(game.bots.size(), k.bots);
    EXPECT_EQ(game.thinkSeconds, k.think);
    EXPECT_TRUE(said(phrase("blackjack.welcome", {Arg("balance", k.welcomed)})));
    // The comparison works both ways: the line must be heard with six bots and must be missing in
    // the other rows.
    EXPECT_EQ(said(n("blackjack.bots_seated", 6)), k.bots == 6);
    EXPECT_TRUE(said(phrase("blackjack.online_round", {Arg("n", 1), Arg("bet", k.bet)})));
    EXPECT_TRUE(game.betsOpen);
    EXPECT_EQ(game.phase, Phase::Betting);
  }
}

// Seven bots are stored and the first six are kept, so the last seat holds the sixth entry, Bot 16
// with 600. The twelve hands already played make the next round number 13.
TEST_F(Table, ASavedTableComesBackWithItsBotsAndShoe) {
  nlohmann::json bots = nlohmann::json::array();
  for (int i = 1; i <= 7; ++i) bots.push_back({{"name", "Bot " + std::to_string(10 + i)}, {"balance", 100 * i}});
  // Only [5,1] and [13,3] are usable. The others have a rank of 0 or 14, no suit, text in place of
  // numbers, a suit of 4 or a fractional suit; they are dropped one by one and the rest of the
  // shoe is kept.
  nlohmann::json shoe = nlohmann::json::parse(R"([[5,1],[0,1],[14,0],[5],["5","1"],[13,3],[1,4],[2,2.5]])");
  storage.game("blackjack")["open"] = {{"slot", 7}, {"table", {{"bots", bots}, {"hands", 12}, {"shoe", shoe}, {"dealt", 400}}}};
  BlackjackGame game;
  game.start(ctx, IGame::Mode::New);
  drain();
  // The hand-over is used up by the start, so a later table does not open the same save again.
  EXPECT_FALSE(storage.game("blackjack").contains("open"));
  EXPECT_EQ(game.saveSlot, 7);
  ASSERT_EQ(game.bots.size(), 6u);
  EXPECT_EQ(game.bots[5].name, "Bot 16");
  EXPECT_EQ(game.bots[5].balance, 600);
  EXPECT_EQ(game.handsPlayed, 12);
  EXPECT_EQ(game.shoe.cards, (std::vector<Card>{card(5, 1), card(13, 3)}));
  EXPECT_EQ(game.shoe.next, 2u) << "dealt beyond the shoe is brought down to its size";
  EXPECT_TRUE(said(n("blackjack.bots_seated", 6)));
  EXPECT_TRUE(said(phrase("blackjack.online_round", {Arg("n", 13), Arg("bet", 10)})));

  // A table saved with no usable card plays with a fresh six-deck shoe.
  storage.game("blackjack")["open"] = {{"slot", 7}, {"table", {{"shoe", nlohmann::json::array()}, {"dealt", 5}}}};
  BlackjackGame fresh;
  fresh.start(ctx, IGame::Mode::New);
  EXPECT_EQ(fresh.shoe.cards.size(), 312u);
  // The stored position stays in force for the replacement shoe, as 5 lies within its 312 cards.
  EXPECT_EQ(fresh.shoe.next, 5u);
}

// The deal takes the cards in turn: player 10, dealer 9, player 8, dealer 7. That leaves the
// position at 4 of 4, and the hit has to refill the shoe before it can draw.
TEST_F(Table, AShortStoredShoeIsRefilledNeverReadPastItsEnd) {
  // Four cards are exactly one deal's worth; the next deal reshuffles.
  auto game = open({card(10), card(9), card(8), card(7)}, {}, 0);
  deal(*game);  // 18 against 9 and 7
  EXPECT_EQ(game->hands[0].cards, (std::vector<Card>{card(10), card(8)}));
  press(*game, kHit);  // a card from a fresh shoe
  EXPECT_EQ(game->shoe.cards.size(), 312u);
}

// A balance of 9 is below the smallest bet, so the gift of 1000 is added to it, not put in its
// place. With 1009 the stored bet of 500 is affordable and stays.
TEST_F(Table, TheGiftTopsUpABalanceOfNine) {
  store({{"balance", 9}, {"bet", 500}});
  BlackjackGame game;
  game.start(ctx, IGame::Mode::New);
  drain();
  EXPECT_EQ(game.balance, 1009);
  EXPECT_EQ(game.bet, 500);
  // The gift's day is stored as whole days since the Unix epoch, 86400 seconds each.
  long long const today = std::time(nullptr) / 86400;
  EXPECT_EQ(jsonInteger<long long>(storage.game("blackjack"), "giftDay", 0), today);
  EXPECT_TRUE(said(n("blackjack.gift", 1000)));
}

// Key 36 raises the bet and 37 lowers it. With a balance of 45 the top is 40, since the next step
// of ten would cost 50.
TEST_F(Table, BetsMoveByTensWithinTheBalanceAndFiveHundred) {
  store({{"balance", 45}, {"bet", 100}});
  BlackjackGame game;
  game.start(ctx, IGame::Mode::New);
  drain();
  ASSERT_EQ(game.bet, 40);
  struct Step {
    Action action;
    bool repeat;
    long long bet;
    std::string heard;  // empty: nothing said
  };
  // At a limit a fresh press names the limit, while the repeats of a held key say nothing. Repeats
  // that do change the bet are still spoken, as from 30 to 20 and on to 10.
  std::vector<Step> const steps = {
      {36, false, 40, n("blackjack.bet_most", 40)}, {36, true, 40, ""},
      {37, false, 30, n("blackjack.bet_value", 30)}, {37, true, 20, n("blackjack.bet_value", 20)},
      {37, true, 10, n("blackjack.bet_value", 10)},  {37, true, 10, ""},
      {37, false, 10, n("blackjack.bet_least", 10)},
  };
  for (auto const& s : steps) {
    clearSpoken();
    key(game, s.action, s.repeat);
    drain();
    EXPECT_EQ(game.bet, s.bet);
    EXPECT_EQ(spoken(), s.heard.empty() ? std::vector<std::string>{} : std::vector<std::string>{s.heard});
  }
}

// Three quarters of 312 is 234. With 233 dealt the round is played from the same shoe and ends at
// 237; with 234 the shoe is shuffled before the deal and the four cards leave the position at 4.
TEST_F(Table, TheShoeIsReshuffledOnceThreeQuartersAreDealt) {
  for (std::size_t dealt : {233u, 234u}) {
    // With no chosen cards and a filler of 312 the shoe is six whole decks, so the threshold is
    // measured against its full size.
    auto game = open({}, {{"dealt", dealt}}, 312);
    std::vector<Card> const before = game->shoe.cards;
    deal(*game);
    bool const reshuffled = dealt == 234;
    EXPECT_EQ(said(lang.get("blackjack.shuffled")), reshuffled) << dealt;
    EXPECT_EQ(game->shoe.next, reshuffled ? 4u : dealt + 4) << dealt;
    EXPECT_EQ(game->shoe.cards != before, reshuffled);
  }
}

// The player gets ace and king, the dealer 9 and 7. A stake of 25 wins 37 and one of 15 wins 22,
// the half chip being dropped both times. The hand is settled within the deal, without a turn.
TEST_F(Table, ANaturalPaysThreeToTwoRoundedDown) {
  for (auto const& [stake, won] : {std::pair{25LL, 37LL}, std::pair{15LL, 22LL}, std::pair{10LL, 15LL}}) {
    // The balance outlives a table in the storage; without this the second row would start from
    // the 1037 of the first.
    storage.games = nlohmann::json::object();
    store({{"bet", stake}});
    auto game = open({card(1), card(9), card(13), card(7)});
    deal(*game);
    EXPECT_EQ(game->balance, 1000 + won) << stake;
    EXPECT_TRUE(said(n("blackjack.win_blackjack", won)));
    EXPECT_EQ(game->dealerCards.size(), 2u) << "no hand was live: the dealer draws nothing";
    EXPECT_EQ(game->phase, Phase::Betting);
    EXPECT_EQ(game->streak, 1);
  }
}

// The dealer's ace brings up the question and the king beneath it makes the natural. Insurance
// costs half the stake, 5, and returns that 5 with 10 in winnings, which makes up for the lost
// stake of 10: 1000 - 10 - 5 + 15 = 1000.
TEST_F(Table, InsuranceAgainstTheDealersAceIsPaidTwoToOne) {
  auto game = open({card(10), card(1), card(9), card(13)});
  deal(*game);
  ASSERT_EQ(game->phase, Phase::Question);
  EXPECT_EQ(game->question, BlackjackGame::Question::Insurance);
  reply(true);
  EXPECT_EQ(game->balance, 1000) << "stake 10 and insurance 5 gone, 15 back";
  EXPECT_EQ(game->insurance, 0);
  EXPECT_TRUE(said(n("blackjack.insurance_taken", 5)));
  EXPECT_TRUE(said(lang.get("blackjack.dealer_peeks")));
  // The line names the winnings of 10, not the 15 that go back on the balance.
  EXPECT_TRUE(said(n("blackjack.insurance_paid", 10)));
  EXPECT_TRUE(said(n("blackjack.lose_blackjack", 10)));
  EXPECT_TRUE(ctx.screens.empty()) << "the question left the stack";
}

// The dealer holds ace and seven, so the peek finds no natural and the 5 are gone at once: 1000 -
// 10 - 5 = 985. The call for the player's turn has to be the last line, after the news about the
// insurance.
TEST_F(Table, LostInsuranceIsToldBeforeThePlayersTurn) {
  auto game = open({card(10), card(1), card(9), card(7)});
  deal(*game);
  reply(true);
  EXPECT_TRUE(said(n("blackjack.insurance_lost", 5)));
  EXPECT_EQ(game->insurance, 0);
  EXPECT_EQ(game->balance, 985);
  EXPECT_EQ(game->phase, Phase::Playing);
  EXPECT_TRUE(game->playerTurn);
  EXPECT_EQ(spoken().back(), lang.get("blackjack.your_turn"));
}

TEST_F(Table, EvenMoneyAndItsRefusal) {
  // Asked even with nothing left after the stake; taken, it pays 1 to 1.
  store({{"balance", 10}});
  // The player's natural faces an ace, which asks for even money instead of insurance. Taking it
  // costs nothing further, so a balance of 0 does not stop the question; the stake of 10 comes
  // back with 10 more.
  auto game = open({card(1), card(1, 1), card(13), card(7)});
  deal(*game);
  ASSERT_EQ(game->question, BlackjackGame::Question::EvenMoney);
  EXPECT_EQ(game->balance, 0);
  reply(true);
  EXPECT_TRUE(said(n("blackjack.even_money_paid", 10)));
  EXPECT_EQ(game->balance, 20);

  // Refused, and the dealer has no natural: the natural is paid 3 to 2
  // without the player getting a turn.
  storage.games = nlohmann::json::object();
  game = open({card(1), card(1, 1), card(13), card(7)});
  deal(*game);
  reply(false);
  EXPECT_TRUE(said(lang.get("blackjack.online_no_blackjack")));
  EXPECT_FALSE(said(lang.get("blackjack.your_turn")));
  // The stake of 10 is taken and 25 come back, the 3 to 2 payout: 1000 - 10 + 25 = 1015.
  EXPECT_EQ(game->balance, 1015);
}

// After the stake 4 are left, less than the 5 the insurance would cost, so the hand goes straight
// on to the player's turn although an ace is showing.
TEST_F(Table, NoInsuranceIsOfferedThatTheBalanceCannotCover) {
  store({{"balance", 14}});
  auto game = open({card(10), card(1), card(9), card(7)});
  deal(*game);
  EXPECT_EQ(game->question, BlackjackGame::Question::None);
  EXPECT_EQ(game->phase, Phase::Playing);
  EXPECT_EQ(game->balance, 4);
}

// With a king up and an ace beneath, the dealer looks at the hole card without asking about
// insurance first. The natural ends the hand inside the deal, so the one key press is enough to
// get back to betting.
TEST_F(Table, ADealerNaturalUnderATenIsSettledBeforeThePlayerActs) {
  auto game = open({card(10), card(13), card(9), card(1)});
  deal(*game);
  EXPECT_EQ(game->phase, Phase::Betting);
  EXPECT_TRUE(game->holeShown);
  EXPECT_TRUE(said(lang.get("blackjack.dealer_peeks")));
  EXPECT_FALSE(said(lang.get("blackjack.your_turn")));
  EXPECT_EQ(game->balance, 990);
}

// The player's 10, 6 and king make 26. The dealer's 2 and 10 are only 12 and would have to draw
// against a live hand, so two dealer cards at the end show that the draw was skipped.
TEST_F(Table, TheDealerDrawsNothingWhenEveryHandIsBust) {
  auto game = open({card(10), card(2), card(6), card(10), card(13)});
  deal(*game);
  press(*game, kHit);
  EXPECT_EQ(game->dealerCards.size(), 2u);
  EXPECT_TRUE(said(n("blackjack.lose_bust", 10)));
  EXPECT_EQ(game->phase, Phase::Betting);
  EXPECT_EQ(game->streak, -1);
}

// First the dealer holds ace and six, a soft 17, and stays on two cards against 20. Then 10 and 2
// must go on past 15 and stop at 19.
TEST_F(Table, TheDealerStandsOnSoftSeventeenAndDrawsToSeventeen) {
  auto game = open({card(10), card(1), card(10), card(6)});
  deal(*game);  // ace up: insurance asked
  reply(false);
  press(*game, kStand);
  EXPECT_EQ(game->dealerCards.size(), 2u);
  EXPECT_TRUE(said(n("blackjack.win", 10)));

  game = open({card(10), card(10), card(8), card(2), card(3), card(4)});
  deal(*game);
  press(*game, kStand);
  EXPECT_EQ(game->dealerCards.size(), 4u);  // 12, 15, 19 against 18
  EXPECT_TRUE(said(n("blackjack.lose", 10)));
}

// Each half of the split gets one card at once, the first hand the 3 and the second the 2. The
// split costs a second stake (980) and the double on the first hand a third (970), after which the
// turn passes to the second hand without another key.
TEST_F(Table, SplittingEightsPlaysBothHandsInTurn) {
  auto game = open({card(8), card(6), card(8, 1), card(10), card(3), card(2), card(10, 2)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  ASSERT_EQ(game->hands.size(), 2u);
  EXPECT_EQ(game->balance, 980);
  EXPECT_EQ(game->hands[0].cards, (std::vector<Card>{card(8), card(3)}));
  EXPECT_EQ(game->hands[1].cards, (std::vector<Card>{card(8, 1), card(2)}));
  EXPECT_EQ(game->current, 0u);
  press(*game, ORV_ACTION_BLACKJACK_DOUBLE);  // 11 doubled: ten of clubs
  EXPECT_EQ(game->hands[0].stake, 20);
  EXPECT_EQ(game->current, 1u);
  EXPECT_EQ(game->balance, 970);
  // The dealer's 16 now draws from the random part of the shoe, so the result is open and only the
  // end of the hand is checked.
  press(*game, kStand);
  EXPECT_EQ(game->phase, Phase::Betting);
}

// The aces receive a king and a 9, one card each, and both hands are finished without a decision.
// The dealer goes from 16 to 21 with the 5, so the first hand pushes; as a natural it would have
// been paid.
TEST_F(Table, SplitAcesTakeOneCardEachAndMakeNoNatural) {
  auto game = open({card(1), card(6), card(1, 2), card(10), card(13), card(9), card(5)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  ASSERT_EQ(game->hands.size(), 2u);
  EXPECT_TRUE(game->hands[0].done && game->hands[1].done);
  // The dealer draws to 21: ace and king from a split push like any 21.
  EXPECT_EQ(game->phase, Phase::Betting);
  EXPECT_EQ(game->dealerCards.size(), 3u);
  EXPECT_TRUE(said(phrase("blackjack.hand_label", {Arg("n", 1)}) + " " + lang.get("blackjack.push")));
  EXPECT_FALSE(said(n("blackjack.win_blackjack", 15)));
}

// Three splits draw two eights each, which uses up the six eights behind the deal and leaves four
// pairs. A fourth split is therefore refused for the number of hands, not for the cards.
TEST_F(Table, NoMoreThanFourHandsAndOnlyPairsSplit) {
  auto game = open({card(8), card(6), card(8), card(10), card(8), card(8), card(8), card(8), card(8), card(8)});
  deal(*game);
  for (int i = 0; i < 3; ++i) press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  ASSERT_EQ(game->hands.size(), 4u);
  clearSpoken();
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.split_four")});

  // 8 and 9 are no pair. The hit then makes three cards, 19, with the hand still in play, so the
  // refusals of double and surrender come from the number of cards and not from a finished hand.
  game = open({card(8), card(6), card(9), card(10), card(2)});
  deal(*game);
  clearSpoken();
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.split_pair")});
  press(*game, kHit);
  clearSpoken();
  press(*game, ORV_ACTION_BLACKJACK_DOUBLE);
  EXPECT_TRUE(said(lang.get("blackjack.double_two_cards")));
  clearSpoken();
  press(*game, ORV_ACTION_BLACKJACK_SURRENDER);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.surrender_first")});
}

// The hand in play is 8 and 3, two cards with no hit taken, so the card count alone would allow a
// surrender. The split is the reason that must be named.
TEST_F(Table, ASplitHandOfTwoCardsIsRefusedSurrenderForTheSplit) {
  auto game = open({card(8), card(6), card(8), card(10), card(3), card(2)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  ASSERT_EQ(game->hands.size(), 2u);
  ASSERT_EQ(game->hands[0].cards.size(), 2u);
  clearSpoken();
  press(*game, ORV_ACTION_BLACKJACK_SURRENDER);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.surrender_split")});
  EXPECT_FALSE(game->hands[0].surrendered);
}

// Ace, seven and the 2 make a soft 20, and the dealer's 15 takes the 10 and busts. The doubled
// stake of 20 is paid back twice: 1000 - 20 + 40 = 1020.
TEST_F(Table, DoublingASoftEighteenTakesOneCardAndEndsTheHand) {
  auto game = open({card(1), card(5), card(7), card(10), card(2), card(10)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_DOUBLE);
  EXPECT_EQ(game->hands[0].cards.size(), 3u);
  EXPECT_EQ(game->phase, Phase::Betting) << "soft 20, no further decision";
  EXPECT_EQ(game->balance, 1020);
}

// Half of the stake of 10 comes back, which gives 995. The streak of 2 neither grows nor breaks,
// and the dealer stays on two cards because no live hand is left to beat.
TEST_F(Table, ASurrenderedHandTakesHalfBackAndLeavesTheStreak) {
  auto game = open({card(10), card(10), card(6), card(7)});
  game->streak = 2;
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SURRENDER);
  ASSERT_EQ(game->question, BlackjackGame::Question::Surrender);
  clearSpoken();
  reply(true);
  EXPECT_EQ(game->balance, 995);
  EXPECT_TRUE(said(n("blackjack.surrendered", 5)));
  EXPECT_EQ(game->streak, 2);
  EXPECT_EQ(game->dealerCards.size(), 2u);
  EXPECT_TRUE(said(phrase("blackjack.balance", {Arg("balance", 995LL)})));

  // Refused, the turn comes back.
  game = open({card(10), card(10), card(6), card(7)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SURRENDER);
  reply(false);
  EXPECT_EQ(game->phase, Phase::Playing);
  EXPECT_EQ(spoken().back(), lang.get("blackjack.your_turn"));
}

// The sign tells wins from losses and the size counts them. A result the other way starts again at
// 1 or -1 instead of counting down from the old value, and a push sets the streak to 0.
TEST_F(Table, StreaksCountWinsAndLossesInARow) {
  struct Case {
    int before;
    std::vector<Card> cards;  // stand on the deal
    int after;
  };
  std::vector<Case> const cases = {
      {2, {card(10), card(10), card(10), card(10)}, 0},                 // push
      {-1, {card(10), card(10), card(10), card(8)}, 1},                 // 20 against 18
      {3, {card(10), card(10), card(8), card(10)}, -1},                 // 18 against 20
  };
  for (auto const& k : cases) {
    auto game = open(k.cards);
    game->streak = k.before;
    deal(*game);
    press(*game, kStand);
    EXPECT_EQ(game->streak, k.after) << k.before;
  }
}

TEST_F(Table, BotsBetAndPlayAfterThePlayerInSeatOrder) {
  nlohmann::json bots = {{{"name", "Bot 1"}, {"balance", 5}}, {{"name", "Bot 2"}, {"balance", 1000}}};
  // Player 10, Bot 1 9, Bot 2 10, dealer 6; then 7, 2, 10 and the hole 10.
  auto game = open({card(10), card(9), card(10), card(6), card(7), card(2), card(10), card(10), card(3, 1), card(9, 1)}, {{"bots", bots}});
  // With 5 chips Bot 1 cannot make the smallest bet, so its balance is set to 1000 before the
  // stake comes off.
  deal(*game);
  EXPECT_EQ(game->hands[0].cards, (std::vector<Card>{card(10), card(7)}));
  EXPECT_EQ(game->bots[0].hands[0].cards, (std::vector<Card>{card(9), card(2)}));
  EXPECT_EQ(game->bots[1].hands[0].cards, (std::vector<Card>{card(10), card(10)}));
  EXPECT_EQ(game->dealerCards, (std::vector<Card>{card(6), card(10)}));
  // The test does not fix what a bot bets, only its range, so the later amounts are worked out
  // from this stake.
  long long const stake = game->bots[0].hands[0].stake;
  EXPECT_GE(stake, 10);
  EXPECT_LE(stake, 50);
  EXPECT_EQ(game->bots[0].balance, 1000 - stake) << "a broke bot is refilled before its bet";

  press(*game, kStand);
  // Bot 1 doubles its 11 against a 6 and draws the 3; Bot 2 stands on 20;
  // the dealer draws the 9 to 25.
  EXPECT_TRUE(said(phrase("blackjack.online_doubles", {Arg("name", "Bot 1")})));
  EXPECT_TRUE(said(phrase("blackjack.online_stands",
                          {Arg("name", "Bot 2"), Arg("total", phrase("blackjack.total", {Arg("n", 20)}))})));
  EXPECT_TRUE(said(lang.get("blackjack.dealer_bust")));
  EXPECT_TRUE(said(phrase("blackjack.online_wins", {Arg("name", "Bot 1"), Arg("n", 2 * stake)})));
  // The double brings the bet to twice the stake and the win pays as much again, so the bot ends 2
  // * stake above its 1000.
  EXPECT_EQ(game->bots[0].balance, 1000 + 2 * stake);
  EXPECT_TRUE(game->bots[0].hands.empty());
}

// Key 19 sends away the bot in the last seat and 18 seats one there. The newcomer takes the number
// that was freed, so it is Bot 3 again, with a new balance of 1000 and the pan that belongs to the
// third seat.
TEST_F(Table, SeatingBotsKeepsTheirNumbersAndSeats) {
  auto game = open({}, {{"bots", {{{"name", "Bot 1"}}, {{"name", "Bot 2"}}, {{"name", "Bot 3"}}}}});
  press(*game, 19);
  EXPECT_EQ(game->bots.size(), 2u);
  EXPECT_TRUE(said(phrase("blackjack.bot_leaves", {Arg("name", "Bot 3")})));
  press(*game, 18);
  ASSERT_EQ(game->bots.size(), 3u);
  EXPECT_EQ(game->bots[2].name, "Bot 3");
  EXPECT_FLOAT_EQ(game->bots[2].pan, 0.65f);
  EXPECT_FLOAT_EQ(game->bots[1].pan, -0.35f);
  EXPECT_EQ(game->bots[2].balance, 1000);
  EXPECT_EQ(jsonInteger<int>(storage.game("blackjack"), "bots", 0), 3);
  // Three more bots fill the table to six, after which another one is refused with a message and
  // the number stays the same.
  for (int i = 0; i < 3; ++i) key(*game, 18);
  EXPECT_FLOAT_EQ(game->bots[5].pan, -0.95f);
  clearSpoken();
  press(*game, 18);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.bots_full")});
  EXPECT_EQ(game->bots.size(), 6u);
  for (int i = 0; i < 6; ++i) key(*game, 19);
  clearSpoken();
  press(*game, 19);
  EXPECT_EQ(spoken(), std::vector<std::string>{lang.get("blackjack.no_bot")});
}

// The player holds ace and 7, the dealer 9 with a 4 face down. The same keys are asked before the
// deal, during the turn and after the hand, because their answers change with the phase.
TEST_F(Table, InformationKeysAnswerInEveryPhase) {
  auto game = open({card(1), card(9), card(7), card(4)});
  // Returns the first line spoken after the key, or an empty string when the table says nothing,
  // so a silent key fails the comparison instead of reading an empty list.
  auto ask = [&](Action a) {
    clearSpoken();
    key(*game, a);
    drain();
    return spoken().empty() ? std::string() : spoken().front();
  };
  EXPECT_EQ(ask(33), n("blackjack.hand_number", 1));
  EXPECT_EQ(ask(41), lang.get("blackjack.no_hand"));
  EXPECT_EQ(ask(42), lang.get("blackjack.dealer_none"));
  EXPECT_EQ(ask(20), lang.get("blackjack.online_betting"));
  deal(*game);
  EXPECT_EQ(ask(33), n("blackjack.hand_number", 1));
  EXPECT_EQ(ask(20), lang.get("blackjack.t_your_turn"));
  EXPECT_EQ(ask(18), lang.get("blackjack.bot_between_hands"));
  EXPECT_EQ(ask(22), lang.get("blackjack.save_between_hands"));
  EXPECT_EQ(ask(47), name(card(7)));
  EXPECT_EQ(ask(49), n("blackjack.no_card", 4));
  EXPECT_EQ(ask(64), phrase("blackjack.total_soft", {Arg("n", 18)}));
  EXPECT_EQ(ask(55), name(card(9)));
  EXPECT_EQ(ask(56), lang.get("blackjack.hole_hidden"));
  EXPECT_EQ(ask(57), n("blackjack.dealer_no_card", 3));
  // While the hole card is hidden the total counts only the 9; answering 13 would give the card
  // away.
  EXPECT_EQ(ask(65), n("blackjack.total", 9));
  EXPECT_EQ(ask(43), phrase("blackjack.balance_stake", {Arg("balance", 990LL), Arg("bet", 10LL)}));
  EXPECT_EQ(ask(36), lang.get("blackjack.bet_later"));
  EXPECT_EQ(ask(41), phrase("blackjack.your_hand", {Arg("cards", name(card(1)) + ", " + name(card(7))),
                                                     Arg("total", phrase("blackjack.total_soft", {Arg("n", 18)}))}));
  press(*game, kStand);
  // Between hands the number is that of the coming hand, while the finished hand's cards can still
  // be asked for, now with the hole card open.
  EXPECT_EQ(ask(33), n("blackjack.hand_number", 2));
  EXPECT_EQ(ask(56), name(card(4)));
  EXPECT_EQ(ask(38), lang.get("blackjack.bet_first"));
  // The dealer's 13 draws from the random part of the shoe, so the balance is read from the table
  // and not written out.
  EXPECT_EQ(ask(43), phrase("blackjack.balance_bet", {Arg("balance", game->balance), Arg("bet", 10LL)}));
}

// S answers in every phase of a hand, whatever the table is saying: the
// bet, the player's turn, the bot's play, the dealer's, the settlement.
TEST_F(Table, TheBalanceKeyAnswersAtEveryMomentOfAHand) {
  auto game = open({card(10), card(10), card(10), card(10), card(8), card(9)}, {{"bots", {{{"name", "Bot 1"}, {"balance", 500}}}}});
  std::string const opening = phrase("blackjack.online_balance_of", {Arg("name", lang.get("blackjack.online_you")), Arg("n", 0LL)});
  // Cuts the phrase at its colon to get the name part alone. The answer can then be recognised in
  // any language and with any balance.
  std::string const you = opening.substr(0, opening.find(':'));
  std::set<Phase> phases;
  auto const answered = [&] {
    clearSpoken();
    key(*game, actions::Score);
    // Two tiny steps are enough for the answer to start. Draining here would play out the whole
    // narration, and the key would no longer be tested while the table is talking.
    speech.update(0.01);
    speech.update(0.01);
    auto const said = spoken();
    return std::any_of(said.begin(), said.end(), [&](std::string const& t) { return t.starts_with(you + ":"); });
  };
  EXPECT_TRUE(answered()) << "betting";
  key(*game, kStand);  // the deal
  // Runs until the hand is settled and all of it has been said; the cap of 400 steps ends the loop
  // if the table gets stuck.
  for (int step = 0; step < 400 && !(game->phase == Phase::Betting && speech.idle()); ++step) {
    phases.insert(game->phase);
    EXPECT_TRUE(answered()) << "phase " << static_cast<int>(game->phase) << ", step " << step;
    // The stand waits until step 20, so the key is tried during the player's turn as well as
    // before and after it.
    if (game->phase == Phase::Playing && step == 20) key(*game, kStand);
    speech.update(0.7);
    game->update(ctx, 0.7);
  }
  EXPECT_TRUE(phases.contains(Phase::Playing));
}

// The table's balances change as soon as a bet or result is decided, but the key answers with the
// amounts the narration has reached. Otherwise it would reveal a result before it is told.
TEST_F(Table, TheBalanceKeyTellsTheBalancesAsFarAsTheyWereHeard) {
  // Player 10 and 10, Bot 1 10 and 8 (it stands), the dealer 10 and 9.
  auto game = open({card(10), card(10), card(10), card(10), card(8), card(9)}, {{"bots", {{{"name", "Bot 1"}, {"balance", 500}}}}});
  auto balances = [&](long long mine, long long bot) {
    return phrase("blackjack.online_balance_of", {Arg("name", lang.get("blackjack.online_you")), Arg("n", mine)}) +
           ". " + phrase("blackjack.online_balance_of", {Arg("name", "Bot 1"), Arg("n", bot)}) + ".";
  };
  auto ask = [&] {
    clearSpoken();
    key(*game, 21);
    drain();
    return spoken().empty() ? std::string() : spoken().front();
  };
  EXPECT_EQ(ask(), balances(1000, 500));
  // The key is sent without draining, so the bets are already taken while the lines about them
  // still wait in the queue.
  key(*game, kStand);  // the deal: the bets are down before they are told
  ASSERT_EQ(game->balance, 990);
  ASSERT_EQ(game->bots[0].hands.size(), 1u);
  long long const stake = game->bots[0].hands[0].stake;
  // This first question still gets the old balances. Its own drain then lets the deal be heard,
  // which is why the same question on the next line gets the new ones.
  EXPECT_EQ(ask(), balances(1000, 500)) << "nothing of the deal was heard yet";
  EXPECT_EQ(ask(), balances(990, 500 - stake)) << "the bets once the deal was told";
  press(*game, kStand);  // 20 beats the dealer's 19; the bot's 18 loses
  ASSERT_EQ(game->balance, 1010);
  // The player's 990 gets the stake of 10 and the win of 10 back; the bot's stake is simply gone.
  EXPECT_EQ(ask(), balances(1010, 500 - stake));
}

TEST_F(Table, DealSoundsAlternateAcrossHandsAndDraws) {
  auto game = open({card(2), card(10), card(3), card(7), card(4), card(10), card(10), card(9), card(5)});
  std::vector<std::string> heard;
  // The sounds have to be read while they are still queued, so each key is followed by a collect
  // before the queue is drained.
  auto collect = [&] {
    for (auto const& item : speech.queued())
      if (item.kind == Speech::Item::Kind::Sound && item.path.stem().string().starts_with("deal_"))
        heard.push_back(item.path.stem().string());
    drain();
  };
  key(*game, kStand);  // 2 and 3 against the dealer's 10
  collect();
  key(*game, kHit);  // 4
  collect();
  key(*game, kHit);  // 10: 19
  collect();
  // Four dealt cards and two hits are at least six sounds. The alternation has to run on across
  // the separate key presses and not start again with each one.
  ASSERT_GE(heard.size(), 6u);
  for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i], i % 2 == 0 ? "deal_01" : "deal_02") << i;
}

// The split leaves 8 and 3 in the first hand and 8 and 9 in the second. During play the total is
// that of the second hand, 17; once the deal is over the key goes back to the first hand, 11.
TEST_F(Table, CardKeysFollowTheHandInPlayThenTheFirst) {
  auto game = open({card(8), card(6), card(8, 1), card(10), card(3), card(9)});
  deal(*game);
  press(*game, ORV_ACTION_BLACKJACK_SPLIT);
  press(*game, kStand);  // the first hand stands on 11
  auto ask = [&](Action a) {
    clearSpoken();
    press(*game, a);
    return spoken().front();
  };
  std::string const second = phrase("blackjack.hand_label", {Arg("n", 2)}) + " ";
  EXPECT_EQ(ask(64), second + n("blackjack.total", 17));
  press(*game, kStand);
  std::string const first = phrase("blackjack.hand_label", {Arg("n", 1)}) + " ";
  EXPECT_EQ(ask(64), first + n("blackjack.total", 11));
}

// The hit comes after 6 of the 10 seconds and gives the player a full 10 again. After 9 more the
// turn is still open, and the last second makes the table stand on 10 + 4 + 2 = 16.
TEST_F(Table, TheClockRunsOutAndTheHandStands) {
  store({{"options", {{"think_seconds", 10}}}});
  auto game = open({card(10), card(5), card(4), card(10), card(2)});
  deal(*game);
  EXPECT_TRUE(game->clockRunning);
  EXPECT_TRUE(ctx.deadline.running);
  game->update(ctx, 6.0);
  press(*game, kHit);  // 16: the clock starts again at 10 once the hit is heard
  EXPECT_TRUE(game->clockRunning);
  EXPECT_DOUBLE_EQ(game->clock, 10.0);
  game->update(ctx, 9.0);
  EXPECT_EQ(game->phase, Phase::Playing);
  game->update(ctx, 1.0);
  drain();
  EXPECT_TRUE(said(phrase("blackjack.online_you_timeout", {Arg("total", n("blackjack.total", 16))})));
  EXPECT_EQ(game->phase, Phase::Betting);
  EXPECT_FALSE(game->clockRunning);
  EXPECT_FALSE(ctx.deadline.running);

  storage.games = nlohmann::json::object();
  game = open({card(10), card(5), card(4), card(10)});
  deal(*game);
  // The storage was emptied, so the think time is gone and even a very long update leaves the turn
  // open.
  game->update(ctx, 1000.0);
  EXPECT_FALSE(ctx.deadline.running);
  EXPECT_EQ(game->phase, Phase::Playing) << "without a think time there is no clock";
}

// Of the 10 seconds 5.5 are used before the pause, which stops both the table's clock and the
// shown deadline. The resume repeats hand, dealer card and turn, and 4.5 seconds are still left
// once those lines have been said.
TEST_F(Table, APauseKeepsTheTimeLeftAndTheResumeTellsTheTableAgain) {
  store({{"options", {{"think_seconds", 10}}}});
  auto game = open({card(10), card(5), card(4), card(10)});
  deal(*game);
  game->update(ctx, 5.5);
  game->pause(ctx);
  EXPECT_FALSE(game->clockRunning);
  EXPECT_FALSE(ctx.deadline.running);
  clearSpoken();
  game->resume(ctx);
  drain();
  EXPECT_EQ(spoken(), (std::vector<std::string>{
                          phrase("blackjack.your_hand", {Arg("cards", name(card(10)) + ", " + name(card(4))),
                                                         Arg("total", n("blackjack.total", 14))}),
                          phrase("blackjack.dealer_shows", {Arg("card", name(card(5)))}),
                          lang.get("blackjack.your_turn")}));
  EXPECT_TRUE(game->clockRunning);
  EXPECT_DOUBLE_EQ(ctx.deadline.remaining, 4.5);
}

// The question is already set in the table while its menu waits for the narration to end. A pause
// in that gap must hold the menu back, or it would end up on the stack together with the pause
// menu.
TEST_F(Table, APauseBeforeTheQuestionIsShownAsksItOnResume) {
  auto game = open({card(10), card(1), card(9), card(7)});
  auto const info = test::hostGame(ctx, *game, "blackjack");
  key(*game, kStand);  // the question is queued behind the narration
  ASSERT_EQ(game->question, BlackjackGame::Question::Insurance);
  ASSERT_EQ(ctx.screens.size(), 1u);
  keyOnTop(actions::Back);
  drain();
  EXPECT_EQ(ctx.screens.size(), 2u) << "the pause menu, no question under it";
  // The first line of the pause menu resumes the game.
  dynamic_cast<MenuScreen&>(*ctx.screens.back()).choose(ctx, 0);
  drain();
  EXPECT_EQ(ctx.screens.size(), 2u) << "the question, asked once the narration is heard";
  reply(false);
  EXPECT_EQ(game->phase, Phase::Playing);
  // Empties the stack while the table it refers to still exists; the table is a local of this
  // test, the context is not.
  ctx.popTo(nullptr);
  ctx.update(0);
}

// The new slot is one above the highest stored id, 5 + 1 = 6. Counting the entries would give 4,
// and gaps in the ids are not filled.
TEST_F(Table, SavingMakesTheNextSlotAndCloses) {
  nlohmann::json& saved = storage.game("blackjack")["saved"];
  for (int id : {1, 2, 5}) saved.push_back({{"id", id}, {"when", 0}, {"table", nlohmann::json::object()}});
  store({{"bots", 0}});
  auto game = open({}, {{"bots", {{{"name", "Bot 1"}, {"balance", 70}}}}});
  clearSpoken();
  // Sent without draining: the save is already written and the phase is Closing, but the table
  // only counts as finished when its goodbye has been heard.
  key(*game, 22);
  EXPECT_EQ(game->saveSlot, 6);
  EXPECT_EQ(game->phase, Phase::Closing);
  EXPECT_EQ(jsonInteger<long long>(storage.game("blackjack"), "lastSlot", 0), 6);
  EXPECT_EQ(jsonInteger<int>(storage.game("blackjack"), "bots", -1), 0) << "the plain table keeps its bots";
  auto const& entry = storage.game("blackjack")["saved"].back();
  EXPECT_EQ(entry["id"], 6);
  EXPECT_EQ(entry["table"]["bots"][0]["balance"], 70);
  EXPECT_EQ(entry["table"]["shoe"].size(), game->shoe.cards.size());
  EXPECT_FALSE(game->finished());
  drain();
  EXPECT_TRUE(said(lang.get("blackjack.local_saved")));
  EXPECT_TRUE(game->finished());
  key(*game, kStand);
  EXPECT_EQ(game->handsPlayed, 0) << "a closing table deals no more";
}

// The save key pressed while the stand's narration is still being said:
// its answer comes at once; the dealer's play and the result, decided with
// the stand, are told after it and before the goodbye, once each.
TEST_F(Table, ATableSavedRightAfterStandingTellsTheResultBeforeTheGoodbye) {
  // The result is fixed by the stand, since the dealer's 16 takes the 10 and busts with 26. Saving
  // during the narration must neither drop nor repeat it.
  auto game = open({card(10), card(10), card(8), card(6), card(10)});  // 18 against 16; the dealer busts
  deal(*game);
  clearSpoken();
  key(*game, kStand);
  speech.update(0.05);  // the next frame: the stand's line is being said
  // The number of lines heard so far is also the index of the next one, which has to be the answer
  // to the save key.
  std::size_t const before = spoken().size();
  key(*game, actions::Save);
  drain();
  std::vector<std::string> const heard = spoken();
  ASSERT_GT(heard.size(), before);
  EXPECT_EQ(heard[before], lang.get("blackjack.local_saved")) << ::testing::PrintToString(heard);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), n("blackjack.win", 10)), 1) << ::testing::PrintToString(heard);
  // The next hand will not be dealt: its call for bets is not said.
  EXPECT_EQ(std::count(heard.begin(), heard.end(),
                       lang.format("blackjack.online_round", {Arg("n", 2), Arg("bet", 10)})),
            0)
      << ::testing::PrintToString(heard);
  EXPECT_EQ(game->balance, 1010);
}

// With 50 entries a table without a slot is refused and stays open for bets, its slot still 0. The
// reopened table has slot 17 and replaces that entry, so the list keeps its size.
TEST_F(Table, AFullListRefusesANewSaveButAReopenedTableRewritesItsOwn) {
  nlohmann::json& saved = storage.game("blackjack")["saved"];
  for (int id = 1; id <= 50; ++id) saved.push_back({{"id", id}, {"when", 0}});
  auto game = open({});
  clearSpoken();
  press(*game, 22);
  EXPECT_EQ(spoken(), std::vector<std::string>{n("blackjack.local_too_many", 50)});
  EXPECT_EQ(game->phase, Phase::Betting);
  EXPECT_EQ(game->saveSlot, 0);
  EXPECT_EQ(storage.game("blackjack")["saved"].size(), 50u);

  storage.game("blackjack")["open"] = {{"slot", 17}, {"table", {{"hands", 3}}}};
  BlackjackGame reopened;
  reopened.start(ctx, IGame::Mode::New);
  drain();
  press(reopened, 18);
  EXPECT_TRUE(said(lang.get("platform.local_saved_players")));
  key(reopened, 22);
  EXPECT_EQ(reopened.saveSlot, 17);
  EXPECT_EQ(storage.game("blackjack")["saved"].size(), 50u);
  // Ids start at 1 and the list at 0, so slot 17 is entry 16. Its time was 0 and must have been
  // set by the save.
  EXPECT_GT(storage.game("blackjack")["saved"][16]["when"], 0);
  EXPECT_EQ(storage.game("blackjack")["saved"][16]["table"]["hands"], 3);
}

// The table is left in the middle of the player's turn. The entry with id 3 is rewritten in place
// and counts 1 hand, because a hand is counted when it is dealt and not when it is settled.
TEST_F(Table, LeavingSavesTheSlotUntilTheTableIsOver) {
  storage.game("blackjack")["saved"] = {{{"id", 3}, {"when", 0}}};
  auto game = open({card(10), card(9), card(10), card(7)});
  game->saveSlot = 3;
  deal(*game);
  game->saveProgress(ctx);
  EXPECT_TRUE(game->farewell(ctx)) << "the dealer's goodbye was queued";
  auto const* entry = jsonMember(storage.game("blackjack"), "saved");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ((*entry)[0]["id"], 3);
  EXPECT_EQ((*entry)[0]["table"]["hands"], 1);
  EXPECT_EQ(jsonInteger<long long>(storage.game("blackjack"), "balance", 0), game->balance);
}

// quitQuestion() returns the key of a phrase, not its text. The last check makes sure the two keys
// also read differently to the player.
TEST_F(Table, TheLeaveQuestionOfASavedTableSaysItIsKept) {
  auto plain = open({});
  EXPECT_EQ(plain->quitQuestion(), "platform.quit_game_confirm");
  storage.game("blackjack")["saved"] = {{{"id", 3}, {"when", 0}}};
  storage.game("blackjack")["open"] = {{"slot", 3}, {"table", nlohmann::json::object()}};
  BlackjackGame saved;
  saved.start(ctx, IGame::Mode::New);
  drain();
  EXPECT_EQ(saved.quitQuestion(), "blackjack.ask_leave");
  EXPECT_NE(lang.get("blackjack.ask_leave"), lang.get("platform.quit_game_confirm"));
}

// Queued speech and an open menu can outlive the table that made them. First the table goes while
// its lines still wait in the queue, then while its question is on the stack; in both cases what
// remains must run without reaching into it.
TEST_F(Table, CallbacksOfAGoneTableNeverRun) {
  auto game = open({card(10), card(1), card(9), card(7)}, {{"bots", {{{"name", "Bot 1"}}}}});
  key(*game, kStand);  // a deal, a question and heard balances queued
  game.reset();
  drain();  // under the sanitizers, any touch of the table would show
  EXPECT_TRUE(ctx.screens.empty());

  game = open({card(10), card(1), card(9), card(7)});
  deal(*game);
  // The table itself is not on the stack here, so the one screen is its question.
  ASSERT_EQ(ctx.screens.size(), 1u);
  game.reset();
  keyOnTop(actions::Activate);  // the question of a gone table only closes
  EXPECT_TRUE(ctx.screens.empty());
}

// The balance after a hand is what gets recorded, not the one the player sat down with: 2000 is
// stored at the start, yet the best after the loss is 1990.
TEST_F(Table, TheLocalLeaderboardRecordsBestBalances) {
  // A losing deal above the week's best: recorded, no place said.
  store({{"balance", 2000}});
  auto game = open({card(10), card(10), card(8), card(10)});
  deal(*game);
  press(*game, kStand);
  EXPECT_EQ(storage.highScore("blackjack"), 1990);
  EXPECT_FALSE(said(phrase("blackjack.place", {Arg("score", 1990LL), Arg("best", 1990LL), Arg("week", 1LL),
                                               Arg("all", 1LL)})));
  // A winning deal above it: recorded and its place said.
  game = open({card(10), card(10), card(10), card(8)});
  deal(*game);
  press(*game, kStand);
  // The second table starts with the 1990 the first one left in the storage, and its win of 10
  // makes 2000, a new best that is also announced.
  EXPECT_EQ(storage.highScore("blackjack"), 2000);
  EXPECT_TRUE(said(phrase("blackjack.place", {Arg("score", 2000LL), Arg("best", 2000LL), Arg("week", 1LL),
                                              Arg("all", 1LL)})));
  auto const lines = logLines("blackjack: hand ");
  ASSERT_FALSE(lines.empty());
  // The second table was opened without a stored number of hands, so its log line counts from 1
  // again.
  EXPECT_EQ(lines.back(), "blackjack: hand 1, balance 2000");
}

}  // namespace
}  // namespace orv
