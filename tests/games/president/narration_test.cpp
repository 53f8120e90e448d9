// The narration of the rules engine's events: what is said for the player's
// own events and for the others', and that odd events are skipped quietly.

#include "table_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;
using Lines = std::vector<std::string>;

class Narration : public TableTest {
 protected:
  // Seats A to D with one card each. A is the player, so events naming A use the "you" phrases and
  // the others the player's name.
  Narration() { seat(Stack{{{{3, 0}}, {{4, 0}}, {{5, 0}}, {{6, 0}}}}); }

  Lines said(std::vector<json> const& events) {
    // Drops words left from earlier steps; the result then holds just what these events caused,
    // after the queue has run.
    spoken();
    for (auto const& e : events) table.say(ctx, e);
    drain();
    return spoken();
  }
  std::string card(Card c) { return table.cardName(ctx, c); }
  std::string group(int rank, std::size_t n) { return table.groupText(ctx, rank, n); }
};

TEST_F(Narration, TheDrawForTheFirstLead) {
  // Names in a tie are joined with commas and a final "and", the player as the in-list "you". Z
  // has no seat and is still named as the event spells it.
  EXPECT_EQ(said({{{"t", "president_start"}, {"players", {"A", "B", "C", "D"}}},
                  {{"t", "draw_rules"}},
                  {{"t", "draw"}, {"player", "A"}, {"card", {13, 0}}},
                  {{"t", "draw"}, {"player", "B"}, {"card", {13, 1}}},
                  {{"t", "draw_tie"}, {"players", {"A", "B", "Z"}}},
                  {{"t", "draw_winner"}, {"player", "B"}},
                  {{"t", "draw_winner"}, {"player", "A"}}}),
            (Lines{phrase("president.start", {Arg("n", 4)}), phrase("president.draw_rules"),
                   phrase("president.you_draw", {Arg("card", card({13, 0}))}),
                   phrase("president.draws", {Arg("name", "B"), Arg("card", card({13, 1}))}),
                   phrase("president.draw_tie",
                          {Arg("names", phrase("president.you_in_list") + ", B " + phrase("president.and") + " Z")}),
                   phrase("president.starts", {Arg("name", "B")}), phrase("president.you_start")}));
}

TEST_F(Narration, RoundsDealsAndExchanges) {
  // A's deal is told as a count, 14, and B's is not told at all.
  std::vector<Card> fourteen(14, Card{9, 1});
  EXPECT_EQ(said({{{"t", "round"}, {"round", 2}, {"dealer", "C"}},
                  {{"t", "deal"}, {"player", "B"}, {"cards", Game::cardsJson({{5, 0}})}},
                  {{"t", "deal"}, {"player", "A"}, {"cards", Game::cardsJson(fourteen)}},
                  {{"t", "round"}, {"round", 3}, {"dealer", "A"}}}),
            (Lines{phrase("president.round", {Arg("n", 2), Arg("name", "C")}),
                   phrase("president.you_have", {Arg("n", 14)}), phrase("president.round_you_deal", {Arg("n", 3)})}));
  EXPECT_EQ(speech.history.entries.back().text, phrase("president.round_you_deal", {Arg("n", 3)}));

  // Another player's deal adds nothing at all to the queue.
  table.say(ctx, {{"t", "deal"}, {"player", "C"}, {"cards", Game::cardsJson({{5, 0}})}});
  // Checked before a drain(): not even a silent callback was queued.
  EXPECT_TRUE(speech.idle());

  std::string const both = card({1, 0}) + " " + phrase("president.and") + " " + card({0, 0});
  // Cards are named only when A gives or takes them. Between C and B just the number is told: 2
  // from the length of cards, 1 from n when cards is absent. With both absent it is 0, and even
  // A's own gift then takes the third-person form.
  EXPECT_EQ(said({{{"t", "exchange"}, {"from", "A"}, {"to", "D"}, {"cards", {{1, 0}, {0, 0}}}},
                  {{"t", "exchange"}, {"from", "D"}, {"to", "A"}, {"cards", {{1, 0}, {0, 0}}}},
                  {{"t", "exchange"}, {"from", "C"}, {"to", "B"}, {"cards", {{1, 0}, {0, 0}}}},
                  {{"t", "exchange"}, {"from", "C"}, {"to", "B"}, {"n", 1}},
                  {{"t", "exchange"}, {"from", "A"}, {"to", "B"}}}),
            (Lines{phrase("president.you_give", {Arg("cards", both), Arg("name", "D")}),
                   phrase("president.you_receive", {Arg("cards", both), Arg("name", "D")}),
                   phrase("president.gives", {Arg("from", "C"), Arg("to", "B"), Arg("n", 2)}),
                   phrase("president.gives", {Arg("from", "C"), Arg("to", "B"), Arg("n", 1)}),
                   phrase("president.gives", {Arg("from", "A"), Arg("to", "B"), Arg("n", 0)})}));

  // Two jokers are counted, never named twice.
  std::string const jokers = phrase("president.count_2") + " " + phrase("president.plural_0");
  // The two jokers differ in their second number but share a rank. In the second event a 13 stands
  // between them; they are still gathered into one count and told last.
  EXPECT_EQ(said({{{"t", "exchange"}, {"from", "A"}, {"to", "D"}, {"cards", {{0, 0}, {0, 1}}}},
                  {{"t", "exchange"}, {"from", "D"}, {"to", "A"}, {"cards", {{0, 1}, {13, 2}, {0, 0}}}}}),
            (Lines{phrase("president.you_give", {Arg("cards", jokers), Arg("name", "D")}),
                   phrase("president.you_receive",
                          {Arg("cards", card({13, 2}) + " " + phrase("president.and") + " " + jokers),
                           Arg("name", "D")})}));
}

