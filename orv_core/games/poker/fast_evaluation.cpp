// The evaluation the engine, the bots and the narration call. The plain
// algorithm is too slow for the bots' simulations, so the result is looked
// up instead: with seven cards or fewer a flush rules out four of a kind and
// a full house, so a hand with a flush is decided by the ranks of its flush
// suit alone and any other hand by how many cards of each rank it holds.
// Both tables are filled once from evaluatePlain, so the two always agree.

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <vector>

#include "games/poker/evaluator.h"

namespace orv::poker {

namespace {

// Per-rank weights (ranks 2 to 14) under which every collection of up to
// seven cards, at most four of a rank, has its own sum; the largest sum is
// below 2^25.
constexpr std::uint32_t kRankWeight[13] = {1,      5,      24,     112,     521,     2247,   9244,
                                           30823,  103066, 250154, 667453, 1526359, 3453520};
// The sums are spread thinly over their range; a row of 2^kRowBits sums is
// placed at its own offset in one packed table (row displacement), so that
// the table stays small enough for the processor's cache.
constexpr int kRowBits = 9;
constexpr std::uint32_t kRowMask = (1u << kRowBits) - 1;
constexpr int kBadShift = 56;
// Card words (rank in the low 32 bits, suit in the high) holding a rank
// above 15 or a suit above 3.
constexpr std::uint64_t kNotCard = 0xfffffffcfffffff0;
// Four-bit card counters per rank: three added to each, and the bit that
// a counter of five or more then sets.
constexpr std::uint64_t kCountsPlus3 = 0x3333333333333;
constexpr std::uint64_t kCountsBit3 = 0x8888888888888;
constexpr std::uint32_t kNoValue = detail::kNoValue;

struct Tables {
  // By suit * 16 + rank as on the card: the rank's weight, plus one in the
  // suit's four-bit counter from bit 32; a rank that is no card's counts in
  // the bits from kBadShift instead.
  std::uint64_t cardKey[64] = {};
  // By the same index: one in the rank's four-bit counter.
  std::uint64_t rankCount[64] = {};
  // By the ranks of the flush suit (bit rank - 1 for the rank on the card):
  // the value.
  std::vector<std::uint32_t> flush;
  // By weight sum >> kRowBits: where the row starts in `values`.
  std::vector<std::uint32_t> rowStart;
  std::vector<std::uint32_t> values;
  // False when the weights failed to separate two collections; evaluation
  // then stays with the plain algorithm.
  bool ready = false;
};

std::uint32_t plainValue(std::vector<Card> const& cards) { return evaluatePlain(cards).value(); }

Card cardOf(int highRank, std::uint32_t suit) {
  return Card{static_cast<std::uint32_t>(highRank == 14 ? 1 : highRank), suit};
}

void fillFlush(Tables& t) {
  t.flush.assign(1u << 13, 0);
  std::vector<Card> cards;
  for (std::uint32_t mask = 0; mask < (1u << 13); ++mask) {
    cards.clear();
    for (std::uint32_t rank = 1; rank <= 13; ++rank)
      if (mask & (1u << (rank - 1))) cards.push_back(Card{rank, 0});
    if (cards.size() >= 5) t.flush[mask] = plainValue(cards);
  }
}

struct Entry {
  std::uint32_t key, value;
};

// Every collection of up to seven ranks, at most four of each; suits go
// round so that no five cards share one.
void collect(std::vector<Entry>& out, std::vector<Card>& cards, int rank, std::uint32_t key) {
  if (rank > 14) {
    out.push_back(Entry{key, plainValue(cards)});
    return;
  }
  for (int c = 0; c <= 4 && cards.size() + c <= 7; ++c) {
    for (int i = 0; i < c; ++i) cards.push_back(cardOf(rank, static_cast<std::uint32_t>(cards.size() % 4)));
    collect(out, cards, rank + 1, key + static_cast<std::uint32_t>(c) * kRankWeight[rank - 2]);
    cards.resize(cards.size() - c);
  }
}

bool fillRanks(Tables& t) {
  std::vector<Entry> entries;
  std::vector<Card> cards;
  collect(entries, cards, 2, 0);
  std::sort(entries.begin(), entries.end(), [](Entry a, Entry b) { return a.key < b.key; });
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].key == entries[i - 1].key) return false;

