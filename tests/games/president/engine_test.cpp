// The rules engine: cards and settings, the state JSON, the start of each
// round, plays under the three trick modes, and the end of a round.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "games/president/engine.h"
#include "stacked.h"

namespace orv::president {
namespace {

using test::drain;
using test::Stack;
using test::stacked;

Card const kFirstJoker{0, 0}, kSecondJoker{0, 1};

// Threes are weakest at 1 and twos strongest at 13. A revolution turns a power p into 14 - p, so a
// king goes from 11 to 3 and a ten from 8 to 6. Jokers stay at 100 either way.
TEST(PresidentCards, PowerDeckAndHandOrder) {
  struct Case {
    Card card;
    int plain, turned;
  };
  for (Case const& c : std::vector<Case>{{{13, 0}, 11, 3}, {{1, 0}, 12, 2}, {{2, 1}, 13, 1}, {{0, 1}, 100, 100},
                                         {{3, 2}, 1, 13}, {{4, 0}, 2, 12}, {{10, 3}, 8, 6}}) {
    EXPECT_EQ(power(c.card, false), c.plain) << c.card.rank;
    EXPECT_EQ(power(c.card, true), c.turned) << c.card.rank;
  }
  // The unshuffled deck runs through the ranks of one suit before the next suit, and the jokers
  // come last, at 52 and 53.
  auto const short_ = deck(false);
  ASSERT_EQ(short_.size(), 52u);
  EXPECT_EQ(short_[0], (Card{1, 0}));
  EXPECT_EQ(short_[1], (Card{2, 0}));
  EXPECT_EQ(short_.back(), (Card{13, 3}));
  auto const full = deck(true);
  ASSERT_EQ(full.size(), 54u);
  EXPECT_EQ(full[52], kFirstJoker);
  EXPECT_EQ(full[53], kSecondJoker);

  // A sorted hand rises in power and not in rank number, so the ace and the two come after the
  // kings. Equal ranks are ordered by suit.
  std::vector<Card> hand{{2, 0}, {3, 1}, kFirstJoker, {1, 2}, {13, 3}, {13, 0}};
  sortHand(hand);
  EXPECT_EQ(hand, (std::vector<Card>{{3, 1}, {13, 0}, {13, 3}, {1, 2}, {2, 0}, kFirstJoker}));
  EXPECT_EQ(botName(3), "Bot 3");
}

TEST(PresidentSettings, LoadClampsAndDefaults) {
  struct Case {
    char const* json;
    int trick, first;
    bool revolution;
    int think;
  };
  // Numbers outside their range move to the nearest limit: trick 7 becomes 2, first 5 becomes 1
  // and -3 seconds become 0. A value of the wrong type, such as "1", 1 for a flag or 2.5, gives
  // the default instead.
  for (Case const& c : std::vector<Case>{
           {R"({"trick":7,"first":5,"think_seconds":-3})", 2, 1, false, 0},
           {"{}", 0, 0, false, 0},
           {R"({"trick":-1,"first":0,"revolution":true,"think_seconds":45})", 0, 0, true, 45},
           {R"({"trick":"1","first":null,"revolution":1,"think_seconds":2.5})", 0, 0, false, 0},
           {"[1,2]", 0, 0, false, 0},
       }) {
    // None of these starting values is a default, so a key that load skipped without resetting
    // would be noticed.
    Settings s{2, 1, true, 9};
    s.load(nlohmann::json::parse(c.json));
    EXPECT_EQ(s.trick, c.trick) << c.json;
    EXPECT_EQ(s.first, c.first) << c.json;
    EXPECT_EQ(s.revolution, c.revolution) << c.json;
    EXPECT_EQ(s.think_seconds, c.think) << c.json;
  }
  Settings s{1, 1, true, 30};
  // The JSON library keeps object keys in alphabetical order, which makes the text predictable.
  EXPECT_EQ(s.save().dump(), R"({"first":1,"revolution":true,"think_seconds":30,"trick":1})");
}

TEST(PresidentState, SaveLoadRoundTripAndLenientReading) {
  Game g;
  std::mt19937 rng(std::random_device{}());
  g.start(Settings{1, 0, true, 10}, {{"Ann", 1}, {"Bot 1", -1}, {"Bot 2", -2}, {"Bot 3", -3}});
  g.startRound(rng);
  // A title and points are set by hand because a first round has handed out neither, and the round
  // trip should cover them.
  g.seats[2].title = ViceScum;
  g.seats[1].points = 7;
  Game copy;
  copy.load(g.save());
  EXPECT_EQ(copy.save(), g.save());
  // The events queued by the start and the deal belong to the original only; a loaded game has
  // nothing left to announce.
  EXPECT_TRUE(copy.events.empty());

  Game empty;
  empty.load(nlohmann::json::object());
  EXPECT_EQ(empty.save(), Game().save());
  // Input that is no object, or whose fields have the wrong types, must leave the same state as a
  // new game and must not throw.
  for (char const* bad : {"null", "[]", "7", R"({"seats":5,"top":"x","settings":[]})"}) {
    Game g2;
    g2.load(nlohmann::json::parse(bad));
    EXPECT_EQ(g2.save(), Game().save()) << bad;
  }

  auto state = nlohmann::json::parse(R"({
    "seats": [{"name":"A","title":"President","hand":[[3,1],[4],"x",[12,2],[14,0],[5,"1"]]},
              {"name":"B","title":"vice_scum"}, 3],
    "top_seat": 3, "to_act": -2, "dealer": 2, "opener": 99, "passes": 40, "finished": -1})");
  Game odd;
  odd.load(state);
  // The entry 3 is no seat but still takes up a place as a blank one. Dropping it would shift the
  // seat numbers that the other fields refer to.
  ASSERT_EQ(odd.seats.size(), 3u);
  // Dropped are the card with one number, the string, rank 14 and the card whose suit is text. The
  // good ones around them stay.
  EXPECT_EQ(odd.seats[0].hand, (std::vector<Card>{{3, 1}, {12, 2}}));
  // Titles are matched exactly, so "President" with a capital is not recognised, while "vice_scum"
  // is.
  EXPECT_EQ(odd.seats[0].title, NoTitle);
  EXPECT_EQ(odd.save()["seats"][0]["title"], "none");
  EXPECT_EQ(odd.seats[1].title, ViceScum);
  EXPECT_EQ(odd.seats[2].name, "");
  // With three seats the valid numbers are 0 to 2. Seat 3, seat -2 and seat 99 all become -1, and
  // dealer 2 is kept.
  EXPECT_EQ(odd.top_seat, -1);
  EXPECT_EQ(odd.to_act, -1);
  EXPECT_EQ(odd.dealer, 2);
  EXPECT_EQ(odd.opener, -1);
  // Passes are held between zero and the number of seats, so 40 becomes 3.
  EXPECT_EQ(odd.passes, 3);
  EXPECT_EQ(odd.finished, 0);
  // No cards must give an empty array, since a JSON value that is merely default-constructed would
  // be null.
  EXPECT_EQ(Game::cardsJson({}), nlohmann::json::array());
}

// An event left from before must be gone after start, which queues its own. Without seats,
// startRound returns false and neither counts a round nor queues anything.
TEST(PresidentRound, StartReplacesTheQueueAndRefusesARoundWithoutSeats) {
  Game g;
  g.events.push_back({{"t", "old"}});
  g.start(Settings{}, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
  EXPECT_EQ(drain(g), (std::vector<std::string>{"president_start"}));
  Game none;
  std::mt19937 rng(1);
  none.start(Settings{}, {});
  drain(none);
  EXPECT_FALSE(none.startRound(rng));
  EXPECT_EQ(none.round, 0);
  EXPECT_TRUE(none.events.empty());
}

// Whatever the shuffle, the first round's draw follows its rules: each pass
// draws one card per candidate, ties on the highest rank draw again, and the
// winner leads with the seat before them dealing.
TEST(PresidentRound, FirstRoundDrawAndDeal) {
  std::random_device seeds;
  // Four to seven seats leave 2, 4, 0 and 5 cards over from 54, so both even and uneven deals are
  // covered.
  for (int n = 4; n <= 7; ++n) {
    for (int run = 0; run < 20; ++run) {
      std::mt19937 rng(seeds());
      Game g;
      std::vector<std::pair<std::string, long long>> players;
      for (int i = 0; i < n; ++i) players.emplace_back(test::seatName(i), i);
      g.start(Settings{}, players);
      g.events.clear();
      ASSERT_TRUE(g.startRound(rng));
      ASSERT_EQ(jsonText(g.events.front(), "t"), "draw_rules");
      // The index walks the queue in step with the rules. Event 0 was the announcement, and each
      // check below consumes one event, so an extra or missing one breaks the walk.
      std::size_t i = 1;
      std::vector<std::string> candidates;
      for (int s = 0; s < n; ++s) candidates.push_back(test::seatName(s));
      std::string winner;
      while (winner.empty()) {
        std::uint32_t best = 0;
        std::vector<std::string> top;
        for (auto const& who : candidates) {
          auto const& e = g.events.at(i++);
          ASSERT_EQ(jsonText(e, "t"), "draw");
          ASSERT_EQ(jsonText(e, "player"), who);
          auto const rank = e["card"][0].get<std::uint32_t>();
          // A higher rank empties the list of leaders before it joins, and an equal one joins
          // them. Draws of 5, 13, 13 and 2 leave the two players with 13.
          if (rank > best) top.clear();
          best = std::max(best, rank);
          if (rank == best) top.push_back(who);
        }
        auto const& e = g.events.at(i++);
        if (top.size() == 1) {
          ASSERT_EQ(jsonText(e, "t"), "draw_winner");
          winner = jsonText(e, "player");
          EXPECT_EQ(winner, top.front());
        } else {
          ASSERT_EQ(jsonText(e, "t"), "draw_tie");
          EXPECT_EQ(e["players"].get<std::vector<std::string>>(), top);
          // Only those tied draw again, in the same order as before.
          candidates = top;
        }
      }
      // Seat names are single letters from A, so "C" gives seat 2.
      int const opener = winner[0] - 'A';
      EXPECT_EQ(g.opener, opener);
      EXPECT_EQ(g.to_act, opener);
      // Adding n before the remainder keeps the result from going negative: with four seats,
      // opener 0 has dealer 3.
      EXPECT_EQ(g.dealer, (opener + n - 1) % n);
      EXPECT_EQ(jsonText(g.events.at(i++), "t"), "round");
      std::vector<Card> all;
      for (int s = 0; s < n; ++s) {
        auto const& e = g.events.at(i++);
        ASSERT_EQ(jsonText(e, "t"), "deal");
        EXPECT_EQ(Game::cardsFrom(e["cards"]), g.seats[static_cast<std::size_t>(s)].hand);
        // The seats right after the dealer get the odd cards.
        int const after = (s - g.dealer - 1 + n) % n;
        // With five seats, 54 cards give ten each and four over. The four seats after the dealer
        // hold eleven, and the dealer, who comes last, holds ten.
        EXPECT_EQ(g.seats[static_cast<std::size_t>(s)].hand.size(), 54u / n + (after < 54 % n ? 1 : 0));
        EXPECT_TRUE(std::is_sorted(g.seats[static_cast<std::size_t>(s)].hand.begin(),
                                   g.seats[static_cast<std::size_t>(s)].hand.end(), handBefore));
        all.insert(all.end(), g.seats[static_cast<std::size_t>(s)].hand.begin(),
                   g.seats[static_cast<std::size_t>(s)].hand.end());
      }
      // Both are sorted alike before comparing, so equality means that the hands together hold
      // each card of the deck once, with none lost or doubled.
      sortHand(all);
      auto full = deck(true);
      sortHand(full);
      EXPECT_EQ(all, full);
      EXPECT_EQ(jsonText(g.events.at(i), "t"), "turn");
      EXPECT_TRUE(g.events.at(i)["open"].get<bool>());
      // The turn must be the last event, with nothing queued behind it.
      EXPECT_EQ(i + 1, g.events.size());
    }
  }
}

// With first set to 1 the lead goes to whoever was dealt the three of suit 2, and no cards are
// drawn for it.
TEST(PresidentRound, ThreeOfSuitTwoLeadsWhenChosen) {
  std::mt19937 rng(std::random_device{}());
  Game g;
  g.start(Settings{0, 1, false, 0}, {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}, {"E", 5}});
  g.startRound(rng);
  auto const& hand = g.seats[static_cast<std::size_t>(g.to_act)].hand;
  EXPECT_NE(std::find(hand.begin(), hand.end(), Card{3, 2}), hand.end());
  EXPECT_EQ(std::count_if(g.events.begin(), g.events.end(), [](auto const& e) { return jsonText(e, "t") == "draw"; }),
            0);
}

// Round 2 after president 0, vice-president 1, vice-scum 2, scum 3: the scum
// deals, and the titles swap cards before the president leads.
TEST(PresidentRound, LaterRoundsExchangeBetweenTitles) {
  std::mt19937 rng(std::random_device{}());
  // Four seats have one title each. Six add two citizens in the middle, who take no part in the
  // exchange.
  for (int n : {4, 6}) {
    Game g;
    std::vector<std::pair<std::string, long long>> players;
    for (int i = 0; i < n; ++i) players.emplace_back(test::seatName(i), i);
    g.start(Settings{}, players);
    // The round number and the titles are set by hand, so that startRound takes the path of a
    // later round without a whole game being played first.
    g.round = 1;
    std::vector<int> titles{PresidentTitle, VicePresident, ViceScum, Scum};
    if (n == 6) titles = {PresidentTitle, VicePresident, Citizen, Citizen, ViceScum, Scum};
    for (int s = 0; s < n; ++s) g.seats[static_cast<std::size_t>(s)].title = titles[static_cast<std::size_t>(s)];
    g.events.clear();
    g.startRound(rng);
    int const scum = n - 1, vs = n - 2;
    EXPECT_EQ(g.dealer, scum);
    // These are the hands as dealt, taken from the events, because the seats themselves already
    // hold the result of the swaps.
    std::vector<std::vector<Card>> dealt;
    for (auto const& e : g.events)
      if (jsonText(e, "t") == "deal") dealt.push_back(Game::cardsFrom(e["cards"]));
    // Dealing starts at seat 0, so seats 0 and 1 hold the odd cards.
    EXPECT_EQ(dealt[0].size(), 54u / n + (54 % n > 0 ? 1 : 0));
    std::vector<std::string> kinds;
    std::vector<nlohmann::json> swaps;
    for (auto const& e : g.events) {
      kinds.push_back(jsonText(e, "t"));
      if (kinds.back() == "exchange") swaps.push_back(e);
    }
    std::vector<std::string> expected{"round"};
    for (int s = 0; s < n; ++s) expected.push_back("deal");
    expected.insert(expected.end(), {"exchange", "exchange", "exchange", "exchange", "turn"});
    EXPECT_EQ(kinds, expected);
    ASSERT_EQ(swaps.size(), 4u);
    auto const& scumHand = dealt[static_cast<std::size_t>(scum)];
    // Hands rise in power, so the scum's two best cards are the last two, and the strongest is
    // named first.
    EXPECT_EQ(Game::cardsFrom(swaps[0]["cards"]),
              (std::vector<Card>{scumHand[scumHand.size() - 1], scumHand[scumHand.size() - 2]}));
    EXPECT_EQ(jsonText(swaps[0], "from"), test::seatName(scum));
    EXPECT_EQ(jsonText(swaps[0], "to"), "A");
    // The president gives back the two weakest cards of the hand after the scum's have arrived, so
    // that hand is rebuilt and sorted before its first two are compared.
    auto presidentHand = dealt[0];
    presidentHand.insert(presidentHand.end(), scumHand.end() - 2, scumHand.end());
    sortHand(presidentHand);
    EXPECT_EQ(Game::cardsFrom(swaps[1]["cards"]), (std::vector<Card>{presidentHand[0], presidentHand[1]}));
    EXPECT_EQ(jsonText(swaps[2], "from"), test::seatName(vs));
    EXPECT_EQ(jsonText(swaps[2], "to"), "B");
    // The vice pair swaps one card each way, and again the lower title gives first.
    EXPECT_EQ(Game::cardsFrom(swaps[2]["cards"]).size(), 1u);
    EXPECT_EQ(jsonText(swaps[3], "from"), "B");
    EXPECT_EQ(g.to_act, 0);
    EXPECT_TRUE(g.events.back()["open"].get<bool>());
    std::size_t total = 0;
    for (auto const& s : g.seats) {
      total += s.hand.size();
      EXPECT_TRUE(std::is_sorted(s.hand.begin(), s.hand.end(), handBefore));
    }
    EXPECT_EQ(total, 54u);
    // Two cards went out for the two that came in, so the president's hand is as large as it was
    // dealt.
    EXPECT_EQ(g.seats[0].hand.size(), dealt[0].size());
  }
}

TEST(PresidentPlays, WhatMayBePlayed) {
  struct Case {
    std::vector<Card> top;
    std::vector<Card> cards;
    bool revolution;
    bool ok;
  };
  std::vector<Card> const hand{{3, 0}, {3, 1}, {4, 2}, {5, 0}, {13, 1}, {13, 2}, {1, 0}, {2, 3}, kFirstJoker, kSecondJoker};
  std::vector<Card> const aces{{1, 0}, {1, 1}, {1, 2}, {1, 3}};
  // A lead is a group of one rank, held in the hand and without the same card twice; jokers do not
  // mix with other ranks. A follow must match the count and be stronger, but a joker beats any
  // group without one, even four aces, and nothing beats a joker. In a revolution a three beats a
  // four and a two no longer beats an ace.
  for (Case const& c : std::vector<Case>{
           {aces, {kFirstJoker}, false, true},
           {{{3, 3}}, {kFirstJoker, kSecondJoker}, false, true},
           {{kFirstJoker}, {kSecondJoker}, false, false},
           {{kFirstJoker}, {{2, 3}}, false, false},
           {{}, {kFirstJoker, {13, 1}}, false, false},
           {{}, {{3, 0}, {4, 2}}, false, false},
           {{}, {{3, 0}, {3, 1}, {4, 2}, {5, 0}, {13, 1}}, false, false},
           {{}, {{7, 0}}, false, false},
           {{}, {{3, 0}, {3, 0}}, false, false},
           {{}, {}, false, false},
           {{}, {{13, 1}, {13, 2}}, false, true},
           {{{1, 1}}, {{2, 3}}, false, true},
           {{{13, 0}}, {{1, 0}}, false, true},
           {{{13, 0}}, {{13, 1}}, false, false},
           {{{12, 0}, {12, 1}}, {{13, 1}}, false, false},
           {{{12, 0}, {12, 1}}, {{13, 1}, {13, 2}}, false, true},
           {{{4, 0}}, {{3, 0}}, true, true},
           {{{5, 1}}, {{4, 2}}, true, true},
           {{{2, 0}}, {{1, 0}}, true, true},
           {{{3, 2}}, {{2, 3}}, true, false},
           {{{1, 1}}, {{2, 3}}, true, false},
       }) {
    Game g = stacked(Stack{{hand, {{9, 0}}}, c.top, c.top.empty() ? -1 : 1, 0, 0, true, c.revolution});
    EXPECT_EQ(g.canPlay(0, c.cards), c.ok) << Game::cardsJson(c.top) << " <- " << Game::cardsJson(c.cards);
  }
  Game g = stacked(Stack{{hand, {{9, 0}}}});
  // Only two hands are stacked, so seats 2 and -1 do not exist and must be refused, not looked up.
  EXPECT_FALSE(g.canPlay(2, {{9, 0}}));
  EXPECT_FALSE(g.canPlay(-1, {{9, 0}}));
}

TEST(PresidentPlays, CanBeat) {
  struct Case {
    std::vector<Card> hand;
    std::vector<Card> top;
    bool ok;
  };
  // An empty hand cannot play even on an empty table. A pair inside a larger hand is enough to
  // beat a pair, but a higher pair is no answer to three nines.
  for (Case const& c : std::vector<Case>{
           {{{3, 0}}, {}, true},
           {{}, {}, false},
           {{kFirstJoker}, {{2, 0}, {2, 1}}, true},
           {{kFirstJoker}, {kSecondJoker}, false},
           {{{10, 0}, {11, 0}, {11, 1}}, {{9, 0}, {9, 1}}, true},
           {{{10, 0}, {10, 1}, {8, 0}}, {{9, 0}, {9, 1}, {9, 2}}, false},
           {{{8, 0}, {8, 1}}, {{9, 0}}, false},
       }) {
    Game g = stacked(Stack{{c.hand, {{9, 3}}}, c.top, c.top.empty() ? -1 : 1, 0});
    EXPECT_EQ(g.canBeat(0), c.ok) << Game::cardsJson(c.hand) << " on " << Game::cardsJson(c.top);
  }
}

TEST(PresidentPlays, RefusalsChangeNothing) {
  Game g = stacked(Stack{{{{5, 0}, {6, 0}}, {{7, 0}, {8, 0}}, {{9, 0}}}, {}, -1, 0});
  // The snapshot is compared after all the refusals, so a move that changed the state before
  // failing would be caught. The flag is switched back first because it is part of the test's own
  // doing.
  auto const before = g.save();
  EXPECT_FALSE(g.pass(0));  // leading
  EXPECT_FALSE(g.play(1, {{7, 0}}));  // not the seat to act
  EXPECT_FALSE(g.play(0, {{7, 0}}));  // not in the hand
  g.going = false;
  EXPECT_FALSE(g.play(0, {{5, 0}}));
  g.going = true;
  EXPECT_EQ(g.save(), before);
  EXPECT_TRUE(g.events.empty());
}

TEST(PresidentPlays, RevolutionFlipsOnFourOfAKindWhenAllowed) {
  std::vector<Card> const sevens{{7, 0}, {7, 1}, {7, 2}, {7, 3}};
  std::vector<Card> const nines{{9, 0}, {9, 1}, {9, 2}, {9, 3}};
  // Seat 0 keeps a three besides its sevens, so it is not out after the first play and can lead
  // again.
  Stack s{{{sevens[0], sevens[1], sevens[2], sevens[3], {3, 0}}, {nines[0], nines[1], nines[2], nines[3], {4, 0}},
           {{5, 0}, {6, 0}}}};
  s.revolutionRule = true;
  s.trick = 1;
  Game g = stacked(s);
  ASSERT_TRUE(g.play(0, sevens));
  EXPECT_EQ(drain(g), (std::vector<std::string>{"play", "revolution", "turn"}));
  EXPECT_TRUE(g.revolution);
  // During the revolution nines are weaker than sevens.
  EXPECT_FALSE(g.canPlay(1, nines));
  // Under mode 1 two passes among three players end the trick, which gives seat 0 the lead again.
  ASSERT_TRUE(g.pass(1));
  ASSERT_TRUE(g.pass(2));
  drain(g);
  ASSERT_TRUE(g.play(0, {{3, 0}}));
  EXPECT_EQ(drain(g), (std::vector<std::string>{"play", "out", "turn"}));
  // The same cards with the rule switched off: four of a kind is then an ordinary play and queues
  // no "revolution".
  s.revolutionRule = false;
  Game plain = stacked(s);
  ASSERT_TRUE(plain.play(0, sevens));
  EXPECT_EQ(drain(plain), (std::vector<std::string>{"play", "turn"}));
  EXPECT_FALSE(plain.revolution);
}

// Plays the given moves ("p" + seat index: pass; else the cards) and returns
// the events.
struct Move {
  int seat;
  std::vector<Card> cards;  // empty: pass
};

// The queue is drained once after the last move, so the result covers all the moves given, along
// with anything queued before them. A refused move is reported with its seat, and the rest are
// still tried.
std::vector<std::string> run(Game& g, std::vector<Move> const& moves) {
  for (Move const& m : moves) {
    bool const ok = m.cards.empty() ? g.pass(m.seat) : g.play(m.seat, m.cards);
    EXPECT_TRUE(ok) << "seat " << m.seat << " " << Game::cardsJson(m.cards);
  }
  return drain(g);
}

TEST(PresidentTricks, ModeZeroEndsAfterOneTurnEach) {
  // Five players: after the lead exactly four turns follow.
  Stack s{{{{4, 0}, {13, 0}}, {{5, 0}, {13, 1}}, {{6, 0}, {13, 2}}, {{8, 0}, {13, 3}}, {{9, 0}, {12, 3}}}};
  Game g = stacked(s);
  run(g, {{0, {{4, 0}}}, {1, {}}, {2, {{6, 0}}}, {3, {}}});
  EXPECT_EQ(g.to_act, 4);
  // Seat 4 takes the fourth turn after the lead, so its pass closes the trick. Seat 2 wins with
  // its six although it has had only one turn.
  EXPECT_EQ(run(g, {{4, {}}}), (std::vector<std::string>{"pass", "trick_won", "turn"}));
  EXPECT_EQ(g.to_act, 2);
  EXPECT_TRUE(g.top.empty());
  // The fourth turn ends the trick whether it is a pass or a play.
  Game h = stacked(s);
  run(h, {{0, {{4, 0}}}, {1, {}}, {2, {}}, {3, {}}});
  EXPECT_EQ(run(h, {{4, {{9, 0}}}}), (std::vector<std::string>{"play", "trick_won", "turn"}));
  // A play on the closing turn takes the trick at once, without anybody getting to answer it.
  EXPECT_EQ(h.to_act, 4);
}

TEST(PresidentTricks, ModeOneGoesOnUntilAllButTheTopPass) {
  Stack s{{{{4, 0}, {12, 0}, {13, 0}}, {{5, 0}, {13, 1}}, {{6, 0}, {13, 2}}, {{8, 0}, {13, 3}}}};
  s.trick = 1;
  Game g = stacked(s);
  // B's five is on top after two plays. C, D and A then pass in a row, which is everyone but B,
  // and the trick is B's.
  EXPECT_EQ(run(g, {{0, {{4, 0}}}, {1, {{5, 0}}}, {2, {}}, {3, {}}, {0, {}}}),
            (std::vector<std::string>{"play", "turn", "play", "turn", "pass", "turn", "pass", "turn", "pass",
                                      "trick_won", "turn"}));
  EXPECT_EQ(g.to_act, 1);
  // Had A played instead, B could play again, and C who passed may play.
  Game h = stacked(s);
  // A's king starts the count of passes again. C and D passed on the five, yet they are asked once
  // more, and the trick stays open until B, C and D have all passed on the king.
  run(h, {{0, {{4, 0}}}, {1, {{5, 0}}}, {2, {}}, {3, {}}, {0, {{13, 0}}}, {1, {}}, {2, {}}});
  EXPECT_EQ(h.to_act, 3);
  EXPECT_EQ(run(h, {{3, {}}}), (std::vector<std::string>{"pass", "trick_won", "turn"}));
  EXPECT_EQ(h.to_act, 0);
}

TEST(PresidentTricks, ModeTwoPassedPlayersSitOut) {
  Stack s{{{{4, 0}, {13, 0}}, {{5, 0}, {13, 1}}, {{6, 0}, {13, 2}}, {{8, 0}, {12, 3}}}};
  s.trick = 2;
  Game g = stacked(s);
  run(g, {{0, {{4, 0}}}, {1, {}}, {2, {{6, 0}}}, {3, {}}});
  // A has not passed yet; once A passes, everyone but C has.
  EXPECT_EQ(g.to_act, 0);
  // B and D passed earlier in the trick and stay out of it, so A's pass leaves C alone, and C wins
  // without another round of passes.
  EXPECT_EQ(run(g, {{0, {}}}), (std::vector<std::string>{"pass", "trick_won", "turn"}));
  EXPECT_EQ(g.to_act, 2);
  Game h = stacked(s);
  // Only B passes here, while C and D both play. After A's king the turn therefore goes past B to
  // C.
  run(h, {{0, {{4, 0}}}, {1, {}}, {2, {{6, 0}}}, {3, {{8, 0}}}});
  EXPECT_EQ(h.to_act, 0);
  run(h, {{0, {{13, 0}}}});
  EXPECT_EQ(h.to_act, 2);  // B passed earlier and is skipped
}

TEST(PresidentRoundEnd, AWinnerWhoWentOutHandsTheLeadOn) {
  // C leads its only card and goes out, but its ten stays on the table to be beaten.
  Stack s{{{{4, 0}, {9, 0}}, {{5, 0}, {6, 0}}, {{10, 0}}, {{3, 1}, {11, 1}}}, {}, -1, 2};
  s.trick = 1;
  Game g = stacked(s);
  EXPECT_EQ(run(g, {{2, {{10, 0}}}}), (std::vector<std::string>{"play", "out", "turn"}));
  EXPECT_EQ(g.seats[2].place, 1);
  // All three players left must pass, as the top seat no longer plays. D could have laid its jack
  // but passes too. C wins the trick without cards to lead, so the lead moves on to the next seat,
  // D.
  EXPECT_EQ(run(g, {{3, {}}, {0, {}}, {1, {}}}),
            (std::vector<std::string>{"pass", "turn", "pass", "turn", "pass", "trick_won", "turn"}));
  EXPECT_EQ(g.to_act, 3);
}

TEST(PresidentRoundEnd, LastTwoPlayersEndTheRound) {
  // Seats 2 and 3 have no cards, and their places and the finished count are filled in below as if
  // they had already gone out.
  Stack s{{{{4, 0}}, {{5, 0}, {6, 0}}, {}, {}}, {}, -1, 0};
  s.trick = 0;
  Game g = stacked(s);
  g.seats[2].place = 1;
  g.seats[3].place = 2;
  g.finished = 2;
  auto const kinds = run(g, {{0, {{4, 0}}}});
  // A's last card leaves only B. B is put out as well, with two cards still in hand, which is why
  // "out" comes twice before the end: A gets place 3 and B place 4.
  EXPECT_EQ(kinds, (std::vector<std::string>{"play", "out", "out", "round_end"}));
  EXPECT_FALSE(g.going);
  EXPECT_EQ(g.to_act, -1);
  EXPECT_TRUE(g.top.empty());
  EXPECT_EQ(g.seats[0].place, 3);
  EXPECT_EQ(g.seats[1].place, 4);
}

TEST(PresidentRoundEnd, TitlesByPlace) {
  struct Case {
    int n;
    std::vector<int> places;  // by seat
    std::vector<int> titles;  // by seat
    std::vector<int> points;  // by seat
  };
  // First place earns title 1 and five points, second title 2 and two points, last title 5 and
  // none. Next to last gets title 4 and one point, the places between title 3 and one point. With
  // three players the middle one counts as second, so title 4 is not given.
  for (Case const& c : std::vector<Case>{
           {4, {2, 4, 1, 3}, {2, 5, 1, 4}, {2, 0, 5, 1}},
           {7, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 3, 3, 4, 5}, {5, 2, 1, 1, 1, 1, 0}},
           {3, {1, 2, 3}, {1, 2, 5}, {5, 2, 0}},
       }) {
    Stack s;
    for (int i = 0; i < c.n; ++i) s.hands.push_back({});
    Game g = stacked(s);
    for (int i = 0; i < c.n; ++i) {
      // endRound is called directly, so the seats are marked out and given their places here, as
      // play would have done.
      g.seats[static_cast<std::size_t>(i)].out = true;
      g.seats[static_cast<std::size_t>(i)].place = c.places[static_cast<std::size_t>(i)];
      g.seats[static_cast<std::size_t>(i)].points = 10;
    }
    g.endRound();
    auto const& end = g.events.back();
    ASSERT_EQ(jsonText(end, "t"), "round_end");
    std::vector<std::string> order;
    for (auto const& r : end["results"]) order.push_back(jsonText(r, "player"));
    // Turns places by seat into seats by place: places 2, 4, 1, 3 give the order C, A, D, B in
    // which the results must be listed.
    std::vector<std::string> expected(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i)
      expected[static_cast<std::size_t>(c.places[static_cast<std::size_t>(i)] - 1)] = test::seatName(i);
    EXPECT_EQ(order, expected);
    for (int i = 0; i < c.n; ++i) {
      auto const& seat = g.seats[static_cast<std::size_t>(i)];
      EXPECT_EQ(seat.title, c.titles[static_cast<std::size_t>(i)]) << c.n << " seat " << i;
      // Each seat starts from 10, which shows that the points are added to the earlier ones and do
      // not replace them.
      EXPECT_EQ(seat.points, 10 + c.points[static_cast<std::size_t>(i)]) << c.n << " seat " << i;
    }
  }
}

}  // namespace
}  // namespace orv::president
