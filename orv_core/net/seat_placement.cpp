// Seat placement: the others around a circle starting after the player's
// own seat; during an archery match the archers in a row and the onlookers
// behind.

#include "net/seat_placement.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

#include "net/fold_name.h"
#include "net/online_client.h"

namespace orv::net {
namespace {

int placeOf(std::vector<std::string> const& line, std::string const& name) {
  std::string const key = foldName(name);
  for (std::size_t i = 0; i < line.size(); ++i)
    if (foldName(line[i]) == key) return static_cast<int>(i);
  return -1;
}

// An angle in degrees brought into (-180, 180], as a pan.
float panOf(double angle) {
  while (angle <= -180.0) angle += 360.0;
  while (angle > 180.0) angle -= 360.0;
  return static_cast<float>(angle / 90.0);
}

}  // namespace

float linePan(std::vector<std::string> const& line, std::string const& name) {
  int const i = placeOf(line, name);
  if (i < 0) return 0.0f;
  auto const n = line.size();
  if (n < 2) return 0.0f;
  return static_cast<float>(i * 1.6 / static_cast<double>(n - 1) - 0.8);
}

float lineDistance(std::vector<std::string> const& line, std::string const& a, std::string const& b) {
  int const i = placeOf(line, a);
  int const j = placeOf(line, b);
  if (i < 0 || j < 0) return 5.0f;
  return std::max(2.0f * static_cast<float>(std::abs(i - j)), 1.5f);
}

float OnlineClient::seatPan(std::string const& name) const {
  std::vector<std::string> people;
  if (atTable) {
    people = table.players;
    people.insert(people.end(), table.spectators.begin(), table.spectators.end());
  }
  std::string const own = foldName(ownName);
  std::vector<std::string> others;

  if (archeryLine.empty()) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < people.size(); ++i) {
      if (foldName(people[i]) == own) {
        start = i + 1;
        break;
      }
    }
    for (std::size_t u = 0; u < people.size(); ++u) {
      auto const& person = people[(start + u) % people.size()];
      if (foldName(person) != own) others.push_back(person);
    }
    int const k = placeOf(others, name);
    if (k < 0) return 0.0f;
    return panOf((k + 0.5) * 360.0 / static_cast<double>(others.size()) - 180.0);
  }

  if (placeOf(archeryLine, name) >= 0) return linePan(archeryLine, name);
  for (auto const& person : people) {
    std::string const folded = foldName(person);
    if (folded != own && placeOf(archeryLine, person) < 0) others.push_back(person);
  }
  int const k = placeOf(others, name);
  if (k < 0 || others.empty()) return 2.0f;
  return panOf((k + 0.5) * -100.0 / static_cast<double>(others.size()) - 130.0);
}

float OnlineClient::seatDistance(std::string const& name) const {
  if (archeryLine.empty()) return 1.5f;
  return lineDistance(archeryLine, name, ownName);
}

std::vector<SeatPlace> OnlineClient::seatPlaces() const {
  std::vector<SeatPlace> out;
  if (!atTable) return out;
  std::vector<std::string const*> people;
  people.reserve(table.players.size() + table.spectators.size());
  for (auto const& n : table.players) people.push_back(&n);
  for (auto const& n : table.spectators) people.push_back(&n);
  std::vector<std::string> folded;
  folded.reserve(people.size());
  for (auto const* n : people) folded.push_back(foldName(*n));
  std::string const own = foldName(ownName);

  // Each name's first place in a list, as placeOf finds it.
  // Views of the folded names: a table of thousands of spectators is not
  // copied again for each list it is looked up in.
  auto firstPlaces = [](std::vector<std::string_view> const& keys) {
    std::unordered_map<std::string_view, int> at;
    at.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) at.try_emplace(keys[i], static_cast<int>(i));
    return at;
  };
  auto placeIn = [](std::unordered_map<std::string_view, int> const& at, std::string_view key) {
    auto found = at.find(key);
    return found == at.end() ? -1 : found->second;
  };

  out.reserve(people.size());
  if (archeryLine.empty()) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < people.size(); ++i) {
      if (folded[i] == own) {
        start = i + 1;
        break;
      }
    }
    std::vector<std::string_view> others;
    others.reserve(people.size());
    for (std::size_t u = 0; u < people.size(); ++u) {
      std::size_t const i = (start + u) % people.size();
      if (folded[i] != own) others.push_back(folded[i]);
    }
    auto const at = firstPlaces(others);
    for (std::size_t i = 0; i < people.size(); ++i) {
      if (folded[i] == own) continue;
      int const k = placeIn(at, folded[i]);
      out.push_back({*people[i], panOf((k + 0.5) * 360.0 / static_cast<double>(others.size()) - 180.0), 1.5f});
    }
    return out;
  }

  std::vector<std::string> line;
  line.reserve(archeryLine.size());
  for (auto const& n : archeryLine) line.push_back(foldName(n));
  auto const inLine = firstPlaces(std::vector<std::string_view>(line.begin(), line.end()));
  int const ownPlace = placeIn(inLine, own);
  std::vector<std::string_view> others;
  for (std::size_t i = 0; i < people.size(); ++i)
    if (folded[i] != own && placeIn(inLine, folded[i]) < 0) others.push_back(folded[i]);
  auto const behind = firstPlaces(others);
  for (std::size_t i = 0; i < people.size(); ++i) {
    if (folded[i] == own) continue;
    int const j = placeIn(inLine, folded[i]);
    float const distance = j < 0 || ownPlace < 0 ? 5.0f : std::max(2.0f * static_cast<float>(std::abs(j - ownPlace)), 1.5f);
    float pan = 0.0f;
    if (j >= 0) {
      auto const n = line.size();
      pan = n < 2 ? 0.0f : static_cast<float>(j * 1.6 / static_cast<double>(n - 1) - 0.8);
    } else {
      int const k = placeIn(behind, folded[i]);
      pan = panOf((k + 0.5) * -100.0 / static_cast<double>(others.size()) - 130.0);
    }
    out.push_back({*people[i], pan, distance});
  }
  return out;
}

}  // namespace orv::net
