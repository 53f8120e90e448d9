// The player's turn and keys: where the announcement puts the selection,
// walking the hand, choosing how many cards to lay, refused moves, and the
// information keys.

#include <algorithm>

#include "api/orv.h"
#include "frame/menu_screen.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using Lines = std::vector<std::string>;

Card const kJoker{0, 0};

// Sets up a turn and reads the answer to a single key. Words are queued first: drain() runs the
// queue, and spoken() hands over what was said and forgets it, so a check sees just the words
// since the last spoken().
class Keys : public TableTest {
 protected:
  // Seats the stack and announces the player's turn.
  void myTurn(Stack const& s) {
    seat(s);
    table.sayMyTurn(ctx);
    drain();
    spoken();
  }
  std::string group(int rank, std::size_t n) { return table.groupText(ctx, rank, n); }
  // What one key says at once.
  std::string after(Action action) {
    press(action);
    drain();
    Lines const said = spoken();
    return said.empty() ? std::string() : said.back();
  }
};

TEST_F(Keys, TheAnnouncementSelectsTheFirstGroupThatBeatsTheTable) {
  seat(Stack{{{{3, 0}, {3, 1}, {7, 0}, {1, 0}, kJoker}, {{9, 0}}}, {{5, 0}, {5, 1}}, 1, 0});
  table.sayMyTurn(ctx);
  EXPECT_TRUE(table.prompted);
  EXPECT_EQ(table.turnName, "A");
  // The groups are 3-3, 7, 1 and joker at 0 to 3. Against the pair of fives the threes are too low
  // and the 7 and the 1 are single cards, but one joker beats a pair, so the selection lands on 3.
  EXPECT_EQ(table.cursor, 3u);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.your_turn_beat", {Arg("cards", group(5, 2)), Arg("group", group(0, 1))})});

  // Nothing playable: the first group, named whole.
  seat(Stack{{{{3, 0}, {3, 1}, {4, 0}}, {{9, 0}}}, {{2, 0}, {2, 1}}, 1, 0});
  table.sayMyTurn(ctx);
  EXPECT_EQ(table.cursor, 0u);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.your_turn_beat", {Arg("cards", group(2, 2)), Arg("group", group(3, 2))})});

  seat(Stack{{{{4, 0}, {13, 0}, {13, 1}, {13, 2}}, {{9, 0}}}});
  table.sayMyTurn(ctx);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.your_turn_open", {Arg("group", group(4, 1))})});
  EXPECT_FALSE(table.clockRunning) << "no thinking time without a limit";
}

TEST_F(Keys, WalkingTheHand) {
  myTurn(Stack{{{{4, 0}, {9, 0}, {9, 1}, {13, 0}}, {{9, 2}}}});
  EXPECT_EQ(after(ORV_ACTION_DOWN), group(9, 2));
  EXPECT_EQ(table.cursor, 1u);
  EXPECT_EQ(after(ORV_ACTION_LAST), group(13, 1));
  // Stepping past an end does not wrap: the cursor stays on 2 and the group is repeated with the
  // word for the end in front.
  EXPECT_EQ(after(ORV_ACTION_DOWN), lang.get("platform.last") + ", " + group(13, 1));
  EXPECT_EQ(table.cursor, 2u);
  EXPECT_EQ(after(ORV_ACTION_FIRST), group(4, 1));
  EXPECT_EQ(after(ORV_ACTION_UP), lang.get("platform.first") + ", " + group(4, 1));
  EXPECT_EQ(table.cursor, 0u);

  // Browsing works for a bot's turn too; a seat without cards hears so.
  table.game.to_act = 1;
  EXPECT_EQ(after(ORV_ACTION_DOWN), group(9, 2));
  table.game.seats[0].hand.clear();
  EXPECT_EQ(after(ORV_ACTION_DOWN), lang.get("president.no_cards"));
}

