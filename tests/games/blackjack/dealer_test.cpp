/*
 * Checks which recorded takes the dealer queues for each event at the table, and how often. The
 * choice is random, so the tests either repeat a call and gather the keys it queued, or rely on a
 * rule that holds for each single call. Nothing is played to its end: the keys are read straight
 * from the speech queue, which is emptied before each measured call. The dealer keeps its last
 * take between calls, so one call can influence the next.
 */
#include "games/blackjack/dealer.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "base/json.h"
#include "table_fixture.h"

namespace orv::blackjack {
namespace {

using Strings = std::vector<std::string>;

// Each test gets its own dealer over the blackjack test context; the two helpers turn a call into
// the keys it queued.
class DealerTest : public test::BlackjackTest {
 protected:
  Dealer dealer = Dealer::seeded(Speech::Owner::make());

  // The keys of the takes queued by `fn`, run on an empty queue.
  Strings takesOf(std::function<void()> const& fn) {
    // What an earlier call left would be counted again, and would also put a "pause" in front of
    // the new take.
    speech.stopAll();
    fn();
    return queuedTakes();
  }
  // How often each key was queued over `runs` calls of `fn`.
  std::map<std::string, int> tally(int runs, std::function<void()> const& fn) {
    std::map<std::string, int> seen;
    // Counts takes, not calls: a call that queues a remark, a pause and a line adds one to three
    // different keys.
    for (int i = 0; i < runs; ++i)
      for (auto const& key : takesOf(fn)) ++seen[key];
    return seen;
  }
};

Card const kAceHearts{1, 0}, kTenDiamonds{10, 1}, kKingClubs{13, 2}, kQueenHearts{12, 0}, kSixSpades{6, 3}, kSevenHearts{7, 0};

TEST_F(DealerTest, NeverQueuesTheSameTakeTwiceInARow) {
  // "place_your_bets" has two takes, "action" one.
  std::filesystem::path previous;
  for (int i = 0; i < 20; ++i) {
    // Emptied each time so that the size below is exactly one, without a pause or the previous
    // take.
    speech.stopAll();
    dealer.say(ctx, {"place_your_bets"});
    ASSERT_EQ(speech.queued().size(), 1u);
    EXPECT_NE(dealer.last, previous);
    previous = dealer.last;
  }
  // The comma runs say() first and then reads last, so single holds the take that was just queued.
  std::filesystem::path const single = (dealer.say(ctx, {"action"}), dealer.last);
  dealer.say(ctx, {"action"});
  // With a single take to choose from, the dealer repeats it rather than staying silent.
  EXPECT_EQ(dealer.last, single);

  // The take just heard is skipped even when another call lists it.
  for (int i = 0; i < 20; ++i) {
    dealer.say(ctx, {"action"});
    dealer.say(ctx, {"action", "deal"});
    EXPECT_EQ(keyOf(dealer.last), "deal");
  }
}

TEST_F(DealerTest, GathersEveryKeyWithEqualWeight) {
  auto const seen = tally(3000, [&] { dealer.say(ctx, {"deal", "wager", "chip_down"}); });
  // Three keys and no fourth: a "pause" would show here if the queue were not emptied between
  // calls.
  ASSERT_EQ(seen.size(), 3u);
  // Each about 1000 times; the no-repetition rule moves weight only between
  // the three.
  for (auto const& [key, n] : seen) EXPECT_NEAR(n, 1000, 200) << key;
}

TEST_F(DealerTest, SeparatesTakesButNeverARanksSuit) {
  EXPECT_EQ(takesOf([&] {
              dealer.say(ctx, {"deal"});
              dealer.say(ctx, {"wager"});
            }),
            (Strings{"deal", "pause", "wager"}));
  // Text queued by the top voice is not a take of the dealer's, so no pause comes between the two.
  EXPECT_EQ(takesOf([&] {
              ctx.topVoice().say("text");
              dealer.say(ctx, {"deal"});
            }),
            Strings{"deal"});
  EXPECT_EQ(takesOf([&] { dealer.card(ctx, Card{12, 3}); }), (Strings{"rank_12", "suit_3"}));
  EXPECT_FALSE(dealer.joined);
  // The pause goes before the rank only; rank and suit stay together even when something is queued
  // ahead of them.
  EXPECT_EQ(takesOf([&] {
              dealer.say(ctx, {"deal"});
              dealer.card(ctx, kAceHearts);
            }),
            (Strings{"deal", "pause", "rank_1", "suit_0"}));
}

TEST_F(DealerTest, ChancesOfOneAlwaysSpeakAndOfFourAQuarterOfTheTime) {
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(takesOf([&] { dealer.sometimes(ctx, 1, {"deal"}); }).size(), 1u);
    // line() reports whether it queued anything. takesOf() serves here only to start from an empty
    // queue, and its keys are dropped.
    bool queued = false;
    takesOf([&] { queued = dealer.line(ctx, "gift", 1); });
    EXPECT_TRUE(queued);
  }
  int spoken = 0;
  for (int i = 0; i < 4000; ++i) spoken += takesOf([&] { dealer.sometimes(ctx, 4, {"deal"}); }).size();
  // A chance of four over 4000 calls gives 1000 on average, with a deviation of the square root of
  // 4000 × 1/4 × 3/4, about 27.4; five of those are 137.
  EXPECT_NEAR(spoken, 1000, 140);  // five standard deviations
  EXPECT_FALSE(dealer.line(ctx, "no_such_line", 1));
}

TEST_F(DealerTest, NumberedLinesLeaveOutTheExcludedNumbers) {
  // The third blackjack line speaks of a face card; the sixth bust line of
  // busting by one.
  auto lines = [&](std::function<void()> const& fn) {
    // The set of keys heard over 300 calls. One call proves nothing about a random choice, so a
    // line counts as left out when it is missing from all of them.
    std::set<std::string> keys;
    for (auto const& [key, n] : tally(300, fn)) keys.insert(key);
    return keys;
  };
  // A ten is worth as much as a king but is no face card, so the third line must not come with it.
  EXPECT_FALSE(lines([&] { dealer.natural(ctx, {kAceHearts, kTenDiamonds}); }).contains("line_blackjack_3"));
  EXPECT_TRUE(lines([&] { dealer.natural(ctx, {kAceHearts, kKingClubs}); }).contains("line_blackjack_3"));
  // 10 + 6 + 6 is 22, over by one, so the sixth line may come; 10 + 6 + 7 is 23 and excludes it.
  EXPECT_TRUE(lines([&] { dealer.afterDraw(ctx, {kTenDiamonds, kSixSpades, kSixSpades}, true); }).contains("line_bust_6"));
  EXPECT_FALSE(lines([&] { dealer.afterDraw(ctx, {kTenDiamonds, kSixSpades, kSevenHearts}, true); }).contains("line_bust_6"));
  // A bot's bust gets no numbered line at all.
  for (auto const& key : lines([&] { dealer.afterDraw(ctx, {kTenDiamonds, kSixSpades, kSixSpades}, false); }))
    EXPECT_FALSE(key.starts_with("line_")) << key;
  EXPECT_TRUE(lines([&] { dealer.natural(ctx, {Card{11, 3}, kAceHearts}); }).contains("jack_black"));
}

TEST_F(DealerTest, RemarksFollowTheHand) {
  struct Case {
    char const* what;
    std::function<void()> call;
    std::set<std::string> allowed;  // every key it may queue
    std::set<std::string> needed;   // keys it must queue at least once in 200 calls
  };
  bool whale = false;
  // A row with two empty sets demands silence. Where "pause" is allowed, a remark may be followed
  // by a further line. Seats count from zero, so seat 0 is "player_1", and seat 2 of 3 is the
  // last. The whale row sets the flag again inside each call, so the dealer meets a player already
  // called one.
  std::vector<Case> cases = {
      {"soft 17 stands", [&] { dealer.dealerStands(ctx, {kAceHearts, kSixSpades}); }, {"stand_17"}, {"stand_17"}},
      {"18 is silent", [&] { dealer.dealerStands(ctx, {kTenDiamonds, Card{8, 0}}); }, {}, {}},
      {"ten and queen", [&] { dealer.dealt(ctx, {kTenDiamonds, kQueenHearts}); }, {"pair"}, {"pair"}},
      {"ace and ten", [&] { dealer.dealt(ctx, {kAceHearts, kTenDiamonds}); }, {}, {}},
      {"big win", [&] { dealer.result(ctx, 100, false, false); },
       {"wonderful_big", "fantastic", "awesome", "wonderful", "line_big_win_1", "line_big_win_2", "pause"},
       {"line_big_win_1"}},
      {"blackjack", [&] { dealer.result(ctx, 15, true, false); },
       {"wonderful_big", "fantastic", "awesome", "wonderful"}, {"wonderful"}},
      {"all bust", [&] { dealer.result(ctx, -20, false, true); }, {}, {}},
      {"push", [&] { dealer.result(ctx, 0, false, false); },
       {"push", "tie", "stand_off", "line_push_1", "line_push_2", "pause"}, {"tie"}},
      {"seat 0 of 3", [&] { dealer.seat(ctx, 0, 3); }, {"player_1", "first_base"}, {"first_base"}},
      {"last seat", [&] { dealer.seat(ctx, 2, 3); }, {"player_3", "third_base", "anchor_man", "anchor"}, {"anchor"}},
      {"seat 7", [&] { dealer.seat(ctx, 7, 8); }, {}, {}},
      {"split tens", [&] { dealer.splits(ctx, kKingClubs, 1); }, {"splitting_paint"}, {"splitting_paint"}},
      {"resplit aces", [&] { dealer.splits(ctx, kAceHearts, 2); }, {"re_split_aces"}, {"re_split_aces"}},
      {"still a whale", [&] { dealer.afterHand(ctx, 0, 12000, whale = true); }, {}, {}},
  };
  for (auto const& c : cases) {
    std::set<std::string> seen;
    for (auto const& [key, n] : tally(200, c.call)) seen.insert(key);
    // The two checks work in opposite directions: nothing outside allowed may turn up, and each
    // needed key must turn up at least once.
    for (auto const& key : seen) EXPECT_TRUE(c.allowed.contains(key)) << c.what << ": " << key;
    for (auto const& key : c.needed) EXPECT_TRUE(seen.contains(key)) << c.what << ": " << key;
  }
}

TEST_F(DealerTest, CallsAWhaleOnceEachTimeTheBalanceClimbsThere) {
  // afterHand() changes this flag through the argument, and the caller keeps it from hand to hand.
  // At 10000 it is set and the call is spoken; at 15000 it is already set, so there is silence; at
  // 9990 it is cleared, which lets 10010 speak again.
  bool whale = false;
  auto whaleSaid = [&](long long balance) {
    auto const keys = takesOf([&] { dealer.afterHand(ctx, 0, balance, whale); });
    return !keys.empty();
  };
  EXPECT_TRUE(whaleSaid(10000));
  EXPECT_TRUE(whale);
  EXPECT_FALSE(whaleSaid(15000));
  EXPECT_FALSE(whaleSaid(9990));
  EXPECT_FALSE(whale);
  EXPECT_TRUE(whaleSaid(10010));
  EXPECT_EQ(takesOf([&] { dealer.afterHand(ctx, 6, 100, whale); }), Strings{"you_are_barred"});
}

TEST(DealerGreeting, PartOfDayByLocalHour) {
  // The rows are the first and last hours of each part of the day, where a wrong comparison would
  // show; 23 is still evening and night starts at 0.
  std::vector<std::pair<int, std::string>> const cases = {
      {0, "night"}, {4, "night"}, {5, "morning"}, {11, "morning"}, {12, "afternoon"}, {17, "afternoon"},
      {18, "evening"}, {23, "evening"}};
  for (auto const& [hour, part] : cases) EXPECT_EQ(partOfDay(hour), part) << hour;
}

TEST_F(DealerTest, GreetsAPlayerWithABalanceAsMetAndRemembersTheMeeting) {
  struct Case {
    nlohmann::json stored;
    Arrival arrival;
    std::string word;  // first or back; empty: a line of its own
    bool newGame;
  };
  // A stored balance or the metVerlo flag is enough for a "back" greeting; an empty record gets
  // "first". "new_game" closes the greeting for a new game but not for joining a table.
  std::vector<Case> const cases = {
      {nlohmann::json::object(), Arrival::NewGame, "first", true},
      {{{"balance", 40}}, Arrival::Join, "back", false},
      {{{"metVerlo", true}}, Arrival::NewGame, "back", true},
      {nlohmann::json::object(), Arrival::MidHand, "", false},
      {nlohmann::json::object(), Arrival::Resume, "", false},
  };
  for (auto const& c : cases) {
    storage.games["blackjack"] = c.stored;
    Strings const keys = takesOf([&] { dealer.welcome(ctx, c.arrival); });
    ASSERT_FALSE(keys.empty());
    if (c.word.empty()) {
      EXPECT_TRUE(keys[0] == "line_midhand_1" || keys[0] == "line_midhand_2" || keys[0].starts_with("line_resume_"))
          << keys[0];
      // Arriving in the middle of a hand or resuming leaves the record as it was, so a later
      // greeting can still be the first.
      EXPECT_EQ(storage.games["blackjack"], c.stored);
      continue;
    }
    EXPECT_TRUE(keys[0].starts_with("line_" + c.word + "_")) << keys[0];
    EXPECT_EQ(keys.back() == "new_game", c.newGame);
    // The flag is written after either greeting, also for the player known only by a balance.
    EXPECT_TRUE(jsonFlag(storage.games["blackjack"], "metVerlo", false));
  }
}

TEST_F(DealerTest, GoodbyeTellsWhetherATakeWasQueued) {
  EXPECT_TRUE(dealer.goodbye(ctx));
  lang.code = "xx";  // falls back to English
  EXPECT_TRUE(dealer.goodbye(ctx));
  // For 6 there is nothing to return, so a caller has to check the pointer before using it.
  EXPECT_EQ(dealer.count(ctx, 6), nullptr);
}

}  // namespace
}  // namespace orv::blackjack
