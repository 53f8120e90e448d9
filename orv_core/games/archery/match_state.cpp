/*
 * Turns a local match into JSON and back. saveMatch writes the archers in seat order and the
 * shooting order as indices into that list, so the two belong together. loadMatch trusts neither:
 * it rebuilds the archers first, then checks the order against them, then the turn against the
 * order. Changing that sequence would compare against lists that are still empty.
 */
#include "games/archery/match_state.h"

#include <algorithm>
#include <cstdint>

#include "base/json.h"
#include "games/archery/aim_model.h"

namespace orv::archery {

nlohmann::json saveMatch(Match const& match) {
  nlohmann::json players = nlohmann::json::array();
  for (Archer const& a : match.players) {
    players.push_back({{"account", a.account},
                       {"name", a.name},
                       {"alive", a.alive},
                       {"present", a.present},
                       {"total", a.total},
                       {"round_score", a.roundScore},
                       {"out_round", a.outRound}});
  }
  nlohmann::json order = nlohmann::json::array();
  for (std::size_t i : match.order) order.push_back(static_cast<std::uint64_t>(i));
  return {{"players", std::move(players)},
          {"round", match.round},
          {"order", std::move(order)},
          {"current", static_cast<std::uint64_t>(match.current)},
          {"arrow", match.arrow}};
}

Match loadMatch(nlohmann::json const& stored) {
  Match match;
  if (auto const* players = jsonMember(stored, "players"); players && players->is_array()) {
    for (auto const& p : *players) {
      Archer a;
      a.account = jsonInteger<std::int64_t>(p, "account", 0);
      a.name = jsonText(p, "name");
      // An archer stored without these flags comes back out of the contest and absent, the
      // opposite of a fresh Archer's defaults.
      a.alive = jsonFlag(p, "alive", false);
      a.present = jsonFlag(p, "present", false);
      a.total = jsonInteger<std::int32_t>(p, "total", 0);
      a.roundScore = jsonInteger<std::int32_t>(p, "round_score", 0);
      a.outRound = jsonInteger<std::int32_t>(p, "out_round", -1);
      match.players.push_back(std::move(a));
    }
  }
  match.round = jsonInteger<std::int32_t>(stored, "round", 0, 0, kRounds - 1);
  if (auto const* order = jsonMember(stored, "order"); order && order->is_array()) {
    for (auto const& entry : *order) {
      auto const index = jsonInt64(entry);
      // With three archers, stored entries 0, 3, 2 load as 0, 2. Repeated indices are kept.
      if (index && *index >= 0 && static_cast<std::uint64_t>(*index) < match.players.size())
        match.order.push_back(static_cast<std::size_t>(*index));
    }
  }
  auto const current = jsonInt64(stored, "current");
  // The limit is the order's size, not its last index: with four entries a stored 9 becomes 4, one
  // past the last archer, and an empty order gives 0. Check before indexing with it.
  if (current && *current >= 0)
    match.current = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(*current),
                                                                     match.order.size()));
  match.arrow = jsonInteger<std::int32_t>(stored, "arrow", 1, 1, kArrowsPerRound);
  return match;
}

}  // namespace orv::archery