TEST_F(Narration, TurnsPlaysAndPasses) {
  // Set by hand to show that a turn event clears it: the play keys stay shut until sayMyTurn()
  // announces the new turn and sets it again.
  table.prompted = true;
  EXPECT_EQ(said({{{"t", "turn"}, {"player", "A"}, {"open", true}}}), Lines{});
  EXPECT_FALSE(table.prompted);
  EXPECT_EQ(table.turnName, "A");
  EXPECT_EQ(said({{{"t", "turn"}, {"player", "C"}, {"open", false}}}), Lines{});
  EXPECT_EQ(table.turnName, "C");

  table.why = "time_up";
  // The reason holds for one move of the player's own: the first play uses time_up, the next reads
  // as an ordinary play, and so does the later pass. The left count adds nothing to the words.
  EXPECT_EQ(said({{{"t", "play"}, {"player", "A"}, {"cards", {{7, 0}, {7, 2}}}, {"left", 3}},
                  {{"t", "play"}, {"player", "A"}, {"cards", {{8, 0}}}},
                  {{"t", "play"}, {"player", "B"}, {"cards", {{0, 1}}}},
                  {{"t", "pass"}, {"player", "C"}},
                  {{"t", "pass"}, {"player", "A"}}}),
            (Lines{phrase("president.time_up_play", {Arg("cards", group(7, 2))}),
                   phrase("president.you_play", {Arg("cards", group(8, 1))}),
                   phrase("president.plays", {Arg("name", "B"), Arg("cards", group(0, 1))}),
                   phrase("president.passes", {Arg("name", "C")}), phrase("president.you_pass")}));
  table.why = "cannot_beat";
  EXPECT_EQ(said({{{"t", "pass"}, {"player", "A"}}}), Lines{phrase("president.cannot_beat_pass")});
  EXPECT_EQ(table.why, "");

  // A stop before the callback keeps the old name.
  table.say(ctx, {{"t", "turn"}, {"player", "D"}});
  // turnName is set by a callback in the speech queue. stopAll() drops it, so drain() finds
  // nothing to run and C from the earlier turn remains.
  speech.stopAll();
  drain();
  EXPECT_EQ(table.turnName, "C");
}

TEST_F(Narration, AnOnlineTableNamesEveryTurnAndTakesTheServersReason) {
  table.online = true;
  // The same event says nothing on a local table, as tested above.
  EXPECT_EQ(said({{{"t", "turn"}, {"player", "B"}}}), Lines{phrase("president.t_turn", {Arg("name", "B")})});
  EXPECT_EQ(said({{{"t", "pass"}, {"player", "A"}, {"why", "time_up"}}}), Lines{phrase("president.time_up_pass")});
  // Another player's reason is not told: B's pass stays an ordinary one.
  EXPECT_EQ(said({{{"t", "pass"}, {"player", "B"}, {"why", "time_up"}}}), Lines{phrase("president.passes", {Arg("name", "B")})});
  EXPECT_EQ(table.why, "");
  // A reason the language has no words for reads as an ordinary move.
  EXPECT_EQ(said({{{"t", "play"}, {"player", "a"}, {"why", "dizzy"}, {"cards", {{8, 0}}}}}),
            Lines{phrase("president.you_play", {Arg("cards", group(8, 1))})});
  EXPECT_EQ(said({{{"t", "pass"}, {"player", "a"}, {"why", "dizzy"}}}), Lines{phrase("president.you_pass")});

  // A spectator owns no seat: a name the table does not know is somebody else.
  table.you = -1;
  // The phrases with a name are expected three times: a lookup answering -1 for Zed would equal
  // you and wrongly speak to the spectator.
  EXPECT_EQ(said({{{"t", "draw"}, {"player", "Zed"}, {"card", {13, 0}}},
                  {{"t", "pass"}, {"player", "Zed"}},
                  {{"t", "trick_won"}, {"player", "Zed"}}}),
            (Lines{phrase("president.draws", {Arg("name", "Zed"), Arg("card", card({13, 0}))}),
                   phrase("president.passes", {Arg("name", "Zed")}),
                   phrase("president.wins_trick", {Arg("name", "Zed")})}));
}

