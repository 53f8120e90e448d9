/*
 * Checks blackjack hand scoring, the JSON form of cards and the offline leaderboard's weekly and
 * all-time places. Hands run through a table of expected results, while the leaderboard test fills
 * one local storage and asks for places at fixed times, so no clock is involved.
 */
#include <gtest/gtest.h>

#include "frame/offline_leaderboard.h"
#include "games/cards/card.h"
#include "base/storage.h"

namespace orv::blackjack {
namespace {

TEST(Card, BlackjackTotals) {
  struct Case {
    std::vector<Card> cards;
    bool split;
    int total;
    bool soft, natural, bust;
  };
  Card ace{1, 0}, six{6, 1}, ten{10, 2}, king{13, 3}, queen{12, 0}, five{5, 1}, nine{9, 2};
  // An ace counts 11 while the hand stays within 21, otherwise 1: ace, six, ten would be 27, so it
  // is a hard 17. Two aces make 11 + 1 = 12, still soft. Ace and king after a split total 21 but
  // are not a natural.
  std::vector<Case> cases = {
      {{ace, king}, false, 21, true, true, false},
      {{ace, king}, true, 21, true, false, false},
      {{ace, six}, false, 17, true, false, false},
      {{ace, six, ten}, false, 17, false, false, false},
      {{ace, ace}, false, 12, true, false, false},
      {{ace, ace, nine}, false, 21, true, false, false},
      {{ace, five, five}, false, 21, true, false, false},
      {{king, queen, five}, false, 25, false, false, true},
      {{}, false, 0, false, false, false},
  };
  for (auto const& c : cases) {
    EXPECT_EQ(handTotal(c.cards), c.total);
    EXPECT_EQ(isSoft(c.cards), c.soft);
    EXPECT_EQ(isNatural(c.cards, c.split), c.natural);
    EXPECT_EQ(isBust(c.cards), c.bust);
  }
}

TEST(Card, JsonIsRankSuitPairAndRejectsOthers) {
  EXPECT_EQ(cardJson({12, 3}).dump(), "[12,3]");
  EXPECT_EQ(cardFromJson(nlohmann::json::parse("[0,2]")), (Card{0, 2}));
  // Ranks run 0 to 13 and suits 0 to 3, both as JSON integers in an array of exactly two.
  for (char const* bad : {"[14,0]", "[1,4]", "[-1,0]", "[1]", "[1,2,3]", "{}", "[1.5,2]", "[\"1\",2]"})
    EXPECT_FALSE(cardFromJson(nlohmann::json::parse(bad))) << bad;
  // One bad card rejects the whole list, not just that entry.
  EXPECT_FALSE(cardsFromJson(nlohmann::json::parse("[[1,0],[99,0]]")));
  EXPECT_EQ(cardsFromJson(nlohmann::json::parse("[[1,0],[13,3]]"))->size(), 2u);
}

TEST(OfflineLeaderboard, WeekStartAndPlaces) {
  long long monday = 1796601600;  // 2026-12-07 00:00 UTC, a Monday
  EXPECT_EQ(leaderboard::weekStart(monday), monday);
  EXPECT_EQ(leaderboard::weekStart(monday + 7 * 86400 - 60), monday);  // Sunday 23:59

  Storage storage;
  auto place = leaderboard::offlinePlace(storage, "blackjack", 40, monday + 100);
  EXPECT_EQ(place.best, 40);
  EXPECT_EQ(place.week, 1);
  EXPECT_EQ(place.all, 1);

  // 60 last week, then 50, 40, 30 this week: ties share the better place.
  storage.game("blackjack")["scores"] = nlohmann::json::parse(
      R"([{"score":60,"when":1796601000},{"score":50,"when":1796601700},
          {"score":40,"when":1796601800},{"score":30,"when":1796601900}])");
  // Only 50 beats 40 this week, giving place 2; last week's 60 also counts overall, giving place
  // 3. The stored 40 ties and pushes nothing down.
  place = leaderboard::offlinePlace(storage, "blackjack", 40, monday + 1000);
  EXPECT_EQ(place.best, 60);
  EXPECT_EQ(place.week, 2);
  EXPECT_EQ(place.all, 3);
  EXPECT_EQ(leaderboard::offlineWeekBest(storage, "blackjack", monday + 1000), 50);
  // Eight days on is the next week, which has no scores, so the best is 0.
  EXPECT_EQ(leaderboard::offlineWeekBest(storage, "blackjack", monday + 8 * 86400), 0);
}

}  // namespace
}  // namespace orv::blackjack
