/*
 * Hands single game events to a local poker table and compares what it queues for speech with the
 * expected phrases and sound names. The player sits in seat A, so events about A are checked
 * against the "you" phrases and the others against phrases with a name. Most tests go through
 * `hear`, which returns the items of one event and leaves the queue empty for the next. The table
 * itself lives through the whole test, so its counters, board and blinds carry over from one event
 * to the next, and the order of the calls matters. What changes only once speech has been heard is
 * tested with `say` and `drain` instead.
 */
#include <algorithm>
#include <cctype>

#include "base/text.h"

#include "table_fixture.h"

namespace orv::poker::test {
namespace {

class PokerNarrationTest : public PokerTableTest {
 protected:
  // The blinds are set here because the chip and rake sounds are measured against the big blind;
  // tests that change `t.game.big` do so for the rest of their run.
  PokerNarrationTest() {
    t.game = table({5000, 5000, 5000, 5000});
    t.game.big = 20;
    t.game.small = 10;
  }

  // The queued items of one event, then the queue emptied.
  std::vector<std::string> hear(nlohmann::json const& event) {
    // `stopAll` drops the items without playing them, so nothing that waits for speech to be heard
    // can be tested through this helper.
    t.say(ctx, event);
    auto const items = queued();
    speech.stopAll();
    return items;
  }

  // Matches a whole item, not a part of it. Sounds that come in several variants are looked up by
  // their prefix in the tests instead.
  bool has(std::vector<std::string> const& items, std::string const& item) const {
    return std::find(items.begin(), items.end(), item) != items.end();
  }

