// The settlement of a hand at the online table: the lines of every hand, the
// dealer's verdict and the streak, the chip sounds and the balance.

#include <gmock/gmock.h>

#include "online_fixture.h"

namespace orv::test {
namespace {

using nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Plays the end of an online hand by handing an open table the server's messages as json, then
// checks the spoken lines, the chip sounds, the streak and the balance. A test deals with dealt(),
// may set the streak by hand, and calls settle(), which returns what was said and leaves the
// sounds in a shared list for the test to read afterwards.
class OnlineResult : public BlackjackOnlineTest {
 protected:
  OnlineResult() { open(); }

  // A hand dealt to Ann (two hands after a split when `split`) and Bob.
  void dealt(bool split) {
    feed({{"t", "bj_round"}, {"hand", 4}, {"players", {"Ann", "Bob"}}});
    feed({{"t", "bj_deal"},
          {"players",
           {{{"player", "Ann"}, {"cards", {{8, 0}, {8, 1}}}, {"bet", 10}},
            {{"player", "Bob"}, {"cards", {{9, 0}, {9, 1}}}, {"bet", 20}}}},
          {"dealer", {10, 2}}});
    if (split) feed({{"t", "bj_split"}, {"player", "Ann"}, {"hands", {{{8, 0}, {10, 1}}, {{8, 1}, {9, 3}}}}});
    clearSpoken();
  }
  // The result's texts and the sounds queued with them.
  // Lists, not json: a braced json of one element is that element to clang
  // and an array of it to GCC.
  std::vector<std::string> settle(std::vector<json> items, json dealer = {{10, 2}, {8, 0}},
                                  std::vector<json> balances = {}) {
    receive({{"t", "bj_result"}, {"dealer", dealer}, {"items", items}, {"balances", balances}});
    frame();
    // The sounds are read while they still wait in the speech queue, so this stands between
    // frame() and drain(). Clearing first keeps the sounds of an earlier settle() out of the list.
    sounds.clear();
    for (auto const& item : speech.queued())
      if (item.kind == Speech::Item::Kind::Sound && item.bus == Bus::Effects)
        sounds.push_back(item.path.stem().string());
    drain();
    return spoken();
  }
  // The hand index counts from 0, while label() takes the spoken number from 1. The net is signed:
  // a loss of -10 is spoken as 10.
  static json item(char const* player, char const* outcome, long long net, int hand = 0, bool bust = false) {
    return {{"player", player}, {"outcome", outcome}, {"net", net}, {"hand", hand}, {"bust", bust}};
  }
  std::string label(int n) const { return phrase("blackjack.hand_label", {Arg("n", n)}) + " "; }

