// An online President table: the server runs the game; the table keeps the
// state of its views, narrates its events through the one narration of the
// local game, announces the player's turn and sends the player's moves.
// A message missing a member it cannot do without is logged and dropped on
// its own; the messages after it are handled as usual.

#include <string>
#include <utility>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "games/president/table.h"
#include "net/online_client.h"
#include "net/records.h"
#include "net/status.h"
#include "speech/speech.h"

namespace orv {

namespace {

// The members an event cannot be narrated without, all arrays.
struct Needed {
  char const* type;
  char const* member;
};
constexpr Needed kNeeded[] = {
    {"president_start", "players"}, {"draw_tie", "players"}, {"draw", "card"}, {"play", "cards"},
    {"round_end", "results"},
};

void dropped(std::string const& what, char const* member) {
  log::write("president: \"" + what + "\" without \"" + member + "\" is dropped");
}

// The event when it carries what its narration needs; null otherwise.
nlohmann::json const* eventOf(nlohmann::json const& m) {
  auto const* e = jsonMember(m, "e");
  if (!e || !e->is_object()) {
    dropped("president_event", "e");
    return nullptr;
  }
  std::string const t = jsonText(*e, "t");
  for (auto const& n : kNeeded) {
    if (t != n.type) continue;
    auto const* member = jsonMember(*e, n.member);
    if (!member || !member->is_array()) {
      dropped(t, n.member);
      return nullptr;
    }
  }
  // No event shows more cards than the deck holds.
  if (auto const* cards = jsonMember(*e, "cards"); cards && cards->is_array() && cards->size() > president::kDeckCards) {
    log::write("president: \"" + t + "\" of " + std::to_string(cards->size()) + " cards is dropped");
    return nullptr;
  }
  return e;
}

}  // namespace

void PresidentTable::onlineUpdate(Context& ctx, double dt) {
  if (!followServer(ctx, dt, true)) return;
  // Paced by the table's own lines alone: other people's news never holds
  // the turn (see Voice::idle).
  if (!prompted && turnGiven() && voice(ctx).idle()) sayMyTurn(ctx);
}

void PresidentTable::receive(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  std::string const t = jsonText(m, "t");
  if (t == "president_view") {
    auto const* view = jsonMember(m, "view");
    if (!view || !view->is_object()) {
      dropped(t, "view");
      return;
    }
    bool const before = viewed;
    game.load(*view);
    // A seat the table does not have is no seat: the player watches.
    you = jsonInteger<int>(*view, "you", -1);
    if (!game.validSeat(you)) you = -1;
    serverPaused = jsonFlag(*view, "paused", false);
    viewed = true;
    // The reply to a move sent: the player is no longer owed it.
    if (std::exchange(sent, false)) ctx.speech->others.replied(OthersNews::Request::Move);
    if (!(game.going && you >= 0 && game.to_act == you)) ctx.deadline.stop();
    if (before) return;
    if (game.round >= 1) speech.say(lang.format("president.joined", {Arg("n", game.round)}));
    if (you < 0) {
      speech.say(lang.get("president.watching"));
      return;
    }
    if (!game.going || game.round < 1 || game.seats[static_cast<std::size_t>(you)].hand.empty()) return;
    speech.say(lang.format("president.your_hand", {Arg("cards", handText(ctx))}));
  } else if (t == "president_event") {
    if (auto const* e = eventOf(m)) say(ctx, *e);
  } else {
    sharedAnswer(ctx, m);
  }
}

void PresidentTable::send(Context& ctx, nlohmann::json const& move) {
  if (!ctx.online) return;
  ctx.deadline.stop();
  voice(ctx).stop();
  sendAct(ctx, move);
  sent = true;
  ctx.speech->others.owe(OthersNews::Request::Move);
  sentFor = 0;
  turnName.clear();
  cursor = 0;
  chosen = 0;
}

}  // namespace orv