  // False makes it a local table; the online fixture passes true.
  PokerTable t{false};
};

TEST_F(PokerNarrationTest, HandBlindAndHoleCards) {
  EXPECT_TRUE(has(hear({{"t", "hand"}, {"hand", 3}, {"button", "A"}}), phrase("poker.hand_you", {Arg("n", 3)})));
  EXPECT_TRUE(
      has(hear({{"t", "hand"}, {"hand", 3}, {"button", "C"}}), phrase("poker.hand", {Arg("n", 3), Arg("name", "C")})));
  // The blind is 15 where 20 was due, and the player is all in with it. Both phrases must form one
  // item joined by a space, while the dealer's call stays an item of its own.
  auto const blind = hear({{"t", "blind"}, {"player", "B"}, {"kind", "big"}, {"amount", 15}, {"allin", true}});
  EXPECT_TRUE(has(blind, phrase("poker.blind_big", {Arg("name", "B"), Arg("n", 15)}) + " " +
                             phrase("poker.now_allin", {Arg("name", "B")})));
  EXPECT_TRUE(has(blind, "poker_big_blind"));
  auto const mine = hear({{"t", "blind"}, {"player", "A"}, {"kind", "small"}, {"amount", 10}, {"allin", false}});
  EXPECT_TRUE(has(mine, phrase("poker.you_blind_small", {Arg("n", 10)})));

  // A card is a rank and a suit: {12, 0} reads as Qs and {11, 2} as Jd. Each card gets a deal
  // sound and a pause before the text names both. The size is asserted first because the lines
  // below index the list.
  auto const hole = hear({{"t", "hole"}, {"player", "A"}, {"cards", {{12, 0}, {11, 2}}}, {"private", true}});
  ASSERT_GE(hole.size(), 5u);
  EXPECT_TRUE(hole[0].starts_with("deal_"));
  EXPECT_EQ(hole[1], "pause");
  EXPECT_TRUE(hole[2].starts_with("deal_"));
  EXPECT_EQ(hole[3], "pause");
  EXPECT_EQ(hole[4], phrase("poker.your_cards", {Arg("cards", t.cards(ctx, cards("Qs Jd")))}));
  // Another player's hole cards must stay silent even when the event carries them.
  EXPECT_TRUE(hear({{"t", "hole"}, {"player", "B"}, {"cards", {{1, 0}, {1, 1}}}}).empty());
}

// The dealer's call depends on how many raises the street has had, so `raisesSaid` is followed
// through one sequence of actions.
TEST_F(PokerNarrationTest, RaisesAreCountedFromTheFirstRaiseOrOpeningBet) {
  struct Step {
    char const* act;
    bool allin;
    char const* dealer;
    int raisesAfter;
  };
  // The steps build on each other: the first raise counts 1, an all-in call leaves it at 1, the
  // second raise makes 2 and is called a re-raise, and the all-in raise makes 3 though the dealer
  // calls the all-in instead.
  std::vector<Step> const preflop = {{"raise", false, "poker_raise", 1},
                                     {"call", true, "poker_all_in", 1},
                                     {"raise", false, "poker_re_raise", 2},
                                     {"raise", true, "poker_all_in", 3}};
  for (auto const& s : preflop) {
    auto const items = hear({{"t", "action"}, {"player", "B"}, {"act", s.act}, {"amount", 100}, {"allin", s.allin}});
    EXPECT_TRUE(has(items, s.dealer)) << s.act;
    EXPECT_EQ(t.raisesSaid, s.raisesAfter) << s.act;
  }
  // A new street starts the count again at 0. The bet that follows opens the betting and counts as
  // the first raise, so the very next raise is already a re-raise.
  hear({{"t", "street"}, {"street", "flop"}, {"cards", {{2, 0}, {3, 0}, {4, 0}}}, {"board", {{2, 0}, {3, 0}, {4, 0}}}});
  EXPECT_EQ(t.raisesSaid, 0);
  hear({{"t", "action"}, {"player", "B"}, {"act", "bet"}, {"amount", 100}, {"allin", false}});
  auto const raise = hear({{"t", "action"}, {"player", "A"}, {"act", "raise"}, {"amount", 300}, {"allin", false}});
  EXPECT_TRUE(has(raise, "poker_re_raise"));
  EXPECT_TRUE(has(raise, phrase("poker.you_raise", {Arg("n", 300)})));
  EXPECT_TRUE(
      has(hear({{"t", "action"}, {"player", "C"}, {"act", "fold"}}), phrase("poker.act_fold", {Arg("name", "C")})));
}

TEST_F(PokerNarrationTest, StreetTurnsCardsAndRingsThePotOnlyWhenItGrew) {
  // Chips put in by a seat make the pot larger than at the last street, which is what the pot
  // sound needs.
  t.game.seats[1].put = 40;
  auto const flop = hear(
      {{"t", "street"}, {"street", "flop"}, {"cards", {{2, 0}, {3, 1}, {4, 2}}}, {"board", {{2, 0}, {3, 1}, {4, 2}}}});
  auto const text = phrase("poker.street_flop", {Arg("cards", t.cards(ctx, cards("2s 3h 4d")))});
  auto const at = std::find(flop.begin(), flop.end(), text);
  ASSERT_NE(at, flop.end());
  int flips = 0;
  // Counts each "flip" directly followed by a "pause" ahead of the text. The bound `it + 1 < at`
  // keeps the second read before the text too.
  for (auto it = flop.begin(); it + 1 < at; ++it) flips += *it == "flip" && *(it + 1) == "pause" ? 1 : 0;
  EXPECT_EQ(flips, 3);
  EXPECT_TRUE(std::any_of(flop.begin(), flop.end(), [](auto const& s) { return s.starts_with("pot_"); }));
  // Nobody has put in chips since the flop, so the same 40 must not ring again.
  auto const turn = hear({{"t", "street"}, {"street", "turn"}, {"cards", {{5, 0}}}, {"board", {{5, 0}}}});
  EXPECT_FALSE(std::any_of(turn.begin(), turn.end(), [](auto const& s) { return s.starts_with("pot_"); }));
}

TEST_F(PokerNarrationTest, PotsNameTheirWinners) {
  // Always pot 0 with 90 chips, so the cases differ only in the winners and in whether the chips
  // are returned.
  auto pot = [](nlohmann::json winners, bool returned = false) {
    return nlohmann::json{{"t", "pot"}, {"index", 0}, {"amount", 90}, {"winners", winners}, {"returned", returned}};
  };
  // One pot in the hand: "the pot".
  auto const main = phrase("poker.pot_only");
  // Winners are named in the event's order. With A first the sentence starts with "you", so it
  // needs its capital; with B first, below, "you" stands inside the sentence and stays as it is.
  EXPECT_TRUE(has(hear(pot({"A", "B"})),
                  sentenceStart(phrase("poker.pot_split", {Arg("names", phrase("poker.you") + " " + phrase("poker.and") + " B"),
                                                           Arg("pot", main), Arg("n", 90)}))));
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(sentenceStart(phrase("poker.you"))[0])));
  EXPECT_TRUE(has(hear(pot({"B", "A"})),
                  phrase("poker.pot_split", {Arg("names", "B " + phrase("poker.and") + " " + phrase("poker.you")),
                                             Arg("pot", main), Arg("n", 90)})));
  // Three names: a comma between the first two and the "and" phrase before the last.
  EXPECT_TRUE(has(
      hear(pot({"B", "C", "D"})),
      phrase("poker.pot_split", {Arg("names", "B, C " + phrase("poker.and") + " D"), Arg("pot", main), Arg("n", 90)})));
  // The whole list is compared, so returned chips get this one sentence and no sound or dealer's
  // call.
  auto const returned = hear(pot({"A"}, true));
  EXPECT_EQ(returned, (std::vector<std::string>{phrase("poker.you_returned", {Arg("n", 90)})}));
  // A winner with no seat is named as the event names him; no cards are read.
  EXPECT_TRUE(
      has(hear(pot({"Stranger"})), phrase("poker.pot_win", {Arg("name", "Stranger"), Arg("pot", main), Arg("n", 90)})));
  EXPECT_TRUE(hear(pot(nlohmann::json::array())).empty());
  // The same 90 chips are 4.5 big blinds at 20 and 18 at 5, which moves the sound from small to
  // large.
  auto const big = hear(pot({"C"}));
  EXPECT_TRUE(has(big, "rake_small"));
  t.game.big = 5;
  EXPECT_TRUE(has(hear(pot({"C"})), "rake_large"));
}

