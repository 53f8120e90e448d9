#pragma once
// The fast evaluation, looked up instead of counted: with seven cards or
// fewer a flush rules out four of a kind and a full house, so a hand with a
// flush is decided by the ranks of its flush suit alone, and any other hand
// by how many cards of each rank it holds. Each card adds its rank's weight
// to one sum (the weights give every collection of ranks its own sum), and
// the sum is found in a packed table. The tables are filled once from
// evaluatePlain, so the two always agree. Inline, because the bots'
// simulations evaluate thousands of hands per decision.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "games/cards/card.h"

namespace orv::poker::detail {

using blackjack::Card;

inline constexpr std::uint32_t kNoValue = 0xffffffff;
// Sums are spread thinly over their range: each row of 2^kRowBits sums has
// its own offset into the packed table (row displacement).
inline constexpr int kRowBits = 10;
inline constexpr std::uint32_t kRowMask = (1u << kRowBits) - 1;
// Key bits from here count cards whose rank is none (0, 14 or 15).
inline constexpr int kBadShift = 56;
// Card words (rank in the low 32 bits, suit in the high) holding a rank
// above 15 or a suit above 3.
inline constexpr std::uint64_t kNotCard = 0xfffffffcfffffff0;
// One multiplication moves a card word's rank to bits 58-61 and its suit to
// bits 62-63. The low bits add less than 2^58 for any card and change
// nothing above; they only keep the compiler from splitting the product
// into slower shifts.
inline constexpr std::uint64_t kPlaceFactor = (std::uint64_t{1} << 58) | (std::uint64_t{1} << 30) | 0x5a5a5;

struct Lookup {
  // By rank + 16 * suit: the rank's weight (bits 0-24), one in the suit's
  // four-bit counter (from bit 32), or one from kBadShift for no rank.
  std::uint64_t cardKey[64] = {};
  // By the flush suit's ranks (bit rank - 1): the value.
  std::uint32_t const* flush = nullptr;
  // By sum >> kRowBits: the row's offset into `slots`.
  std::uint32_t const* rowStart = nullptr;
  // By offset + (sum & kRowMask): the index of the value in `values`.
  std::uint16_t const* slots = nullptr;
  std::uint32_t const* values = nullptr;
};

// Set once the tables are made; read by every evaluation without a lock.
extern std::atomic<Lookup const*> lookupTables;
// Makes the tables on first use; null when they cannot serve.
Lookup const* makeLookup();
// The value of a hand holding a flush in `suit`; kNoValue when a card of
// that suit is given twice.
std::uint32_t flushValue(Lookup const& t, Card const* cards, int count, std::uint32_t suit);

template <int N>
std::uint32_t lookup(Lookup const& t, Card const* cards) {
  std::uint64_t key = 0, all = 0;
#pragma GCC unroll 8
  for (int i = 0; i < N; ++i) {
    std::uint64_t word;
    std::memcpy(&word, &cards[i], sizeof word);
    all |= word;
    // Any word gives some place in the table; the tests below find the
    // cards that are none.
    key += t.cardKey[(word * kPlaceFactor) >> 58];
  }
  if ((all & kNotCard) != 0 || key >> kBadShift != 0) return kNoValue;
  // Four-bit card counters per suit: one of five or more gets bit 3 once 3
  // is added.
  auto const flushBits = (static_cast<std::uint32_t>(key >> 32) + 0x3333) & 0x8888;
  if (flushBits != 0) [[unlikely]]
    return flushValue(t, cards, N, static_cast<std::uint32_t>(__builtin_ctz(flushBits) >> 2));
  auto const sum = static_cast<std::uint32_t>(key);
  return t.values[t.slots[t.rowStart[sum >> kRowBits] + (sum & kRowMask)]];
}

// The value() of the best hand among up to seven cards; kNoValue for more
// cards, or for a card given twice or one that is none, which the plain
// count decides.
inline std::uint32_t fastValue(Card const* cards, std::size_t count) {
  Lookup const* t = lookupTables.load(std::memory_order_acquire);
  if (t == nullptr) [[unlikely]] {
    t = makeLookup();
    if (t == nullptr) return kNoValue;
  }
  switch (count) {
    case 7:
      return lookup<7>(*t, cards);
    case 6:
      return lookup<6>(*t, cards);
    case 5:
      return lookup<5>(*t, cards);
    case 4:
      return lookup<4>(*t, cards);
    case 3:
      return lookup<3>(*t, cards);
    case 2:
      return lookup<2>(*t, cards);
    case 1:
      return lookup<1>(*t, cards);
    default:
      return kNoValue;
  }
}

}  // namespace orv::poker::detail

namespace orv::poker {

// Starts making the evaluation's tables on a thread of their own (once) and
// tells whether they are made, so that a table can open only when its first
// evaluation no longer builds them inside a frame. Main thread.
bool evaluationReadyAhead();

}  // namespace orv::poker
