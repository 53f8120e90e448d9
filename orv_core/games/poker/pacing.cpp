// A local tournament paced for the player: opening a new or saved one, the
// bots' turns in two audible steps, the player's turn and thinking time,
// moves, checkpoints between hands and the end.

#include <algorithm>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/saved_games.h"
#include "games/poker/table.h"
#include "net/fold_name.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

// Seconds of silence between steps; the short one serves when the player has folded or is all in
// and only listens.
constexpr double kShortStep = 0.35;
constexpr double kStep = 0.7;
constexpr double kHandPause = 1.5;

}  // namespace

// Online the seat stays -1 until the first view from the server names it; at a local table the
// player always has seat 0.
PokerTable::PokerTable(bool online) : PacedTable(kPokerId, online), you(online ? -1 : 0), dealer(cards::DealerVoice::seeded(owner())) {
  rng.seed(cards::freshSeed());
}

PokerTable::~PokerTable() = default;

bool PokerTable::unsaved() const { return !online && !over && !stopping; }

void PokerTable::start(Context& ctx, Mode) {
  loadSounds(ctx);
  ctx.speech->history.game(History::gameTitle(*ctx.lang, ctx.lang->get("poker.name")));
  // The evaluation's tables are made now rather than in the middle of a hand.
  std::vector<blackjack::Card> const warm{{1, 0}, {13, 0}};
  // Done before the online return, so that both kinds of table are prepared.
  poker::evaluate(warm);
  if (online) return;
  if (auto const open = takeOpenTable(ctx)) {
    resumeSaved(ctx, *open);
  } else {
    newTournament(ctx);
  }
}

void PokerTable::resumeSaved(Context& ctx, nlohmann::json const& open) {
  Lang const& lang = *ctx.lang;
  slot = jsonInteger<long long>(open, "slot", 0);
  auto const* table = jsonMember(open, "table");
  auto const* saved = table ? jsonMember(*table, "game") : nullptr;
  // A record without a game (or with a damaged one) opens as an empty table,
  // which finishes at once.
  if (!saved || !game.load(*saved)) game = poker::Game{};
  characters.clear();
  if (auto const* list = table ? jsonMember(*table, "characters") : nullptr; list && list->is_array())
    for (auto const& c : *list) characters.push_back(poker::Character::load(c));
  // Characters are looked up by seat, so a short or missing list is filled with default ones and a
  // long one is cut.
  characters.resize(game.seats.size());
  // Whoever plays now takes the player's seat.
  if (!game.seats.empty()) game.seats[0].name = localPlayerName(ctx);
  dealer.welcome(ctx, cards::Arrival::Resume);
  // A record saved before the first hand has hand 0 and is announced as hand 1.
  voice(ctx).say(lang.format("poker.resumed", {Arg("n", std::max(1, game.hand)), Arg("players", game.playersLeft())}));
  if (game.street != 5) {
    poker::Seat const& me = self();
    if (me.in_hand && !me.folded) voice(ctx).say(lang.format("poker.your_cards", {Arg("cards", cards(ctx, me.hole))}));
    if (!game.board.empty()) voice(ctx).say(lang.format("poker.board", {Arg("cards", cards(ctx, game.board))}));
    // Seat 0 is left out because sayMyTurn sets the name for the player's own turn.
    if (game.to_act >= 1) turnName = game.seats[static_cast<std::size_t>(game.to_act)].name;
  }
  wait = kStep;
}

void PokerTable::newTournament(Context& ctx) {
  nlohmann::json const& stored = ctx.storage->game(kPokerId);
  poker::Settings settings;
  // Options that are no object, or an empty one, leave the defaults.
  if (auto const* options = jsonMember(stored, "options"); options && options->is_object() && !options->empty())
    settings.load(*options);
  // The upper bound keeps one seat free for the player.
  int const bots = jsonInteger<int>(stored, "bots", 1, 1, poker::kMaxSeats - 1);
  std::vector<std::pair<std::string, std::int64_t>> players{{localPlayerName(ctx), 1}};
  // The player's entry is only a placeholder that keeps characters in step with the seats. With
  // two bots the ids are 1, -1 and -2, and the list has three entries.
  characters.assign(1, poker::Character{});
  for (int i = 1; i <= bots; ++i) {
    players.emplace_back(poker::botName(i), -i);
    characters.push_back(poker::Character::random(rng));
  }
  game.start(settings, players, rng);
  dealer.welcome(ctx, cards::Arrival::NewGame);
  flush(ctx);
  wait = kHandPause;
}

