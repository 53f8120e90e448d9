// Seat placement: the others around a circle starting after the player's
// own seat; during an archery match the archers in a row and the onlookers
// behind.

#include "net/seat_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string_view>
#include <utility>

#include "net/fold_name.h"
#include "net/name_index.h"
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

// Each key's first place among the `count` keys read by `keyAt`.
template <typename KeyAt>
std::vector<int> firstPlaces(std::size_t count, KeyAt const& keyAt) {
  NameIndex index(count);
  std::vector<int> first(count);
  for (std::uint32_t i = 0; i < count; ++i) first[i] = index.insert(keyAt(i), static_cast<int>(i), keyAt);
  return first;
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
  // A table of thousands costs a few lists of its size and no allocation
  // per name, and no more room than it needs: each list made takes fresh
  // pages in the frame that takes a new crowd.
  std::size_t const seated = table.players.size();
  std::size_t const count = seated + table.spectators.size();
  auto const person = [&](std::size_t i) -> std::string const& {
    return i < seated ? table.players[i] : table.spectators[i - seated];
  };
  std::string const own = foldName(ownName);
  // Every name folded into one buffer with room for all (a name folds to
  // its own length or to nothing), so that it never moves while written
  // and views into it stay good.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += person(i).size();
  for (auto const& n : archeryLine) bytes += n.size();
  std::string buffer;
  buffer.reserve(bytes);
  auto const fold = [&](std::string const& name) {
    std::size_t const from = buffer.size();
    appendFoldedName(name, buffer);
    return std::string_view(buffer.data() + from, buffer.size() - from);
  };
  std::vector<std::string_view> folded;
  folded.reserve(count);
  for (std::size_t i = 0; i < count; ++i) folded.push_back(fold(person(i)));
  std::vector<std::string_view> line;
  line.reserve(archeryLine.size());
  for (auto const& n : archeryLine) line.push_back(fold(n));

  out.reserve(count);
  if (archeryLine.empty()) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (folded[i] == own) {
        start = i + 1;
        break;
      }
    }
    // The others around the circle from the seat after the player's.
    std::vector<std::uint32_t> who;
    who.reserve(count);
    for (std::size_t u = 0; u < count; ++u) {
      std::size_t const i = (start + u) % count;
      if (folded[i] != own) who.push_back(static_cast<std::uint32_t>(i));
    }
    std::vector<int> const first = firstPlaces(who.size(), [&](std::uint32_t k) { return folded[who[k]]; });
    std::vector<float> pans(count);
    for (std::size_t k = 0; k < who.size(); ++k)
      pans[who[k]] = panOf((first[k] + 0.5) * 360.0 / static_cast<double>(who.size()) - 180.0);
    for (std::size_t i = 0; i < count; ++i)
      if (folded[i] != own) out.push_back({person(i), pans[i], 1.5f});
    return out;
  }

  // The line's first place of each name.
  NameIndex inLine(line.size());
  auto const lineKey = [&](std::uint32_t j) { return line[j]; };
  for (std::size_t j = 0; j < line.size(); ++j) inLine.insert(line[j], static_cast<int>(j), lineKey);
  auto const placeIn = [&](std::string_view key) { return inLine.find(key, lineKey); };
  int const ownPlace = placeIn(own);
  std::vector<std::uint32_t> others;
  std::vector<int> otherAt(count, -1);
  for (std::size_t i = 0; i < count; ++i) {
    if (folded[i] == own || placeIn(folded[i]) >= 0) continue;
    otherAt[i] = static_cast<int>(others.size());
    others.push_back(static_cast<std::uint32_t>(i));
  }
  std::vector<int> const behind = firstPlaces(others.size(), [&](std::uint32_t k) { return folded[others[k]]; });
  for (std::size_t i = 0; i < count; ++i) {
    if (folded[i] == own) continue;
    int const j = placeIn(folded[i]);
    float const distance = j < 0 || ownPlace < 0 ? 5.0f : std::max(2.0f * static_cast<float>(std::abs(j - ownPlace)), 1.5f);
    float pan = 0.0f;
    if (j >= 0) {
      auto const n = line.size();
      pan = n < 2 ? 0.0f : static_cast<float>(j * 1.6 / static_cast<double>(n - 1) - 0.8);
    } else {
      int const k = behind[static_cast<std::size_t>(otherAt[i])];
      pan = panOf((k + 0.5) * -100.0 / static_cast<double>(others.size()) - 130.0);
    }
    out.push_back({person(i), pan, distance});
  }
  return out;
}

}  // namespace orv::net
