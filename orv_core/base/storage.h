#pragma once
// What the games remember between runs on this computer, one JSON object per
// game, kept in "games.json" in the data folder: high score, the ten best
// results, saved progress, and whatever members the games and local tables
// keep for themselves. Main thread only.

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orv {

struct Storage {
  nlohmann::json games = nlohmann::json::object();  // game id -> the game's object

  // Reads "games.json"; anything but a JSON object there leaves games as it is.
  void load();
  // Hands a copy of games to the writer of "games.json" and returns without
  // waiting on the disk; a failure is logged and told to the player once.
  void save() const;

  // The game's object, created empty when missing or not an object, for a
  // caller that writes. Does not save.
  nlohmann::json& game(std::string const& id);
  // The game's object, null when there is none; the reads below go through
  // it, so that asking about a game never adds it to the file.
  nlohmann::json const* find(std::string const& id) const;
  long long highScore(std::string const& id) const;
  // Records a result with the current time, keeps the ten best and saves;
  // true when it beat the stored high score.
  bool submitScore(std::string const& id, long long score);
  // (score, seconds since 1970) pairs, best first.
  std::vector<std::pair<long long, long long>> scores(std::string const& id) const;
  bool hasProgress(std::string const& id) const;
  // A copy of the game's progress object, or an empty object.
  nlohmann::json progress(std::string const& id) const;
  void setProgress(std::string const& id, nlohmann::json const& value);
  void clearProgress(std::string const& id);
};

}  // namespace orv