// Takes at most one step of the game per call. The order of the checks matters: the thinking time
// runs even while something is spoken or a question is open, whereas everything below the idle
// check waits for silence.
void PokerTable::update(Context& ctx, double seconds) {
  if (online) {
    onlineUpdate(ctx, seconds);
    return;
  }
  if (over || paused) return;
  clockStart.update();
  if (!stopping) game.played += seconds;
  // The clock counts only after the callback queued in sayMyTurn has set clockRunning, so
  // listening to the announcement costs no thinking time.
  if (clockRunning && clock > 0 && !stopping && you >= 0 && game.street != 5 && game.to_act == you && prompted &&
      !sent) {
    clock -= seconds;
    if (clock <= 0) {
      timeUp(ctx);
      return;
    }
  }
  if (question != None || !voice(ctx).idle()) return;
  // Only silent time counts. A wait of 0.35 with updates of 0.1 seconds takes four of them to fall
  // below zero, and the fifth acts.
  if (wait > 0) {
    wait -= seconds;
    return;
  }
  if (stopping) {
    // Saved to leave, but the continuation that closes the table was dropped
    // with the speech (a key that stopped it): the saved record must stay.
    if (savedToLeave) {
      over = true;
    } else {
      finish(ctx);
    }
    return;
  }
  if (game.street == 5) {
    // Street 5 means that no hand is being played. The checkpoint comes before startHand, so it
    // holds the finished hand and not a half-dealt one; before the first hand there is nothing to
    // keep.
    if (game.hand >= 1 && !game.over) checkpoint(ctx);
    if (game.startHand(rng)) {
      flush(ctx);
    } else {
      finish(ctx);
    }
    return;
  }
  if (you >= 0 && game.to_act == you) {
    // Once prompted, the table just waits here until play or timeUp makes the move.
    if (!prompted) sayMyTurn(ctx);
    return;
  }
  if (game.to_act < 0 || game.to_act >= static_cast<int>(game.seats.size())) return;
  botStep(ctx, game.to_act);
}

// Needs two calls per move: the first announces the bot and remembers it in thinking, the second,
// after the wait, decides and acts.
void PokerTable::botStep(Context& ctx, int seat) {
  poker::Seat const& me = self();
  double const step = me.folded || me.allin ? kShortStep : kStep;
  std::string const& name = game.seats[static_cast<std::size_t>(seat)].name;
  if (thinking != seat) {
    thinking = seat;
    turnName = name;
    if (std::uniform_int_distribution<int>(1, 4)(rng) == 1)
      voice(ctx).sound(variant("fiddle", 2), pan(seat), 1.0f, 1.5f, Bus::Effects);
    voice(ctx).say(ctx.lang->format("poker.t_turn", {Arg("name", name)}));
    wait = step;
    return;
  }
  // Cleared so that the same bot is announced again at its next turn.
  thinking = -1;
  poker::Character const character = static_cast<std::size_t>(seat) < characters.size()
                                         ? characters[static_cast<std::size_t>(seat)]
                                         : poker::Character{};
  poker::Move const move = poker::decide(game, seat, character, rng);
  // If the game refuses the chosen move the bot folds (kind 0), as it would otherwise hold the
  // turn.
  if (!game.act(seat, move)) game.act(seat, poker::Move{0, 0});
  flush(ctx);
  wait = game.street == 5 ? kHandPause : step;
}

void PokerTable::afterMove() { wait = game.street == 5 ? kHandPause : kStep; }

void PokerTable::timeUp(Context& ctx) {
  dropClock(ctx);
  if (question != None) closeQuestion(ctx);
  // Read before act, which changes the state that the options come from; the spoken line below
  // needs the same answer.
  bool const check = game.options(you).canCheck;
  if (!game.act(you, poker::Move{check ? 1 : 0, 0})) return;
  voice(ctx).stop();
  voice(ctx).say(ctx.lang->get(check ? "poker.time_up_check" : "poker.time_up_fold"));
  turnName.clear();
  flush(ctx);
  afterMove();
}

// Once over is set, update does nothing more and unsaved answers false.
void PokerTable::finish(Context& ctx) {
  forgetRecord(ctx, slot);
  log::write("poker: tournament over at hand " + std::to_string(game.hand));
  over = true;
}

// The keys must match those that resumeSaved reads.
nlohmann::json PokerTable::savedTable() const {
  auto temperaments = nlohmann::json::array();
  for (auto const& c : characters) temperaments.push_back(c.save());
  return {{"game", game.save()}, {"characters", std::move(temperaments)}};
}