  std::vector<std::string> sounds;
};

TEST_F(OnlineResult, ASplitWonAndLostEvensTheStreakAndPlaysTheChips) {
  dealt(true);
  table->streak = 2;
  auto const said = settle({item("Ann", "win", 10, 0), item("Ann", "lose", -10, 1)});
  EXPECT_THAT(said, Contains(label(1) + phrase("blackjack.win", {Arg("n", 10)})));
  EXPECT_THAT(said, Contains(label(2) + phrase("blackjack.lose", {Arg("n", 10)})));
  // The deal nets 10 - 10 = 0, so the streak of 2 falls to 0, whichever hand was settled last.
  EXPECT_EQ(table->streak, 0);
  EXPECT_THAT(sounds, Contains("chips_many"));
  EXPECT_THAT(sounds, Not(Contains("rake")));
  EXPECT_EQ(table->phase, "done");
}

TEST_F(OnlineResult, ASurrenderAloneLeavesTheStreakAndRakes) {
  dealt(false);
  table->streak = -2;
  auto const said = settle({item("Ann", "surrender", -5)}, {{10, 2}, {8, 0}}, {{{"player", "Ann"}, {"balance", 995}}});
  // Half the bet of 10 is lost, yet the losing streak stays at -2 and does not grow to -3.
  EXPECT_EQ(table->streak, -2);
  EXPECT_THAT(sounds, ElementsAre("rake"));
  EXPECT_EQ(table->myBalance, 995);
  EXPECT_EQ(said.back(), phrase("blackjack.balance", {Arg("balance", 995)}));
}

TEST_F(OnlineResult, TheWordsOfALostHand) {
  // An ace and a king are a blackjack in two cards, but the player's own bust takes precedence
  // over it. Ace, five and five also make 21, in three cards, so the plain words of a loss are
  // expected.
  struct {
    json dealer;
    bool bust;
    char const* key;
  } const cases[] = {
      {{{1, 2}, {13, 0}}, true, "blackjack.lose_bust"},
      {{{1, 2}, {13, 0}}, false, "blackjack.lose_blackjack"},
      {{{1, 2}, {5, 0}, {5, 1}}, false, "blackjack.lose"},
  };
  for (auto const& c : cases) {
    dealt(false);
    auto const said = settle({item("Ann", "lose", -10, 0, c.bust)}, c.dealer);
    EXPECT_THAT(said, Contains(phrase(c.key, {Arg("n", 10)}))) << c.key;
  }
}

TEST_F(OnlineResult, InsuranceAndEvenMoneyCarryNoHandLabel) {
  dealt(true);
  auto const said = settle({item("Ann", "insurance", 10), item("Ann", "even_money", 10)});
  EXPECT_THAT(said, Contains(phrase("blackjack.insurance_paid", {Arg("n", 10)})));
  EXPECT_THAT(said, Contains(phrase("blackjack.even_money_paid", {Arg("n", 10)})));
}

TEST_F(OnlineResult, OtherPlayersInTheThirdPersonAndALeaverWithAGoodbye) {
  dealt(false);
  feed({{"t", "bj_split"}, {"player", "Bob"}, {"hands", {{{9, 0}, {2, 1}}, {{9, 1}, {3, 3}}}}});
  clearSpoken();
  auto const said = settle({item("Bob", "lose", -20, 1), item("Bob", "blackjack", 30, 0)});
  EXPECT_THAT(said, Contains("Bob, " + label(2) + phrase("blackjack.online_loses_short", {Arg("n", 20)})));
  EXPECT_THAT(said, Contains("Bob, " + label(1) + phrase("blackjack.online_wins_short", {Arg("n", 30)})));

  dealt(false);
  // The message is delivered without settle(), which would drain the queue before the voice takes
  // could be looked at. The net of 0 must not be announced as a push.
  receive({{"t", "bj_result"}, {"dealer", {{10, 2}, {8, 0}}}, {"items", {item("Bob", "left", 0)}}});
  frame();
  auto const takes = queuedTakes();
  EXPECT_TRUE(std::any_of(takes.begin(), takes.end(), [](auto const& t) { return t.starts_with("line_goodbye"); }));
  drain();
  EXPECT_THAT(spoken(), Not(Contains(phrase("blackjack.online_pushes", {Arg("name", "Bob")}))));
}

TEST_F(OnlineResult, ThreeWinningDealsMakeAStreakOfThreeAndALossStartsOver) {
  for (int i = 0; i < 3; ++i) {
    dealt(false);
    settle({item("Ann", "win", 10)});
  }
  EXPECT_EQ(table->streak, 3);
  dealt(false);
  settle({item("Ann", "lose", -10)});
  // The loss does not count down from 3 to 2: the streak changes sign and starts at -1.
  EXPECT_EQ(table->streak, -1);
}

TEST_F(OnlineResult, ASpectatorHearsTheDealerAndThePlayersButNoBalance) {
  seatAt({"Bob"}, {"Ann"});
  dealt(false);
  auto const said = settle({item("Bob", "win", 20)}, {{10, 2}, {6, 0}, {9, 1}});
  // The dealer's 10, 6 and 9 make 25. ElementsAre fixes the whole list and its order, so one more
  // line would fail the test.
  EXPECT_THAT(said, ElementsAre(phrase("blackjack.dealer_bust"),
                                phrase("blackjack.online_wins", {Arg("name", "Bob"), Arg("n", 20)})));
}

}  // namespace
}  // namespace orv::test
