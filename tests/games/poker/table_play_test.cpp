// Whole tournaments played through the table with every seat a bot: paced
// frames, narration of every event, checkpoints between hands. The first
// hand's deck is stacked through the saved game the table reopens. The long
// runs are for the normal build only.

#include <set>

#include "base/log.h"
#include "table_fixture.h"

namespace orv::poker::test {
namespace {

class PokerTablePlayTest : public PokerTableTest {
 protected:
  // A tournament of `seats` bots under `limit`, its first flop stacked.
  void play(int seats, int limit) {
    SCOPED_TRACE(testing::Message() << seats << " seats, limit " << limit);
    std::mt19937 rng(static_cast<std::uint32_t>(seats * 10 + limit));
    Settings s;
    s.stack = 600;
    s.small_blind = 10;
    s.blind_minutes = 1;
    s.limit = limit;
    s.max_raises = limit % 3;
    std::vector<std::pair<std::string, std::int64_t>> players;
    for (int i = 0; i < seats; ++i) players.emplace_back(botName(i + 1), -(i + 1));
    Game g;
    ASSERT_TRUE(g.start(s, players, rng));
    ASSERT_TRUE(g.startHand(rng));
    g.events.clear();
    // The flop of the first hand: the three cards after the first burn. A
    // flop card dealt to a player changes places with the card it replaces.
    auto const flop = cards("Ah Kh Qh");
    for (std::size_t i = 0; i < flop.size(); ++i) {
      std::size_t const target = g.dealt + 1 + i;
      auto const at = static_cast<std::size_t>(std::find(g.deck.begin(), g.deck.end(), flop[i]) - g.deck.begin());
      if (at < g.dealt) {
        for (auto& seat : g.seats)
          for (auto& c : seat.hole)
            if (c == flop[i]) c = g.deck[target];
      }
      std::swap(g.deck[at], g.deck[target]);
    }
    stored().erase("open");
    auto characters = nlohmann::json::array();
    for (int i = 0; i < seats; ++i) characters.push_back(Character::random(rng).save());
    stored()["open"] = {{"slot", 0}, {"table", {{"game", g.save()}, {"characters", characters}}}};
    auto t = std::make_unique<PokerTable>(false);
    // Nobody at this table is the player: every seat is played by a bot.
    t->you = -1;
    t->start(ctx, IGame::Mode::New);
    clearSpoken();
    bool flopHeard = false, flopTurned = false;
    std::string const flopText = phrase("poker.street_flop", {Arg("cards", t->cards(ctx, flop))});
    int frames = 0;
    for (; frames < 400000 && !t->over; ++frames) {
      drain();
      if (!flopHeard) flopHeard = said(flopText);
      clearSpoken();
      t->update(ctx, 1.0);
      flopTurned = flopTurned || (t->game.hand == 1 && t->game.board.size() >= 3);
      ASSERT_TRUE(t->game.events.empty()) << "every event is narrated in the frame that made it";
    }
    ASSERT_TRUE(t->over) << "not over after " << frames << " frames";
    ASSERT_TRUE(t->game.over);
    std::set<int> places;
    std::int64_t chipsLeft = 0;
    for (auto const& seat : t->game.seats) {
      places.insert(seat.place);
      chipsLeft += seat.stack;
    }
    EXPECT_EQ(places.size(), static_cast<std::size_t>(seats));
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), seats);
    EXPECT_EQ(chipsLeft, s.stack * seats);
    // A first hand that reached the flop turned the stacked cards.
    drain();
    flopHeard = flopHeard || said(flopText);
    EXPECT_EQ(flopHeard, flopTurned);
    EXPECT_EQ(t->slot, 0) << "a finished tournament keeps no saved record";
  }
};

TEST_F(PokerTablePlayTest, ShortTournament) { play(3, 0); }

#if ORV_SANITIZED
TEST_F(PokerTablePlayTest, DISABLED_EveryTableSize) {
#else
TEST_F(PokerTablePlayTest, EveryTableSize) {
#endif
  for (int seats = 2; seats <= 10; ++seats) {
    play(seats, (seats * 3) % 10);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace orv::poker::test
