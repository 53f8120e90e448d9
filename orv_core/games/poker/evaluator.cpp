/*
 * Ranks a set of cards as a category from 0 (high card) to 9 (royal flush), with up to five ranks
 * that break ties. evaluatePlain() gathers counts per rank and suit and bit masks in one pass,
 * then tests the categories from the strongest down, so the first match is the answer. Cards hold
 * the ace as 1, and high() turns it into 14 for all comparisons.
 */
#include "games/poker/evaluator.h"

namespace orv::poker {

namespace {

constexpr std::uint32_t kRoyal = 0x7c00;             // ranks 10 to 14
constexpr std::uint32_t kWheel = (1u << 14) | 0x3c;  // ace, 2, 3, 4, 5

// The top card of the best run of five in `mask`, 5 for the wheel, else 0.
// Runs are tried from `top` down.
std::uint32_t straightTop(std::uint32_t mask, int top) {
  // For t = 9 the shift brings ranks 5 to 9 to the low five bits. The wheel needs its own test
  // because the ace is only at bit 14.
  for (int t = top; t >= 6; --t)
    if (((mask >> (t - 4)) & 0x1f) == 0x1f) return static_cast<std::uint32_t>(t);
  return (mask & kWheel) == kWheel ? 5 : 0;
}

// Fills `s.ranks` from place `from` with the highest present ranks other
// than `skipA` and `skipB`, until `upTo` places are filled.
void kickers(Strength& s, int const (&count)[15], int from, int upTo, int skipA, int skipB) {
  int place = from;
  for (int r = 14; r >= 2 && place < upTo; --r)
    if (count[r] > 0 && r != skipA && r != skipB) s.ranks[place++] = static_cast<std::uint32_t>(r);
}

}  // namespace

int high(int rank) { return rank == 1 ? 14 : rank; }

std::vector<Card> deck() {
  std::vector<Card> cards;
  cards.reserve(52);
  for (std::uint32_t suit = 0; suit < 4; ++suit)
    for (std::uint32_t rank = 1; rank <= 13; ++rank) cards.push_back(Card{rank, suit});
  return cards;
}

Strength evaluatePlain(std::span<Card const> cards) {
  int count[15] = {};
  std::uint32_t suitMask[4] = {};
  int suitCount[4] = {};
  std::uint32_t all = 0;
  for (Card c : cards) {
    // Cards outside the deck are skipped, which also keeps the array indexes below in range.
    if (c.rank < 1 || c.rank > 13 || c.suit > 3) continue;
    int const r = high(static_cast<int>(c.rank));
    ++count[r];
    suitMask[c.suit] |= 1u << r;
    ++suitCount[c.suit];
    all |= 1u << r;
  }

  Strength flush;
  bool flushNoted = false;
  for (int suit = 0; suit < 4 && !flushNoted; ++suit) {
    if (suitCount[suit] < 5) continue;
    std::uint32_t const mask = suitMask[suit];
    if ((mask & kRoyal) == kRoyal) return Strength{9, {14, 0, 0, 0, 0}};
    // Starts at 13, as an ace-high run has just been returned as royal.
    if (std::uint32_t const top = straightTop(mask, 13)) return Strength{8, {top, 0, 0, 0, 0}};
    flush.category = 5;
    int place = 0;
    for (int r = 14; r >= 2 && place < 5; --r)
      if (mask & (1u << r)) flush.ranks[place++] = static_cast<std::uint32_t>(r);
    // Kept aside rather than returned, since four of a kind and a full house rank above it.
    flushNoted = true;
  }

  // Groups by count, higher counts first, higher ranks first among equal
  // counts: the stable sort of a high-to-low scan.
  struct Group {
    int count, rank;
  };
  Group groups[13] = {};
  int n = 0;
  for (int r = 14; r >= 2; --r) {
    if (count[r] == 0) continue;
    int i = n++;
    // The strict comparison leaves equal counts in scan order, higher rank first.
    for (; i > 0 && groups[i - 1].count < count[r]; --i) groups[i] = groups[i - 1];
    groups[i] = Group{count[r], r};
  }

  Strength s;
  if (n > 0 && groups[0].count >= 4) {
    s.category = 7;
    s.ranks[0] = static_cast<std::uint32_t>(groups[0].rank);
    kickers(s, count, 1, 2, groups[0].rank, 0);
    return s;
  }
  // A second triple serves as the pair: 9 9 9 5 5 5 K gives nines full of fives.
  if (n > 1 && groups[0].count == 3 && groups[1].count >= 2) {
    s.category = 6;
    s.ranks[0] = static_cast<std::uint32_t>(groups[0].rank);
    s.ranks[1] = static_cast<std::uint32_t>(groups[1].rank);
    return s;
  }
  if (flushNoted) return flush;
  if (std::uint32_t const top = straightTop(all, 14)) return Strength{4, {top, 0, 0, 0, 0}};
  if (n == 0) return s;
  s.ranks[0] = static_cast<std::uint32_t>(groups[0].rank);
  if (groups[0].count == 3) {
    s.category = 3;
    kickers(s, count, 1, 3, groups[0].rank, 0);
  } else if (groups[0].count == 2 && n > 1 && groups[1].count == 2) {
    s.category = 2;
    s.ranks[1] = static_cast<std::uint32_t>(groups[1].rank);
    // With three pairs the third can be the kicker: K K 9 9 4 4 3 keeps a 4.
    kickers(s, count, 2, 3, groups[0].rank, groups[1].rank);
  } else if (groups[0].count == 2) {
    s.category = 1;
    kickers(s, count, 1, 4, groups[0].rank, 0);
  } else {
    s.category = 0;
    kickers(s, count, 0, 5, 0, 0);
  }
  return s;
}

}  // namespace orv::poker