TEST_F(Keys, ChoosingHowManyToLead) {
  myTurn(Stack{{{{4, 0}, {13, 0}, {13, 1}, {13, 2}, kJoker}, {{9, 0}}}});
  press(ORV_ACTION_DOWN);
  // The count starts at the whole group of three, so RIGHT has nothing to add and repeats it. LEFT
  // then goes to 2 and 1 and stops there, because a lay needs at least one card.
  EXPECT_EQ(after(ORV_ACTION_RIGHT), group(13, 3));
  EXPECT_EQ(after(ORV_ACTION_LEFT), group(13, 2));
  EXPECT_EQ(after(ORV_ACTION_LEFT), group(13, 1));
  EXPECT_EQ(after(ORV_ACTION_LEFT), group(13, 1));
  EXPECT_EQ(table.chosen, 1u);
  press(ORV_ACTION_PRESIDENT_LAY);
  // With one chosen, the first of the three goes down. The lay then resets the cursor and the
  // choice, so the count of 1 does not carry over to the next lead.
  EXPECT_EQ(table.game.top, (std::vector<Card>{{13, 0}}));
  EXPECT_EQ(table.cursor, 0u);
  EXPECT_EQ(table.chosen, 0u);
  EXPECT_EQ(table.wait, 0.7);
  drain();
  EXPECT_EQ(spoken().front(), phrase("president.you_play", {Arg("cards", group(13, 1))}));

  myTurn(Stack{{{{4, 0}, {13, 0}, kJoker}, {{9, 0}}}});
  press(ORV_ACTION_LAST);
  // A joker is laid singly, so there is no count to choose: the key says that it is fixed at 1,
  // whereas the kings above repeated their name at the limit.
  EXPECT_EQ(after(ORV_ACTION_RIGHT), phrase("president.count_fixed", {Arg("n", 1)}));
  myTurn(Stack{{{{4, 0}, {13, 0}, {13, 1}, {13, 2}}, {{9, 0}}}, {{5, 0}, {5, 1}}, 1, 0});
  // Three kings are held, but the pair of fives on the table fixes the count at 2.
  EXPECT_EQ(after(ORV_ACTION_LEFT), phrase("president.count_fixed", {Arg("n", 2)}));
  // Following, the move lays as many as lie on the table.
  press(ORV_ACTION_PRESIDENT_LAY);
  EXPECT_EQ(table.game.seats[0].hand, (std::vector<Card>{{4, 0}, {13, 2}}));
}

TEST_F(Keys, TheSelectionNamesWhatTheLayKeyLays) {
  // A single seven on the table, two eights in hand: one eight goes down.
  seat(Stack{{{{4, 0}, {8, 0}, {8, 1}}, {{9, 0}}}, {{7, 0}}, 1, 0});
  table.sayMyTurn(ctx);
  drain();
  EXPECT_EQ(spoken(), Lines{phrase("president.your_turn_beat", {Arg("cards", group(7, 1)), Arg("group", group(8, 1))})});
  // The 4 cannot beat the seven but can still be visited. Coming back to the eights names one
  // again, since one card is what the lay would take.
  EXPECT_EQ(after(ORV_ACTION_UP), group(4, 1));
  EXPECT_EQ(after(ORV_ACTION_DOWN), group(8, 1));
  press(ORV_ACTION_PRESIDENT_LAY);
  drain();
  Lines const laid = spoken();
  ASSERT_FALSE(laid.empty());
  EXPECT_EQ(laid.front(), phrase("president.you_play", {Arg("cards", group(8, 1))}));

  // Leading with two jokers lays one.
  myTurn(Stack{{{{4, 0}, kJoker, kJoker}, {{9, 0}}}});
  EXPECT_EQ(after(ORV_ACTION_LAST), group(0, 1));
  // Away from the turn the whole group is named.
  table.game.to_act = 1;
  EXPECT_EQ(after(ORV_ACTION_FIRST), group(4, 1));
  EXPECT_EQ(after(ORV_ACTION_LAST), group(0, 2));
}

