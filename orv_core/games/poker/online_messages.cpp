// The poker table at a server's table: the frame that takes the server's
// messages, the messages themselves (snapshots, the engine's events, pause,
// save and end), and the moves and requests that go to the server. The
// events are narrated by the same `say` as at a local table.

#include <utility>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "games/poker/table.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {

namespace {

// The first member of `keys` present with another kind than `kind` wants
// ("is_string" and so on), or empty.
template <typename Test>
std::string wrongMember(nlohmann::json const& m, std::initializer_list<char const*> keys, Test test) {
  for (char const* key : keys) {
    auto const* v = jsonMember(m, key);
    if (v && !v->is_null() && !test(*v)) return key;
  }
  return {};
}

bool isText(nlohmann::json const& v) { return v.is_string(); }
bool isFlag(nlohmann::json const& v) { return v.is_boolean(); }
bool isWhole(nlohmann::json const& v) { return v.is_number_integer(); }

// What is wrong with a message the table would act on, or empty.
std::string problemOf(std::string const& type, nlohmann::json const& m) {
  auto member = [](std::string const& key) { return key + " is of the wrong kind"; };
  if (type == "poker_view") {
    auto const* view = jsonMember(m, "view");
    if (!view || !view->is_object()) return "view is missing";
    if (auto const key = wrongMember(*view, {"you"}, isWhole); !key.empty()) return member(key);
    if (auto const key = wrongMember(*view, {"paused"}, isFlag); !key.empty()) return member(key);
  } else if (type == "poker_event") {
    auto const* e = jsonMember(m, "e");
    if (!e || !e->is_object()) return "e is missing";
    if (auto const key = wrongMember(*e, {"t", "player", "act"}, isText); !key.empty()) return member(key);
    // No event shows more cards than the board holds.
    if (auto const* cards = jsonMember(*e, "cards"); cards && cards->is_array() && cards->size() > poker::kBoardCards)
      return "cards holds " + std::to_string(cards->size()) + ", more than " + std::to_string(poker::kBoardCards);
  } else if (type == "poker_saved" || type == "poker_paused" || type == "poker_end") {
    if (auto const key = wrongMember(m, {"by"}, isText); !key.empty()) return member(key);
    if (auto const key = wrongMember(m, {"paused", "stopped"}, isFlag); !key.empty()) return member(key);
  }
  return {};
}

// Whether the pots told next in the queue include a side pot: the pots of a
// showdown come one after the other.
bool sidePotAhead(std::deque<net::GameEvent> const& queue) {
  for (auto const& queued : queue) {
    if (queued.type != "poker_event") return false;
    nlohmann::json const& m = queued.message;
    auto const* e = m.is_object() ? jsonMember(m, "e") : nullptr;
    if (!e || !e->is_object() || jsonText(*e, "t") != "pot") return false;
    if (jsonNumber<std::int64_t>(*e, "index", 0) >= 1 && !jsonFlag(*e, "returned", false)) return true;
  }
  return false;
}

}  // namespace

void PokerTable::onlineUpdate(Context& ctx, double seconds) {
  // A message that ends the table is the last one read.
  if (!followServer(ctx, seconds, false)) return;
  // Paced by the table's own lines alone: other people's news never holds
  // the turn (see Voice::idle).
  if (!prompted && turnGiven() && voice(ctx).idle()) sayMyTurn(ctx);
}

void PokerTable::serverTime(double seconds) {
  if (!serverPaused && game.street != 5) game.played += seconds;
}

void PokerTable::receive(Context& ctx, nlohmann::json const& message) {
  std::string const type = jsonText(message, "t");
  if (std::string const problem = problemOf(type, message); !problem.empty()) {
    log::write("poker: " + type + " dropped: " + problem);
    return;
  }
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  if (type == "poker_view") {
    nlohmann::json const& view = *jsonMember(message, "view");
    bool const before = viewed;
    if (!game.load(view)) {
      log::write("poker: poker_view dropped: the view is no game");
      return;
    }
    you = jsonInteger<int>(view, "you", -1);
    serverPaused = jsonFlag(view, "paused", false);
    // The reply to a move sent: the player is no longer owed it.
    if (std::exchange(sent, false)) ctx.speech->others.replied(OthersNews::Request::Move);
    viewed = true;
    if (before) return;
    dealer.welcome(ctx, game.hand != 0 ? cards::Arrival::Join : cards::Arrival::NewGame);
    if (game.hand >= 1)
      speech.say(lang.format("poker.joined", {Arg("n", game.hand), Arg("players", game.playersLeft())}));
    if (you < 0) {
      speech.say(lang.get("poker.watching"));
    } else if (game.street != 5 && self().hole.size() == 2) {
      speech.say(lang.format("poker.your_cards", {Arg("cards", cards(ctx, self().hole))}));
    }
  } else if (type == "poker_event") {
    nlohmann::json const& e = *jsonMember(message, "e");
    if (jsonText(e, "t") != "time_up") {
      sidePotQueued = jsonText(e, "t") == "pot" && ctx.online && sidePotAhead(ctx.online->gameEvents);
      say(ctx, e);
      sidePotQueued = false;
      return;
    }
    std::string const player = jsonText(e, "player");
    int const seat = seatOf(player);
    if (you >= 0 && seat == you) {
      speech.say(lang.get(jsonText(e, "act") == "check" ? "poker.time_up_check" : "poker.time_up_fold"));
    } else {
      speech.say(lang.format("poker.time_up_other", {Arg("name", player)}));
    }
  } else {
    sharedAnswer(ctx, message);
  }
}

void PokerTable::sendMove(Context& ctx, poker::Move move) {
  if (!mayAct() || !ctx.online) return;
  static char const* const names[] = {"fold", "check_call", "bet", "all_in"};
  char const* const name = move.kind >= 0 && move.kind <= 3 ? names[move.kind] : "check_call";
  sendAct(ctx, {{"move", name}, {"to", move.kind == 2 ? move.amount : 0}});
  sent = true;
  ctx.speech->others.owe(OthersNews::Request::Move);
  sentFor = 0;
  ctx.deadline.stop();
  voice(ctx).stop();
  turnName.clear();
}

void PokerTable::queueOnlineClock(Context& ctx, int seconds) {
  Context* const host = &ctx;
  clockStart.queue(voice(ctx), [this, host, seconds] {
    if (mayAct()) host->deadline.start(seconds, {});
  });
}

}  // namespace orv