TEST_F(PokerNarrationTest, MainPotLineOnlyWhenSidePotsFollowInTheQueue) {
  // The side pot is still waiting in the game's events when pot 0 is spoken. The table looks ahead
  // to it to choose between "main pot" and "the pot".
  t.game.events.push_back({{"t", "pot"}, {"index", 1}, {"amount", 10}, {"winners", {"B"}}, {"returned", false}});
  auto const items = hear({{"t", "pot"}, {"index", 0}, {"amount", 90}, {"winners", {"C"}}, {"returned", false}});
  EXPECT_TRUE(has(items, "poker_main_pot"));
  EXPECT_TRUE(has(items, phrase("poker.pot_win", {Arg("name", "C"), Arg("pot", phrase("poker.pot_main")), Arg("n", 90)})));
  t.game.events.clear();
  // Chips given back after the pot make no side pot.
  t.game.events.push_back({{"t", "pot"}, {"index", 1}, {"amount", 10}, {"winners", {"B"}}, {"returned", true}});
  // This event has no `returned` field and must be read as a pot that was won.
  auto const single = hear({{"t", "pot"}, {"index", 0}, {"amount", 90}, {"winners", {"C"}}});
  EXPECT_FALSE(has(single, "poker_main_pot"));
  EXPECT_TRUE(has(single, phrase("poker.pot_win", {Arg("name", "C"), Arg("pot", phrase("poker.pot_only")), Arg("n", 90)})));
}

TEST_F(PokerNarrationTest, ChipSoundsFollowTheBigBlind) {
  struct Case {
    std::int64_t big, amount;
    bool allin;
    char const* sound;
  };
  // At a big blind of 20, one blind is a single chip, 80 is exactly four blinds and still few, and
  // 81 is many. A big blind of 0 gives the results a blind of 1 would. All in wins over the
  // amount: 5 chips alone would be a single chip.
  Case const cases[] = {{20, 20, false, "chip_"}, {20, 80, false, "chips_few"}, {20, 81, false, "chips_many"},
                        {0, 1, false, "chip_"},   {0, 2, false, "chips_few"},   {20, 5, true, "all_in"}};
  for (auto const& c : cases) {
    t.game.big = c.big;
    t.chips(ctx, c.amount, c.allin, 1);
    auto const items = queued();
    speech.stopAll();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].starts_with(c.sound)) << c.big << " " << c.amount;
  }
}

TEST_F(PokerNarrationTest, ShowWithoutFiveCardsHasNoDescriptionAndStreaksAreCalledOnce) {
  // Two hole cards and an empty board make no five-card hand, so the description is empty and the
  // dealer does not call the pair of aces.
  auto const shown = hear({{"t", "show"}, {"player", "B"}, {"cards", {{1, 0}, {1, 1}}}});
  EXPECT_TRUE(has(
      shown, phrase("poker.show", {Arg("name", "B"), Arg("cards", t.cards(ctx, cards("As Ah"))), Arg("hand", "")})));
  EXPECT_FALSE(std::any_of(shown.begin(), shown.end(), [](auto const& s) { return s.starts_with("poker_pair"); }));
  // Three board cards bring the total to five, and the ace among them turns the pair into three of
  // a kind.
  t.game.board = cards("Ad 7c 2h");
  EXPECT_TRUE(has(hear({{"t", "show"}, {"player", "B"}, {"cards", {{1, 0}, {1, 1}}}}), "poker_three_of_a_kind"));

  // Five hands won in a row may bring the call only once; at which hand it comes is left open.
  int solid = 0;
  for (int hand = 0; hand < 5; ++hand) {
    t.wonPot = true;
    auto const items = hear({{"t", "hand_end"}, {"hand", hand}});
    solid += has(items, "poker_you're_solid") ? 1 : 0;
  }
  EXPECT_EQ(solid, 1);
  // A hand that ends without a pot won breaks the streak.
  t.wonPot = false;
  hear({{"t", "hand_end"}, {"hand", 9}});
  EXPECT_EQ(t.winStreak, 0);
  EXPECT_TRUE(hear({{"t", "unknown"}, {"player", "A"}}).empty());
}

