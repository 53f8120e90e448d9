// A pause that cuts a hand's result: the result is said again, once, when the
// table is uncovered, before the next hand.

#include <algorithm>

#include "poker_fixture.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

// Heads-up on the river, the player's check or call ends the hand in a
// showdown.
Game riverOfThePlayer() {
  Game g = table({5000, 5000});
  deal(g, 0, {"As Kd", "2h 3h"}, "2c 7d 9h Js 3s");
  for (int i = 0; i < 40 && g.street != 5; ++i) {
    Game next = g;
    next.act(next.to_act, Move{1, 0});
    if (next.street == 5 && g.to_act == 0) break;
    g = next;
  }
  g.events.clear();
  return g;
}

std::vector<std::string> queuedTexts(Speech const& speech) {
  std::vector<std::string> out;
  for (auto const& item : speech.queued())
    if (item.kind == Speech::Item::Kind::Text) out.push_back(item.text);
  return out;
}

TEST_F(PokerTableTest, APauseDuringTheShowdownSaysTheHandsResultOnceAfterwards) {
  for (bool pauseTwice : {false, true}) {
    SCOPED_TRACE(pauseTwice ? "paused again while it is said" : "one pause");
    Game const g = riverOfThePlayer();
    ASSERT_EQ(g.to_act, 0);
    auto t = reopen(g);
    clearSpoken();
    t->play(ctx, Move{1, 0});
    ASSERT_EQ(t->game.street, 5);
    std::vector<std::string> const result = queuedTexts(speech);
    ASSERT_FALSE(result.empty());

    t->pause(ctx);
    EXPECT_TRUE(speech.idle()) << "the pause cut the showdown";
    t->resume(ctx);
    if (pauseTwice) {
      t->pause(ctx);
      t->resume(ctx);
    }
    drain();
    auto const heard = spoken();
    for (auto const& line : result)
      EXPECT_EQ(std::count(heard.begin(), heard.end(), line), 1) << line;

    // Heard to the end, it is not said again after the next pause.
    clearSpoken();
    t->pause(ctx);
    t->resume(ctx);
    drain();
    for (auto const& line : spoken()) EXPECT_EQ(std::count(result.begin(), result.end(), line), 0) << line;
  }
}

TEST_F(PokerTableTest, AResultHeardToTheEndIsNotSaidAgainAfterAPause) {
  auto t = reopen(riverOfThePlayer());
  t->play(ctx, Move{1, 0});
  std::vector<std::string> const result = queuedTexts(speech);
  drain();
  clearSpoken();
  t->pause(ctx);
  t->resume(ctx);
  drain();
  for (auto const& line : spoken()) EXPECT_EQ(std::count(result.begin(), result.end(), line), 0) << line;
}

}  // namespace
}  // namespace orv::poker::test
