// Making the lookup tables of the evaluation, once, from evaluatePlain.

#include "games/poker/hand_lookup.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "games/poker/evaluator.h"

namespace orv::poker {

namespace {

using detail::kBadShift;
using detail::kNoValue;
using detail::kRowBits;
using detail::kRowMask;

// Per-rank weights (ranks 2 to 14) under which every collection of up to
// seven cards has its own sum, even with more than four cards of one rank
// (only a card given twice makes those); the largest sum is below 2^25.
constexpr std::uint32_t kRankWeight[13] = {1,     8,      57,     256,    1153,    4181,   14180,
                                           47381, 115267, 307214, 737909, 1682367, 3850940};
// The tables and what the lookup reads of them.
struct Tables {
  std::vector<std::uint32_t> flush, rowStart, values;
  std::vector<std::uint16_t> slots;
  detail::Lookup lookup;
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

// Every collection of up to seven ranks; suits go round so that no five
// cards share one. Five cards or more of one rank are left to the plain
// count.
void collect(std::vector<Entry>& out, std::vector<Card>& cards, int rank, std::uint32_t key, bool real) {
  if (rank > 14) {
    out.push_back(Entry{key, real ? plainValue(cards) : kNoValue});
    return;
  }
  for (int c = 0; cards.size() + c <= 7; ++c) {
    for (int i = 0; i < c; ++i) cards.push_back(cardOf(rank, static_cast<std::uint32_t>(cards.size() % 4)));
    collect(out, cards, rank + 1, key + static_cast<std::uint32_t>(c) * kRankWeight[rank - 2], real && c <= 4);
    cards.resize(cards.size() - c);
  }
}

bool fillRanks(Tables& t) {
  std::vector<Entry> entries;
  std::vector<Card> cards;
  collect(entries, cards, 2, 0, true);
  std::sort(entries.begin(), entries.end(), [](Entry a, Entry b) { return a.key < b.key; });
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i].key == entries[i - 1].key) return false;
  for (Entry e : entries) t.values.push_back(e.value);
  std::sort(t.values.begin(), t.values.end());
  t.values.erase(std::unique(t.values.begin(), t.values.end()), t.values.end());
  if (t.values.size() > 65536) return false;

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
  // A row of several entries rarely fits before the last row of its size,
  // so the search starts there: far fewer places tried, a slightly larger
  // table.
  std::uint32_t lastSize = 0;
  std::size_t lastOffset = 0;
  for (std::uint32_t row : order) {
    std::uint32_t const begin = rowBegin[row], end = rowBegin[row + 1];
    if (begin == end) break;
    std::uint32_t const lowest = entries[begin].key & kRowMask;
    std::size_t offset = firstFree > lowest ? firstFree - lowest : 0;
    if (end - begin > 1 && end - begin == lastSize) offset = std::max(offset, lastOffset);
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
    lastSize = end - begin;
    lastOffset = offset;
    for (std::uint32_t i = begin; i < end; ++i) {
      std::size_t const at = offset + (entries[i].key & kRowMask);
      used[at >> 6] |= std::uint64_t{1} << (at & 63);
      if (at >= t.slots.size()) t.slots.resize(at + 1, 0);
      auto const found = std::lower_bound(t.values.begin(), t.values.end(), entries[i].value);
      t.slots[at] = static_cast<std::uint16_t>(found - t.values.begin());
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
      std::uint64_t& key = t.lookup.cardKey[suit * 16 + rank];
      if (rank < 1 || rank > 13) {
        key = std::uint64_t{1} << kBadShift;
      } else {
        key = kRankWeight[high(static_cast<int>(rank)) - 2] | (std::uint64_t{1} << (32 + 4 * suit));
      }
    }
  }
  fillFlush(t);
  t.ready = fillRanks(t);
  t.lookup.flush = t.flush.data();
  t.lookup.rowStart = t.rowStart.data();
  t.lookup.slots = t.slots.data();
  t.lookup.values = t.values.data();
  return t;
}

}  // namespace

namespace detail {

std::atomic<Lookup const*> lookupTables{nullptr};

Lookup const* makeLookup() {
  static Tables const t = build();
  if (!t.ready) return nullptr;
  lookupTables.store(&t.lookup, std::memory_order_release);
  return &t.lookup;
}

std::uint32_t flushValue(Lookup const& t, Card const* cards, int count, std::uint32_t suit) {
  std::uint32_t mask = 0, twice = 0;
  for (int i = 0; i < count; ++i) {
    if (cards[i].suit != suit) continue;
    std::uint32_t const bit = 1u << (cards[i].rank - 1);
    twice |= mask & bit;
    mask |= bit;
  }
  return twice != 0 ? kNoValue : t.flush[mask];
}

}  // namespace detail

namespace {

// The thread that makes the tables ahead; it is joined when the program
// ends, so that the tables are never left half made.
struct Ahead {
  std::thread thread;
  std::atomic<bool> done{false};
  ~Ahead() {
    if (thread.joinable()) thread.join();
  }
};

}  // namespace

bool evaluationReadyAhead() {
  if (detail::lookupTables.load(std::memory_order_acquire) != nullptr) return true;
  static Ahead ahead;
  if (!ahead.thread.joinable()) {
    ahead.thread = std::thread([] {
      detail::makeLookup();
      ahead.done.store(true, std::memory_order_release);
    });
  }
  // Done also when the tables could not serve: the plain count needs none.
  return ahead.done.load(std::memory_order_acquire);
}

}  // namespace orv::poker