TEST_F(Narration, TricksRevolutionsAndTitles) {
  // The title follows from the place and the number of seats. Of four, place 1 is president and
  // place 3, the last but one, vice scum.
  EXPECT_EQ(said({{{"t", "revolution"}, {"on", true}},
                  {{"t", "revolution"}, {"on", false}},
                  {{"t", "trick_won"}, {"player", "A"}},
                  {{"t", "trick_won"}, {"player", "D"}},
                  {{"t", "out"}, {"player", "C"}, {"place", 3}},
                  {{"t", "out"}, {"player", "A"}, {"place", 1}}}),
            (Lines{phrase("president.revolution"), phrase("president.revolution_off"), phrase("president.you_win_trick"),
                   phrase("president.wins_trick", {Arg("name", "D")}),
                   phrase("president.out", {Arg("name", "C"), Arg("title", phrase("president.title_vice_scum"))}),
                   phrase("president.you_out", {Arg("title", phrase("president.title_president"))})}));
  Stack seven;
  for (int i = 0; i < 7; ++i) seven.hands.push_back({{3, 0}});
  seat(seven);
  // With seven seats the last but one is place 6, so place 3 is now a citizen.
  EXPECT_EQ(said({{{"t", "out"}, {"player", "C"}, {"place", 3}}, {{"t", "out"}, {"player", "D"}, {"place", 6}}}),
            (Lines{phrase("president.out", {Arg("name", "C"), Arg("title", phrase("president.title_citizen"))}),
                   phrase("president.out", {Arg("name", "D"), Arg("title", phrase("president.title_vice_scum"))})}));
}

// Each result takes its title from the event itself, which is right online
// too, where the table's state may lag behind.
TEST_F(Narration, RoundEndResults) {
  json const end = {{"t", "round_end"},
                    {"round", 4},
                    {"results",
                     {{{"player", "A"}, {"title", "president"}, {"points", 5}, {"total", 12}},
                      {{"player", "Gone"}, {"title", "whatever"}, {"points", 1}, {"total", 3}}}}};
  auto result = [&](char const* title, std::string const& name, int points, int total) {
    return phrase("president.result",
                  {Arg("title", phrase(title)), Arg("name", name), Arg("points", points), Arg("total", total)});
  };
  // The player is told as "you". Gone has no seat, so the name is empty, and an unknown title
  // becomes title_none; points and total pass through unchanged.
  EXPECT_EQ(said({end}), (Lines{phrase("president.round_end", {Arg("n", 4)}),
                                result("president.title_president", phrase("president.you"), 5, 12),
                                result("president.title_none", "", 1, 3)}));
}

TEST_F(Narration, OddEventsAreSkippedQuietly) {
  // Eight events, two lines. Values that are no object, a missing or unknown type and a draw
  // without a readable card say nothing. A play without cards is still told, with an empty list,
  // and a round_end whose results are not a list keeps its heading.
  EXPECT_EQ(said({json::array(), json("play"), json::object(), {{"t", "unknown"}},
                  {{"t", "draw"}, {"player", "B"}},
                  {{"t", "draw"}, {"player", "B"}, {"card", "x"}},
                  {{"t", "play"}, {"player", "B"}},
                  {{"t", "round_end"}, {"round", 1}, {"results", 7}}}),
            (Lines{phrase("president.plays", {Arg("name", "B"), Arg("cards", "")}),
                   phrase("president.round_end", {Arg("n", 1)})}));
}

// A screen may leave while its table's words are still queued: what the
// table queued for itself then runs no more (a sanitizer sees the rest).
TEST_F(Narration, NothingQueuedTouchesATableThatIsGone) {
  auto gone = std::make_unique<PresidentTable>(true);
  // An online turn queues both words and the callback that sets turnName; the table is destroyed
  // before either has run.
  gone->say(ctx, {{"t", "turn"}, {"player", "B"}});
  gone.reset();
  drain();
  EXPECT_TRUE(speech.idle());
}

TEST_F(Narration, FlushEmptiesTheQueueInOrder) {
  table.game.events.push_back({{"t", "pass"}, {"player", "B"}});
  table.game.events.push_back({{"t", "pass"}, {"player", "C"}});
  // flush() empties the event list at once, while the words wait in the queue until drain(); B
  // before C shows that the order is kept.
  table.flush(ctx);
  EXPECT_TRUE(table.game.events.empty());
  drain();
  EXPECT_EQ(spoken(), (Lines{phrase("president.passes", {Arg("name", "B")}), phrase("president.passes", {Arg("name", "C")})}));
}

}  // namespace
}  // namespace orv::president::test