TEST_F(Keys, RefusedMovesAreExplained) {
  struct Case {
    char const* what;
    std::vector<Card> hand;
    std::vector<Card> top;
    Action action;
    std::string expected;
  };
  std::vector<Case> const cases{
      {"too few",
       {{4, 0}, {13, 0}},
       {{5, 0}, {5, 1}},
       ORV_ACTION_PRESIDENT_LAY,
       phrase("president.need_cards", {Arg("n", 2)})},
      {"too weak",
       {{4, 0}, {4, 1}, {13, 0}},
       {{5, 0}, {5, 1}},
       ORV_ACTION_PRESIDENT_LAY,
       phrase("president.too_weak", {Arg("cards", group(5, 2))})},
      {"a joker on the table",
       {{4, 0}, {2, 1}},
       {kJoker},
       ORV_ACTION_PRESIDENT_LAY,
       phrase("president.joker_unbeaten")},
      {"passing while leading", {{4, 0}}, {}, ORV_ACTION_PRESIDENT_PASS, phrase("president.must_open")},
  };
  for (Case const& c : cases) {
    myTurn(Stack{{c.hand, {{9, 0}}}, c.top, c.top.empty() ? -1 : 1, 0});
    // Pins the case to the first group, since the refusal depends on the selected one. In "too
    // few" the single 4 is both short of a card and too low for the fives, and the missing card is
    // what gets told.
    table.cursor = 0;
    auto const before = table.game.save();
    EXPECT_EQ(after(c.action), c.expected) << c.what;
    EXPECT_EQ(table.game.save(), before) << c.what;
  }
  // Not announced, or another seat's turn: the play keys only answer that.
  myTurn(Stack{{{{4, 0}}, {{9, 0}}}, {}, -1, 1});
  // myTurn() announced the turn, yet seat 1 is to act, so the announcement alone does not open the
  // play keys.
  for (Action a : {ORV_ACTION_PRESIDENT_LAY, ORV_ACTION_PRESIDENT_PASS, ORV_ACTION_LEFT, ORV_ACTION_RIGHT})
    EXPECT_EQ(after(a), phrase("president.not_your_turn")) << a;
  table.game.to_act = 0;
  // Now the reverse: seat 0 is to act but not prompted. Both must hold before a card can be laid.
  table.prompted = false;
  EXPECT_EQ(after(ORV_ACTION_PRESIDENT_LAY), phrase("president.not_your_turn"));
  EXPECT_TRUE(table.game.top.empty());
}

TEST_F(Keys, PassingKeepsTheSelection) {
  myTurn(Stack{{{{4, 0}, {13, 0}}, {{9, 0}}, {{10, 0}}}, {{5, 0}}, 1, 0});
  // The king is the first group above the five, so the announcement already put the cursor on 1,
  // and DOWN at the end leaves it there.
  press(ORV_ACTION_DOWN);
  press(ORV_ACTION_PRESIDENT_PASS);
  EXPECT_EQ(table.game.to_act, 1);
  // Unlike a lay, which sets the cursor to 0, a pass takes no cards away, so the position stays
  // valid.
  EXPECT_EQ(table.cursor, 1u);
  EXPECT_EQ(table.turnName, "");
  EXPECT_EQ(table.wait, 0.7);
}

TEST_F(Keys, RepeatsReleasesAndAStoppingTableIgnoreKeys) {
  myTurn(Stack{{{{4, 0}, {13, 0}}, {{9, 0}}}});
  // The two flags of Input are pressed and repeat: first comes a repeat of a held key, then a
  // release, then a real press on a stopping table. From 0, acting on one of them would move the
  // cursor to 1.
  table.input(ctx, Input{ORV_ACTION_DOWN, true, true});
  table.input(ctx, Input{ORV_ACTION_DOWN, false, false});
  table.stopping = true;
  press(ORV_ACTION_DOWN);
  EXPECT_EQ(table.cursor, 0u);
  drain();
  EXPECT_TRUE(spoken().empty());
}

