/*
 * Turns one archery message into a GameEvent in a single pass: the shared members are read first
 * under the same keys for each type, then a few types overwrite fields with members of their own.
 * Those later reads must stay after the shared ones, or the shared ones would undo them.
 */
#include "net/archery_event.h"

#include "net/message_reader.h"

namespace orv::net {

using nlohmann::json;

namespace {

// The arrow of a round, 1 to 3, and the way the aiming sweep first moves.
constexpr NumberSense kArrow{1, 3};
constexpr NumberSense kDirection{-1, 1};

}  // namespace

GameEvent archeryEvent(std::string const& type, json const& m) {
  GameEvent e;
  e.type = type;
  e.player = readName(m, "player");
  // Types other than the start and the round take their names from "winners".
  char const* namesKey = type == "archery_start" ? "players" : (type == "archery_round" ? "order" : "winners");
  e.names = readNames(m, namesKey);
  walkList(m, "ranking", [&](json const& element) {
    json const& entry = asObject(element);
    e.ranking.push_back(RankingEntry{readName(entry, "name"), readI32(entry, "total", 0, kCount)});
  });
  e.round = readI32(m, "round", 0, kCount);
  e.requirement = readI32(m, "requirement", 0, kCount);
  e.arrow = readI32(m, "arrow", 0, kArrow);
  e.points = readI32(m, "points", 0, kCount);
  e.roundScore = readI32(m, "round_score", 0, kCount);
  e.total = readI32(m, "total", 0, kCount);
  e.start = readDouble(m, "start", 0.0);
  // The fallback is 1, not 0, so a message without a direction still has the sweep moving.
  e.direction = readI32(m, "direction", 1, kDirection);
  // The first true of these decides; the ones after it are not examined.
  for (char const* key : {"cancel", "comic", "left", "gave_up"}) {
    if (readFlag(m, key, false)) {
      e.flag = true;
      break;
    }
  }
  e.timeout = readFlag(m, "timeout", false);
  if (type == "archery_place") {
    // Replaces the total read above: for this type it comes from "score", whatever "total" held.
    e.total = readI32(m, "score", 0, kCount);
    e.best = readI32(m, "best", 0, kCount);
    e.week = readI32(m, "week", 0, kCount);
    e.all = readI32(m, "all", 0, kCount);
  }
  e.resumed = readFlag(m, "resumed", false);
  walkList(m, "standings", [&](json const& element) {
    json const& entry = asObject(element);
    Standing s;
    s.name = readName(entry, "name");
    s.total = readI32(entry, "total", 0, kCount);
    s.roundScore = readI32(entry, "round_score", 0, kCount);
    // A standing that does not say otherwise counts as still in the game.
    s.alive = readFlag(entry, "alive", true);
    e.standings.push_back(std::move(s));
  });
  // Here the player is the one named in "by", replacing what "player" gave.
  if (type == "archery_saved") e.player = readName(m, "by");
  return e;
}

}  // namespace orv::net
