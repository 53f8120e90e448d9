/*
 * Keeps each game's scores, best score and saved progress in one JSON object, keyed by game id.
 * Reading goes through find(), which never adds an entry, and changing through game(), which
 * creates what is missing. Every change made by the methods here ends in save(), which hands the
 * whole object to the writer; a caller that changes the result of game() directly must call save()
 * itself.
 */
#include "base/storage.h"

#include <algorithm>
#include <chrono>

#include "base/data_file.h"
#include "base/data_file_writer.h"
#include "base/json.h"
#include "base/paths.h"

namespace orv {
namespace {

constexpr std::size_t kMaxScores = 10;

std::filesystem::path gamesFile() { return paths::dataDir() / "games.json"; }

}  // namespace

void Storage::load() {
  nlohmann::json j = loadDataFile(gamesFile());
  if (j.is_object()) games = std::move(j);
}

void Storage::save() const { saveDataFileLater(gamesFile(), games); }

nlohmann::json& Storage::game(std::string const& id) {
  // Anything but an object is replaced, here and one level down, because indexing it by a key
  // would throw.
  if (!games.is_object()) games = nlohmann::json::object();
  nlohmann::json& g = games[id];
  if (!g.is_object()) g = nlohmann::json::object();
  return g;
}

nlohmann::json const* Storage::find(std::string const& id) const {
  auto const* g = jsonMember(games, id);
  return g && g->is_object() ? g : nullptr;
}

long long Storage::highScore(std::string const& id) const {
  auto const* g = find(id);
  return g ? jsonInteger<long long>(*g, "highScore", 0) : 0;
}

std::vector<std::pair<long long, long long>> Storage::scores(std::string const& id) const {
  std::vector<std::pair<long long, long long>> list;
  auto const* g = find(id);
  auto const* stored = g ? jsonMember(*g, "scores") : nullptr;
  if (!stored || !stored->is_array()) return list;
  for (auto const& entry : *stored) {
    if (entry.is_object()) {
      list.emplace_back(jsonInteger<long long>(entry, "score", 0), jsonInteger<long long>(entry, "when", 0));
    }
  }
  return list;
}

bool Storage::submitScore(std::string const& id, long long score) {
  auto list = scores(id);
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  list.emplace_back(score, static_cast<long long>(now.count()));
  // Stable, so among equal scores the older results stay ahead of the new one.
  std::ranges::stable_sort(list, std::ranges::greater{}, &std::pair<long long, long long>::first);
  // The new result may itself drop out: with ten stored results of 50, another 50 sorts eleventh
  // and is cut.
  if (list.size() > kMaxScores) list.resize(kMaxScores);

  nlohmann::json& g = game(id);
  nlohmann::json stored = nlohmann::json::array();
  for (auto const& [s, when] : list) stored.push_back({{"score", s}, {"when", when}});
  g["scores"] = std::move(stored);
  // Compared before the stored best is overwritten. A missing best reads as 0, so a first score of
  // 0 or less is listed but returns false.
  bool const beaten = score > highScore(id);
  if (beaten) g["highScore"] = score;
  save();
  return beaten;
}

bool Storage::hasProgress(std::string const& id) const {
  auto const* g = find(id);
  auto const* p = g ? jsonMember(*g, "progress") : nullptr;
  return p && p->is_object();
}

nlohmann::json Storage::progress(std::string const& id) const {
  // The dereferences rely on hasProgress() having found both objects; the caller gets a copy, so
  // changes to it need setProgress().
  return hasProgress(id) ? *jsonMember(*find(id), "progress") : nlohmann::json::object();
}

void Storage::setProgress(std::string const& id, nlohmann::json const& value) {
  game(id)["progress"] = value;
  save();
}

void Storage::clearProgress(std::string const& id) {
  game(id).erase("progress");
  save();
}

}  // namespace orv