  // Rows, fullest first, each at the first offset where its entries land on
  // free places.
  std::uint32_t const rows = (entries.back().key >> kRowBits) + 1;
  std::vector<std::uint32_t> rowBegin(rows + 1, 0);
  for (Entry e : entries) ++rowBegin[(e.key >> kRowBits) + 1];
  for (std::uint32_t r = 0; r < rows; ++r) rowBegin[r + 1] += rowBegin[r];
  std::vector<std::uint32_t> order(rows);
  for (std::uint32_t r = 0; r < rows; ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return rowBegin[a + 1] - rowBegin[a] > rowBegin[b + 1] - rowBegin[b];
  });

  // Free places are found 64 offsets at a time: a bit of `free` is an
  // offset at which every entry of the row lands on a free place.
  std::vector<std::uint64_t> used;
  auto freeAt = [&used](std::size_t place) {
    std::size_t const word = place >> 6, shift = place & 63;
    std::uint64_t const low = ~used[word], high = ~used[word + 1];
    return shift == 0 ? low : (low >> shift) | (high << (64 - shift));
  };
  t.rowStart.assign(rows, 0);
  std::size_t firstFree = 0;
  for (std::uint32_t row : order) {
    std::uint32_t const begin = rowBegin[row], end = rowBegin[row + 1];
    if (begin == end) break;
    std::uint32_t const lowest = entries[begin].key & kRowMask;
    std::size_t offset = firstFree > lowest ? firstFree - lowest : 0;
    for (;; offset += 64) {
      std::size_t const words = (offset + kRowMask + 1 + 128) / 64 + 1;
      if (used.size() < words) used.resize(words, 0);
      std::uint64_t fits = ~std::uint64_t{0};
      for (std::uint32_t i = begin; i < end && fits != 0; ++i) fits &= freeAt(offset + (entries[i].key & kRowMask));
      if (fits != 0) {
        offset += static_cast<std::size_t>(__builtin_ctzll(fits));
        break;
      }
    }
    t.rowStart[row] = static_cast<std::uint32_t>(offset);
    for (std::uint32_t i = begin; i < end; ++i) {
      std::size_t const at = offset + (entries[i].key & kRowMask);
      used[at >> 6] |= std::uint64_t{1} << (at & 63);
      if (at >= t.values.size()) t.values.resize(at + 1, 0);
      t.values[at] = entries[i].value;
    }
    while ((used[firstFree >> 6] >> (firstFree & 63)) & 1) ++firstFree;
  }
  return true;
}

// Out of line, so that the evaluation itself stays a small leaf function.
[[gnu::noinline]] Tables build() {
  Tables t;
  for (std::uint32_t suit = 0; suit < 4; ++suit) {
    for (std::uint32_t rank = 0; rank < 16; ++rank) {
      std::uint64_t& key = t.cardKey[suit * 16 + rank];
      if (rank < 1 || rank > 13) {
        key = std::uint64_t{1} << kBadShift;
      } else {
        key = kRankWeight[high(static_cast<int>(rank)) - 2] | (std::uint64_t{1} << (32 + 4 * suit));
        t.rankCount[suit * 16 + rank] = std::uint64_t{1} << (4 * (rank - 1));
      }
    }
  }
  fillFlush(t);
  t.ready = fillRanks(t);
  return t;
}

Tables const& tables() {
  static Tables const t = build();
  return t;
}

// The flush suit's ranks, bit rank - 1 each; kNoValue when a card of that
// suit is given twice (the plain count decides then).
std::uint32_t flushRanks(Card const* cards, int count, std::uint32_t suit) {
  std::uint32_t mask = 0, twice = 0;
  for (int i = 0; i < count; ++i) {
    if (cards[i].suit != suit) continue;
    std::uint32_t const bit = 1u << (cards[i].rank - 1);
    twice |= mask & bit;
    mask |= bit;
  }
  return twice != 0 ? kNoValue : mask;
}

template <int N>
std::uint32_t lookup(Tables const& t, Card const* cards) {
  std::uint64_t key = 0, counts = 0, all = 0;
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) {
    std::uint64_t word;
    std::memcpy(&word, &cards[i], sizeof word);
    all |= word;
    // Rank in bits 0-3, suit in bits 4-5: every word gives a place in the
    // table; the test on `all` below finds the cards that are none.
    auto const id = static_cast<std::uint32_t>((word >> 28 | word) & 63);
    key += t.cardKey[id];
    counts += t.rankCount[id];
  }
  // A rank beyond 15 or a suit beyond 3, a rank 0, 14 or 15, or five cards
  // of one rank (a card given twice): the plain count decides.
  if ((all & kNotCard) != 0 || key >> kBadShift != 0 || ((counts + kCountsPlus3) & kCountsBit3) != 0)
    return kNoValue;
  // Four-bit card counters per suit: a counter of five or more gets bit 3
  // once 3 is added.
  std::uint32_t const flushBits = (static_cast<std::uint32_t>(key >> 32) + 0x3333) & 0x8888;
  if (flushBits != 0) [[unlikely]] {
    std::uint32_t const ranks = flushRanks(cards, N, static_cast<std::uint32_t>(__builtin_ctz(flushBits) >> 2));
    return ranks == kNoValue ? kNoValue : t.flush[ranks];
  }
  // Without a flush, how many cards of each rank decides, also when a card
  // is given twice.
  auto const sum = static_cast<std::uint32_t>(key);
  return t.values[t.rowStart[sum >> kRowBits] + (sum & kRowMask)];
}

}  // namespace

namespace detail {

std::uint32_t fastValue(Card const* cards, std::size_t count) {
  Tables const& t = tables();
  if (!t.ready) return kNoValue;
  switch (count) {
    case 7: return lookup<7>(t, cards);
    case 6: return lookup<6>(t, cards);
    case 5: return lookup<5>(t, cards);
    case 4: return lookup<4>(t, cards);
    case 3: return lookup<3>(t, cards);
    case 2: return lookup<2>(t, cards);
    case 1: return lookup<1>(t, cards);
    default: return kNoValue;
  }
}

}  // namespace detail

}  // namespace orv::poker
