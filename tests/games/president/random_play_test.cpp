// Whole games with a bot on every seat, over every trick mode, with and
// without revolutions, four to seven seats. After every move the state must
// hold together, survive save -> load -> save unchanged, and every event must
// pass through the narration.

#include <algorithm>
#include <map>
#include <random>

#include "base/json.h"
#include "games/president/bot.h"
#include "table_fixture.h"

namespace orv::president::test {
namespace {

using nlohmann::json;

// Rounds per configuration: whole games in the normal build, a taste under
// the sanitizers.
constexpr int kRounds = ORV_SANITIZED ? 1 : 15;

// Ordering by rank and then suit puts equal collections of cards in the same sequence, so ==
// compares them as multisets. The cards are taken by value and the caller's keep their order.
std::vector<Card> sorted(std::vector<Card> cards) {
  std::sort(cards.begin(), cards.end(), [](Card a, Card b) { return a.rank != b.rank ? a.rank < b.rank : a.suit < b.suit; });
  return cards;
}

// A member ASSERT leaves only its own function, so the test asks HasFatalFailure() after a move's
// check before it plays on.
class RandomPlay : public TableTest {
 protected:
  // Checks the queued events and the state, then narrates the events.
  void check(std::string const& where) {
    SCOPED_TRACE(where);
    Game const& g = table.game;
    int const n = g.seatCount();
    // The events are read before flush() narrates them. An event must be seen by one check only: a
    // play still queued at the next call would add its cards to played twice and break the deck
    // comparison.
    for (json const& e : g.events) {
      ASSERT_TRUE(e.is_object());
      std::string const t = jsonText(e, "t");
      ASSERT_FALSE(t.empty());
      // The comparison with the deck is per round, so a deal drops the cards of the round before.
      if (t == "deal") played.clear();
      if (t == "play") {
        auto const cards = Game::cardsFrom(e["cards"]);
        played.insert(played.end(), cards.begin(), cards.end());
      }
      if (t == "round_end") checkRoundEnd(e);
    }
    // Every card is in exactly one hand or has been played this round.
    if (g.round > 0) {
      // Both sides are sorted, so a card lost, doubled or left in a hand after being played shows
      // as a difference. Before round 1 nothing has been dealt and the comparison is skipped.
      std::vector<Card> all = played;
      for (Seat const& s : g.seats) all.insert(all.end(), s.hand.begin(), s.hand.end());
      ASSERT_EQ(sorted(all), sorted(deck(true)));
    }
    if (g.going) {
      ASSERT_TRUE(g.validSeat(g.to_act));
      ASSERT_FALSE(g.seats[static_cast<std::size_t>(g.to_act)].out);
      int outs = 0;
      for (Seat const& s : g.seats) {
        ASSERT_EQ(s.out, s.hand.empty());
        outs += s.out ? 1 : 0;
      }
      ASSERT_EQ(outs, g.finished);
      // A round that is still going has at least two seats holding cards; with one left it must
      // already have ended.
      ASSERT_GE(g.seatsIn(), 2);
      ASSERT_LE(g.top.size(), 4u);
      if (!g.top.empty()) {
        bool const jokers = isJoker(g.top.front());
        // Jokers count as rank 0 here, so a mixed group fails whichever card leads: 7, 7, joker
        // compares 0 with 7, and joker, 7 compares 7 with 0.
        for (Card c : g.top) ASSERT_EQ(isJoker(c) ? 0u : c.rank, jokers ? 0u : g.top.front().rank);
        ASSERT_TRUE(!jokers || g.top.size() <= 2);
        ASSERT_TRUE(g.validSeat(g.top_seat));
      }
      auto const& last = g.events.empty() ? json() : g.events.back();
      // A turn event at the end of the queue must name the seat the state says is to act.
      if (jsonText(last, "t") == "turn") {
        ASSERT_EQ(jsonText(last, "player"), g.seats[static_cast<std::size_t>(g.to_act)].name);
      }
    } else {
      ASSERT_EQ(g.to_act, -1);
    }
    Game copy;
    copy.load(g.save());
    // The two saves are compared, not the two games.
    ASSERT_EQ(copy.save(), g.save());
    ASSERT_NO_THROW(table.flush(ctx));
    drain();
    ASSERT_EQ(n, g.seatCount());
  }

  void checkRoundEnd(json const& e) {
    Game const& g = table.game;
    int const n = g.seatCount();
    std::map<int, int> titles;
    long long added = 0;
    int place = 0;
    // Results are listed in finishing order, so the places must run 1, 2, 3 and on without a gap.
    for (json const& r : e["results"]) {
      int const s = table.seatOf(jsonText(r, "player"));
      ASSERT_GE(s, 0);
      Seat const& seat = g.seats[static_cast<std::size_t>(s)];
      ASSERT_EQ(seat.place, ++place);
      ASSERT_EQ(titleOf(jsonText(r, "title")), seat.title);
      ASSERT_EQ(jsonInteger<long long>(r, "total", -1), seat.points);
      ++titles[seat.title];
      added += jsonInteger<long long>(r, "points", 0);
    }
    ASSERT_EQ(place, n);
    // The four titles are given once each and the other seats are citizens, with n + 4 points
    // handed out in total: 4 seats have no citizen and share 8 points, 7 seats have three citizens
    // and share 11.
    for (int t : {PresidentTitle, VicePresident, ViceScum, Scum}) ASSERT_EQ(titles[t], 1) << "title " << t;
    ASSERT_EQ(titles[Citizen], n - 4);
    ASSERT_EQ(added, n + 4);
  }

  std::vector<Card> played;
};

TEST_F(RandomPlay, EverySeatABot) {
  std::random_device seeds;
  int moves = 0;
  for (int trick = 0; trick <= 2; ++trick) {
    for (bool revolution : {false, true}) {
      for (int n = 4; n <= 7; ++n) {
        std::string const where = "trick " + std::to_string(trick) + (revolution ? ", revolutions, " : ", ") +
                                  std::to_string(n) + " seats";
        // Each configuration draws a new seed, so the games differ from run to run.
        std::mt19937 rng(seeds());
        std::vector<std::pair<std::string, long long>> players;
        std::vector<Character> characters;
        for (int i = 0; i < n; ++i) {
          players.emplace_back(botName(i + 1), -(i + 1));
          characters.push_back(Character::random(rng));
        }
        Game& g = table.game;
        g.start(Settings{trick, n % 2, revolution, 0}, players);
        played.clear();
        check(where);
        for (int round = 1; round <= kRounds; ++round) {
          ASSERT_TRUE(g.startRound(rng));
          check(where);
          int guard = 0;
          while (g.going) {
            // At most 999 moves are allowed in a round, which turns an endless one into a failure
            // instead of a hang.
            ASSERT_LT(++guard, 1000) << where << ": the round never ends";
            int const seat = g.to_act;
            // An empty decision means a pass.
            auto const cards = decide(g, seat, characters[static_cast<std::size_t>(seat)], rng);
            if (cards.empty()) {
              ASSERT_TRUE(g.pass(seat)) << where;
            } else {
              // Asked before play() changes the state, so that a refused move is reported with its
              // cards.
              ASSERT_TRUE(g.canPlay(seat, cards)) << where << ": " << Game::cardsJson(cards);
              ASSERT_TRUE(g.play(seat, cards)) << where;
            }
            ++moves;
            check(where);
            if (HasFatalFailure()) return;
          }
          ASSERT_EQ(g.round, round);
        }
      }
    }
  }
  EXPECT_GT(moves, 0);
}

}  // namespace
}  // namespace orv::president::test