// Serves local and online tables. Setting prompted first keeps the next update from announcing the
// turn again, and mayAct allows no move without it.
void PokerTable::sayMyTurn(Context& ctx) {
  prompted = true;
  poker::Seat const& me = self();
  turnName = me.name;
  poker::Choices const c = game.options(you);
  // Before the flop, a big blind that nobody raised can still raise: with a big blind of 20, the
  // player's bet is 20 and checking is allowed.
  if (game.street == 0 && c.canCheck && me.bet == game.big) {
    dealer.say(ctx, {"poker_option"});
  } else if (!c.canCheck && c.toCall >= me.stack) {
    dealer.sometimes(ctx, 2, {"poker_you're_stuck"});
  } else {
    dealer.sometimes(ctx, 3, {"poker_action"});
  }
  // The condition reads the table's state when it is called, not as it is now.
  sayTurn(ctx,
          c.canCheck ? ctx.lang->get("poker.your_turn_check")
                     : ctx.lang->format("poker.your_turn_call", {Arg("n", static_cast<long long>(c.toCall))}),
          [this] { return you >= 0 && game.to_act == you && game.street != 5 && !sent && !stopping && !serverPaused; });
  int const think = game.settings.think_seconds;
  if (think < 1) return;
  if (online) {
    queueOnlineClock(ctx, think);
    return;
  }
  giveClock(think);
  // The timer starts once the announcement has been heard or cut short.
  Context* const c2 = &ctx;
  // The turn may have passed by the time this runs, so everything is checked again. The context is
  // held by pointer and must outlive the queued callback.
  clockStart.queue(voice(ctx), [this, c2] {
    if (stopping || you < 0 || game.street == 5 || game.to_act != you || !prompted || sent || clock <= 0) return;
    clockRunning = true;
    c2->deadline.start(clock, {});
  });
}

void PokerTable::play(Context& ctx, poker::Move move) {
  if (online) {
    sendMove(ctx, move);
    return;
  }
  // A refused move leaves the clock, the speech and the turn as they were.
  if (!game.act(you, move)) return;
  dropClock(ctx);
  voice(ctx).stop();
  turnName.clear();
  flush(ctx);
  afterMove();
}

bool PokerTable::mayAct() const {
  return !stopping && you >= 0 && game.street != 5 && game.to_act == you && prompted && !sent;
}

// Unlike mayAct this doesn't ask for prompted, since onlineUpdate uses it to decide whether to
// prompt at all.
bool PokerTable::turnGiven() const {
  return online && viewed && !stopping && !sent && !serverPaused && you >= 0 && game.street != 5 && game.to_act == you;
}

// Compares folded names; the first match wins, and -1 means that nobody has the name.
int PokerTable::seatOf(std::string const& name) const {
  std::string const folded = net::foldName(name);
  for (std::size_t i = 0; i < game.seats.size(); ++i)
    if (net::foldName(game.seats[i].name) == folded) return static_cast<int>(i);
  return -1;
}

float PokerTable::pan(int seat) const {
  int const n = static_cast<int>(game.seats.size());
  if (seat < 0 || n < 2) return 0.0f;
  if (you < 0) return static_cast<float>(seat) * 1.8f / static_cast<float>(n - 1) - 0.9f;
  if (n < 3) return 0.0f;
  // Adding n keeps the remainder from going negative: seat 0 seen from seat 3 of four gives 1, the
  // next seat.
  int const r = (seat + n - you) % n;
  if (r == 0) return 0.0f;
  return static_cast<float>(r - 1) * 1.8f / static_cast<float>(n - 2) - 0.9f;
}

std::string PokerTable::who(Context& ctx, int seat) const {
  // Without a seat of one's own nobody is "you".
  if (seat == you && you >= 0) return ctx.lang->get("poker.you");
  if (seat < 0 || seat >= static_cast<int>(game.seats.size())) return {};
  return game.seats[static_cast<std::size_t>(seat)].name;
}

// A watcher gets a shared empty seat, so callers can read it without checking you first.
poker::Seat const& PokerTable::self() const {
  static poker::Seat const none;
  if (you < 0 || you >= static_cast<int>(game.seats.size())) return none;
  return game.seats[static_cast<std::size_t>(you)];
}

bool PokerTable::isFirstSeat(std::string const& name) const {
  return !game.seats.empty() && game.seats[0].name == name;
}

// Picks among numbered files counted from 1: "fiddle" with 2 gives fiddle_1 or fiddle_2.
std::filesystem::path PokerTable::variant(std::string const& name, int count) {
  int const n = std::uniform_int_distribution<int>(1, count)(rng);
  return paths::sound("Poker/" + name + "_" + std::to_string(n));
}

}  // namespace orv