TEST_F(Keys, InformationKeys) {
  Stack s{{{{4, 0}, {13, 0}}, {{9, 0}}, {}, {{10, 0}, {11, 0}, {12, 1}}}, {{8, 0}, {8, 1}}, 1, 0};
  s.round = 3;
  seat(s);
  table.game.seats[2].out = true;
  table.game.seats[0].points = 7;
  table.game.seats[0].title = ViceScum;
  table.game.seats[1].points = 9;
  table.game.seats[3].points = 7;
  // Trick rule 1, first lead 1, revolutions on and 15 for thinking: key 72 below reads the four
  // back in this order.
  table.game.settings = Settings{1, 1, true, 15};
  auto join = [](Lines const& parts) {
    std::string out;
    for (auto const& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
  };
  // Seat 0 is to act, but without the prompt the answer is still the one for between turns.
  EXPECT_EQ(after(20), phrase("president.t_between"));
  table.prompted = true;
  EXPECT_EQ(after(20), phrase("president.t_your_turn"));
  table.game.to_act = 3;
  EXPECT_EQ(after(20), phrase("president.t_turn", {Arg("name", "D")}));
  EXPECT_EQ(after(21), phrase("president.your_points", {Arg("n", 7)}) + " " +
                           phrase("president.your_title", {Arg("title", lang.get("president.title_vice_scum"))}));
  EXPECT_EQ(after(33), phrase("president.round_info", {Arg("n", 3)}));
  EXPECT_EQ(after(38), phrase("president.your_hand", {Arg("cards", table.handText(ctx))}));
  EXPECT_EQ(after(67), join({phrase("president.left_cards", {Arg("name", lang.get("president.you")), Arg("n", 2)}),
                             phrase("president.left_cards", {Arg("name", "B"), Arg("n", 1)}),
                             phrase("president.left_out", {Arg("name", "C")}),
                             phrase("president.left_cards", {Arg("name", "D"), Arg("n", 3)})}));
  EXPECT_EQ(after(71), phrase("president.table_by", {Arg("name", "B"), Arg("cards", group(8, 2))}));
  table.game.top_seat = 0;
  EXPECT_EQ(after(71), phrase("president.table_yours", {Arg("cards", group(8, 2))}));
  table.game.top.clear();
  EXPECT_EQ(after(71), phrase("president.table_empty"));
  EXPECT_EQ(after(72), lang.get("president.trick_1") + ". " + lang.get("president.first_three") + ". " +
                           lang.get("president.revolution_on") + ". " + phrase("president.think_n", {Arg("n", 15)}));
  table.game.settings = Settings{};
  EXPECT_EQ(after(72), lang.get("president.trick_0") + ". " + lang.get("president.first_draw") + ". " +
                           lang.get("president.revolution_none") + ".");
  EXPECT_EQ(after(74), phrase("president.seated", {Arg("n", 4), Arg("names", "A, B, C " + lang.get("president.and") + " D")}));
  EXPECT_EQ(after(18), phrase("president.bots_at_start"));
  table.game.going = false;
  // A game that is not going overrides the seat to act, still 3. C's out flag is also still set
  // but is no longer told.
  EXPECT_EQ(after(20), phrase("president.t_between"));
  EXPECT_EQ(after(67).find(lang.get("president.left_out").substr(0, 3)), std::string::npos)
      << "between rounds nobody is out";
}

TEST_F(Keys, TheScoresList) {
  Stack s{{{{4, 0}}, {{9, 0}}, {{10, 0}}, {{11, 0}}}};
  seat(s);
  // A and C tie at 3. The list sorts by points downwards and keeps tied players in seat order: B
  // 5, A 3, C 3, D 0.
  std::vector<long long> const points{3, 5, 3, 0};
  for (std::size_t i = 0; i < 4; ++i) table.game.seats[i].points = points[i];
  table.game.seats[1].title = PresidentTitle;
  press(ORV_ACTION_PRESIDENT_SCORES);
  ASSERT_EQ(ctx.screens.size(), 1u);
  auto* list = dynamic_cast<MenuScreen*>(ctx.screens.back().get());
  ASSERT_NE(list, nullptr);
  EXPECT_FALSE(list->dialog);
  Lines labels;
  for (auto const& item : list->items) labels.push_back(item.label());
  auto line = [&](char const* name, int n) {
    return phrase("president.points_line", {Arg("name", name), Arg("n", n)});
  };
  EXPECT_EQ(labels, (Lines{line("B", 5) + ", " + lang.get("president.title_president"), line("A", 3), line("C", 3),
                           line("D", 0)}));
  EXPECT_EQ(list->titleFn(), lang.get("president.points_title"));
}

}  // namespace
}  // namespace orv::president::test
