#pragma once
// The state of a local archery match as the referee keeps it, and its
// stored form: the archers with their scores, the round, the round's
// shooting order and whose turn it is. A turn's aim start, direction, the
// human's aiming flag and the bots' timers are not stored: a continued match
// begins with a fresh turn for the stored archer and arrow. Pure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv::archery {

struct Archer {
  std::int64_t account = 0;  // 1 the human archer; -n bot n
  std::string name;
  bool alive = true;    // still in the contest
  bool present = true;  // at the table
  std::int32_t total = 0;
  std::int32_t roundScore = 0;
  std::int32_t outRound = -1;  // the round the archer went out in; -1 while in
};

struct Match {
  std::vector<Archer> players;      // seat order: the human, then the bots by number
  std::int32_t round = 0;           // 0..15
  std::vector<std::size_t> order;   // this round's shooting order, indices into players
  std::size_t current = 0;          // position in order of the archer whose turn it is
  std::int32_t arrow = 1;           // 1..3
  // Not stored: each new turn sets them.
  double start = 0;
  std::int32_t direction = 1;
  bool aimed = false;         // the human has begun aiming this turn
  std::uint64_t turn = 0;     // turns posted so far
};

nlohmann::json saveMatch(Match const& match);
// Missing members take their defaults, numbers are clamped, an order entry
// that names no archer is dropped and the turn never points past the order.
Match loadMatch(nlohmann::json const& stored);

}  // namespace orv::archery
