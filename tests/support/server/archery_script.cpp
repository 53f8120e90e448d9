/*
 * Plays one match as a small state machine whose steps return the messages to send instead of
 * sending them. The seat in turn, the arrow number, the scores and the end flag carry the match
 * from call to call, and begin does not reset them all, so an object serves one match. A shot is
 * scored by shoot, then next moves the turn on; the order matters, because both work from the
 * current shooter. Turns of bots are played inside next, and finish closes the match.
 */
#include "support/server/archery_script.h"

#include <algorithm>
#include <utility>

#include "base/json.h"
#include "net/fold_name.h"

namespace orv::test {

ArcheryScript::ArcheryScript(Options options) : options(std::move(options)) {
  // shoot takes the shot count modulo the size of this list, so it must not be empty; with a lone
  // 0 every shot scores nothing.
  if (this->options.points.empty()) this->options.points = {0};
}

bool ArcheryScript::turnOf(std::string const& name) const {
  return !over && shooter < archers.size() && net::foldName(archers[shooter]) == net::foldName(name);
}

std::vector<TableMessage> ArcheryScript::begin(std::vector<std::string> const& players) {
  archers = players;
  for (auto const& a : archers) scores[a] = {};
  std::vector<TableMessage> out;
  out.push_back(toAll({{"t", "archery_start"}, {"players", archers}}));
  out.push_back(
      toAll({{"t", "archery_round"}, {"round", 1}, {"requirement", options.requirement}, {"order", archers}}));
  // Without archers there is no first turn to announce, and the match ends at once.
  if (archers.empty()) {
    finish(out);
  } else {
    out.push_back(
        toAll({{"t", "archery_turn"}, {"player", archers[0]}, {"arrow", 1}, {"start", 0.0}, {"direction", 1}}));
    // The opening turn does not come from next, so a bot in the first seat has to be played here;
    // next then goes on to a person's turn or the end.
    if (isTableBot(archers[0])) {
      shoot(out);
      next(out);
    }
  }
  return out;
}

std::vector<TableMessage> ArcheryScript::receive(std::string const& from, nlohmann::json const& m) {
  std::vector<TableMessage> out;
  if (over) return out;
  std::string const t = jsonText(m, "t");
  if (t == "save_game") {
    over = true;
    out.push_back(toAll({{"t", "archery_saved"}, {"by", from}}));
    return out;
  }
  if (t == "archery_quit") {
    auto it = std::find_if(archers.begin(), archers.end(),
                           [&](std::string const& a) { return net::foldName(a) == net::foldName(from); });
    if (it == archers.end()) return out;
    // Marked out before next runs, so that the search for the next archer passes over this seat.
    scores[*it].out = true;
    scores[*it].gaveUp = true;
    out.push_back(toAll({{"t", "archery_out"}, {"player", *it}, {"gave_up", true}}));
    // Giving up out of turn leaves the current turn alone.
    if (turnOf(from)) next(out);
    return out;
  }
  bool const request = t == "archery_draw" || t == "archery_cancel" || t == "archery_aim" || t == "archery_shoot";
  if (!request) return out;
  // Only the sender hears of the refusal, and the match stands as it was.
  if (!turnOf(from)) return {{from, {{"t", "account_error"}, {"code", "not_your_turn"}}}};
  std::string const& archer = archers[shooter];
  if (t == "archery_draw" || t == "archery_cancel") {
    for (auto const& other : archers)
      if (other != archer)
        out.push_back({other, {{"t", "archery_drawing"}, {"player", archer}, {"cancel", t == "archery_cancel"}}});
    return out;
  }
  // Aiming by the right archer is accepted without an answer; only "archery_shoot" gets past this
  // line.
  if (t == "archery_aim") return out;
  shoot(out);
  next(out);
  return out;
}

std::vector<TableMessage> ArcheryScript::leave(std::string const& name) {
  std::vector<TableMessage> out;
  auto const it = std::find_if(archers.begin(), archers.end(),
                               [&](std::string const& a) { return net::foldName(a) == net::foldName(name); });
  // Someone who gave up and then leaves is already out, so the others are not told a second time.
  if (over || it == archers.end() || scores[*it].out) return out;
  scores[*it].out = true;
  out.push_back(toAll({{"t", "archery_out"}, {"player", *it}, {"left", true}}));
  if (turnOf(name)) next(out);
  return out;
}

void ArcheryScript::shoot(std::vector<TableMessage>& out) {
  std::string const& archer = archers[shooter];
  // The count runs over all archers, not per archer: with 10, 8, 6 and two archers, the first
  // scores 10, 6, 8 and the second 8, 10, 6.
  int const points = options.points[shots++ % options.points.size()];
  Archer& a = scores[archer];
  a.total += points;
  int const roundScore = a.total;  // one round: the round is the match
  out.push_back(toAll({{"t", "archery_shot"},
                       {"player", archer},
                       {"arrow", arrow},
                       {"points", points},
                       {"comic", false},
                       {"round_score", roundScore},
                       {"total", a.total},
                       {"timeout", false}}));
  // The requirement is tested only after the third arrow: 10 + 8 + 6 = 24 passes 15, while 4 + 4 +
  // 4 = 12 puts the archer out.
  if (arrow == 3 && roundScore < options.requirement) {
    a.out = true;
    out.push_back(toAll({{"t", "archery_out"}, {"player", archer}}));
  }
}

void ArcheryScript::next(std::vector<TableMessage>& out) {
  // Each archer in turn shoots one arrow; after the last archer the next
  // arrow begins. The host's bots shoot as soon as their turn comes.
  for (;;) {
    bool found = false;
    for (std::size_t tries = 0; tries < archers.size() * 3 && !found; ++tries) {
      // Passing the last seat starts the next arrow: with two archers, seat 1 on arrow 3 is
      // followed by seat 0 on arrow 4, which ends the match below.
      if (++shooter >= archers.size()) {
        shooter = 0;
        ++arrow;
      }
      if (arrow > 3) return finish(out);
      // Seats that are out are skipped without a message; when all are out, the arrow number
      // climbs past 3 and the match ends.
      found = !scores[archers[shooter]].out;
    }
    if (!found) return finish(out);
    out.push_back(toAll({{"t", "archery_turn"},
                         {"player", archers[shooter]},
                         {"arrow", arrow},
                         {"start", -120.5},
                         {"direction", -1}}));
    // A person's turn waits for their message; a bot shoots here and the loop looks for the seat
    // after it.
    if (!isTableBot(archers[shooter])) return;
    shoot(out);
  }
}

void ArcheryScript::finish(std::vector<TableMessage>& out) {
  over = true;
  std::vector<std::string> order = archers;
  // The sort is stable, so archers with equal totals stay in seat order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::string const& a, std::string const& b) { return scores[a].total > scores[b].total; });
  nlohmann::json ranking = nlohmann::json::array();
  for (auto const& a : order) ranking.push_back({{"name", a}, {"total", scores[a].total}});
  std::vector<std::string> winners;
  // Equal top totals share the win. The front of the order is read only inside the loop, so an
  // empty match gives no winners.
  for (auto const& a : order)
    if (!scores[a].out && scores[a].total == scores[order.front()].total) winners.push_back(a);
  out.push_back(toAll({{"t", "archery_end"}, {"winners", winners}, {"ranking", ranking}}));
  for (auto const& a : archers)
    if (!scores[a].gaveUp)
      out.push_back(
          {a, {{"t", "archery_place"}, {"score", scores[a].total}, {"best", scores[a].total}, {"week", 1}, {"all", 1}}});
}

}  // namespace orv::test
