// The table's small helpers: seats by name, the word for a seat, stereo
// places, sound variants, and the names of cards, groups and hands.

#include <set>

#include "table_fixture.h"

namespace orv::president::test {
namespace {

// Both jokers have rank 0 and differ only in suit.
Card const kJokerCard{0, 0}, kJoker2{0, 1};

using Texts = TableTest;

TEST_F(Texts, SeatsAndTheirWords) {
  EXPECT_EQ(table.seatOf(""), -1);
  EXPECT_EQ(table.seatOf("A"), -1);
  // Seats are named A, B, C, D by their index; one card each keeps them all in the game.
  seat(Stack{{{{3, 0}}, {{4, 0}}, {{5, 0}}, {{6, 0}}}});
  EXPECT_EQ(table.seatOf("C"), 2);
  EXPECT_EQ(table.seatOf("c"), -1);
  EXPECT_EQ(table.seatOf(""), -1);
  EXPECT_EQ(table.who(ctx, 0), phrase("president.you"));
  EXPECT_EQ(table.who(ctx, 2), "C");
  EXPECT_EQ(table.who(ctx, -1), "");
  // With no seat of the player's own, you and the asked seat are both -1 and match, so the answer
  // is the word for the player, while -2 still gives nothing.
  table.you = -1;
  EXPECT_EQ(table.who(ctx, -1), phrase("president.you"));
  EXPECT_EQ(table.who(ctx, -2), "");
}

TEST_F(Texts, StereoPlaces) {
  struct Case {
    int seats, you, seat;
    float pan;
  };
  // The other seats are spread evenly from -0.9 to 0.9, starting with the one after the player.
  // With 5 seats and the player at 3, seat 4 is at -0.9, seat 0 one step of 1.8 / 3 further at
  // -0.3. A lone opponent, the player and an invalid seat are in the middle. With you at -1, seat
  // 3 of 4 counts as the player's place by wrapping round.
  for (Case const& c : std::vector<Case>{{2, 0, 1, 0.0f},    {5, 3, 4, -0.9f},   {5, 3, 0, -0.3f}, {5, 3, 1, 0.3f},
                                         {5, 3, 2, 0.9f},    {5, 3, 3, 0.0f},    {4, 0, 1, -0.9f}, {4, 0, 2, 0.0f},
                                         {4, 0, 3, 0.9f},    {7, 0, 2, -0.54f},  {7, 0, 6, 0.9f},  {7, 0, -1, 0.0f},
                                         {4, -1, 3, 0.0f},   {4, -1, 0, -0.9f}}) {
    Stack s;
    s.hands.assign(static_cast<std::size_t>(c.seats), {{3, 0}});
    seat(s);
    table.you = c.you;
    EXPECT_NEAR(table.pan(c.seat), c.pan, 1e-5) << c.seats << " seats, you " << c.you << ", seat " << c.seat;
  }
}

TEST_F(Texts, SoundVariantsStayInTheirRange) {
  std::set<std::string> seenNames;
  // If the picks are uniform, 400 draws miss one of 19 names far less than once in a million runs.
  for (int i = 0; i < 400; ++i) seenNames.insert(table.any("deal", 19).stem().string());
  EXPECT_EQ(seenNames.size(), 19u);
  for (int k = 1; k <= 19; ++k) EXPECT_TRUE(seenNames.contains("deal_" + std::to_string(k))) << k;
  EXPECT_EQ(table.any("shuffle", 3).parent_path().filename(), "Poker");
}

TEST_F(Texts, CardsGroupsAndHands) {
  EXPECT_EQ(table.cardName(ctx, kJokerCard), phrase("president.joker"));
  EXPECT_EQ(table.cardName(ctx, {12, 2}),
            phrase("blackjack.card", {Arg("rank", lang.get("blackjack.rank_12")), Arg("suit", lang.get("blackjack.suit_2"))}));
  std::string const fourSevens = lang.get("president.count_4") + " " + lang.get("president.plural_7");
  // The count is held between one and four: 6 is told as four, 0 as the single card.
  EXPECT_EQ(table.groupText(ctx, 7, 6), fourSevens);
  EXPECT_EQ(table.groupText(ctx, 7, 4), fourSevens);
  EXPECT_EQ(table.groupText(ctx, 7, 0), lang.get("president.one_7"));
  EXPECT_EQ(table.groupText(ctx, 12, 3), lang.get("president.count_3") + " " + lang.get("president.plural_12"));
  // A mixed group is named after its first card, here the joker.
  EXPECT_EQ(table.cardsText(ctx, {kJokerCard, {7, 1}}), lang.get("president.count_2") + " " + lang.get("president.plural_0"));
  EXPECT_EQ(table.cardsText(ctx, {}), "");

  std::vector<Card> const hand{{3, 0}, {3, 2}, {1, 1}, {2, 3}, kJokerCard, kJoker2};
  seat(Stack{{hand, {{5, 0}}}});
  auto ranksOf = [&] {
    std::vector<std::pair<int, std::size_t>> out;
    for (auto const& g : table.groups()) out.emplace_back(g.rank, g.cards.size());
    return out;
  };
  using Ranks = std::vector<std::pair<int, std::size_t>>;
  // Groups go by strength, not by number: 3 is lowest, then 1, then 2. A revolution reverses
  // these, but the jokers stay last.
  EXPECT_EQ(ranksOf(), (Ranks{{3, 2}, {1, 1}, {2, 1}, {0, 2}}));
  std::string expected;
  // The hand was given in ascending strength already, so its own order is the expected one.
  for (Card const& c : hand) expected += (expected.empty() ? "" : ", ") + table.cardName(ctx, c);
  EXPECT_EQ(table.handText(ctx), expected);
  table.game.revolution = true;
  EXPECT_EQ(ranksOf(), (Ranks{{2, 1}, {1, 1}, {3, 2}, {0, 2}}));

  table.you = -1;
  EXPECT_TRUE(table.groups().empty());
  EXPECT_EQ(table.handText(ctx), "");
  // Seat 5 does not exist in this game of two and must give no groups, as -1 does.
  table.you = 5;
  EXPECT_TRUE(table.groups().empty());
}

}  // namespace
}  // namespace orv::president::test