TEST_F(PokerNarrationTest, StartBlindsRevealAndUncontestedWins) {
  struct Case {
    nlohmann::json event;
    std::string text;
  };
  std::string const you = phrase("poker.you");
  // Zero `blind_minutes` means blinds that never rise and selects the fixed phrase; 7 selects the
  // timed one.
  Case const cases[] = {
      {{{"t", "poker_start"},
        {"players", {"A", "B", "C"}},
        {"stack", 800},
        {"small", 5},
        {"big", 10},
        {"blind_minutes", 0}},
       phrase("poker.blinds_fixed", {Arg("small", 5), Arg("big", 10)})},
      {{{"t", "poker_start"},
        {"players", {"A", "B", "C"}},
        {"stack", 800},
        {"small", 5},
        {"big", 10},
        {"blind_minutes", 7}},
       phrase("poker.blinds_timed", {Arg("small", 5), Arg("big", 10), Arg("n", 7)})},
      {{{"t", "blinds_up"}, {"small", 20}, {"big", 40}, {"level", 1}},
       phrase("poker.blinds_up", {Arg("small", 20), Arg("big", 40)})},
      {{{"t", "reveal"}, {"hands", {{{"player", "A"}, {"cards", {{1, 0}, {13, 0}}}}}}},
       sentenceStart(phrase("poker.reveal_hand", {Arg("name", you), Arg("cards", t.cards(ctx, cards("As Ks")))}))},
      {{{"t", "win"}, {"player", "A"}, {"amount", 70}}, phrase("poker.you_win", {Arg("n", 70)})},
      {{{"t", "win"}, {"player", "C"}, {"amount", 70}}, phrase("poker.win", {Arg("name", "C"), Arg("n", 70)})},
      {{{"t", "muck"}, {"player", "D"}}, phrase("poker.muck", {Arg("name", "D")})},
  };
  for (auto const& c : cases) EXPECT_TRUE(has(hear(c.event), c.text)) << c.event.dump();
  // The start event is also announced with the number of players, counted from the list of names,
  // and the stack.
  EXPECT_TRUE(has(hear(cases[0].event), phrase("poker.start", {Arg("n", 3), Arg("stack", 800)})));
}

TEST_F(PokerNarrationTest, TurnNameFollowsWhatWasHeardAndTheOwnTurnIsAnnouncedAgain) {
  t.prompted = true;
  t.turnName = "B";
  // Something must be queued ahead of the turn: `prompted` is cleared as soon as the event is
  // taken, but `turnName` moves from B to A only when the speech before it has been heard.
  ctx.topVoice().say("earlier narration");
  t.say(ctx, {{"t", "turn"}, {"player", "A"}});
  EXPECT_FALSE(t.prompted);
  EXPECT_EQ(t.turnName, "B");
  drain();
  EXPECT_EQ(t.turnName, "A");
  // Other players' turns are not spoken at a local table.
  clearSpoken();
  t.say(ctx, {{"t", "turn"}, {"player", "C"}});
  drain();
  EXPECT_TRUE(spoken().empty());
  EXPECT_EQ(t.turnName, "C");
}

TEST_F(PokerNarrationTest, TheEndOfThePlayerOrOfTheTournamentEndsTheTable) {
  hear({{"t", "out"}, {"player", "C"}, {"place", 4}});
  EXPECT_FALSE(t.stopping);
  EXPECT_TRUE(has(hear({{"t", "out"}, {"player", "A"}, {"place", 3}}), phrase("poker.you_out", {Arg("place", 3)})));
  EXPECT_TRUE(t.stopping);
  // Reset by hand, so that the winner event is seen to stop the table by itself, even when another
  // player won.
  t.stopping = false;
  hear({{"t", "winner"}, {"player", "B"}});
  EXPECT_TRUE(t.stopping);
}

}  // namespace
}  // namespace orv::poker::test
