// The online blackjack table itself: its life under the shared online table
// screen, the player's keys, the bet steps and the frame (betting countdown,
// hurrying a slow player, the server's game messages).

#include <algorithm>

#include "audio/audio_engine.h"
#include "base/lang.h"
#include "base/paths.h"
#include "frame/context.h"
#include "games/action_names.h"
#include "games/blackjack/online_table.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

// One press of a bet key moves the bet by this much, and betStep rounds the balance down to a
// multiple of it.
constexpr std::int64_t kBetStep = 10;
// The dealer hurries a player whose turn has this much time left.
constexpr double kHurryAt = 15.0;

}  // namespace

// ctx.online may be null: the name then stays empty, and the methods here test client before using
// it. ctx.speech must be set, as it is used without a test. It is kept as a member because the
// destructor gets no Context.
BlackjackOnline::BlackjackOnline(Context& ctx)
    : myName(ctx.online ? ctx.online->ownName : std::string()),
      client(ctx.online),
      dealer(blackjack::Dealer::seeded(owner())),
      speech(ctx.speech) {
  // Without audio the ambience stays unset, which is why resume and pause test it.
  if (ctx.audio) {
    ctx.audio->preloadFolder(paths::soundsDir() / "Blackjack");
    // Read as it plays: the table's first words never wait for its decoding.
    ambience = ctx.audio->load(soundPath("ambience"), Bus::Ambience, true);
    if (ambience) ambience->setLooping(true);
  }
  speech->history.game(History::gameTitle(*ctx.lang, ctx.lang->get("blackjack.name")));
}

// Closes the history entry that the constructor opened with history.game.
BlackjackOnline::~BlackjackOnline() { speech->history.leave(); }

// Runs fn once the speech queued so far has reached it. The queue can outlive the table, so the
// callback holds only a weak reference to alive and drops fn when the table is gone; fn may
// therefore capture this.
void BlackjackOnline::later(Context& ctx, std::function<void()> fn) {
  std::weak_ptr<int> const screen = alive;
  voice(ctx).then([screen, fn = std::move(fn)] {
    if (!screen.expired()) fn();
  });
}

bool BlackjackOnline::isMe(std::string const& name) const { return net::foldName(name) == net::foldName(myName); }

// Compares folded names, as isMe does, and returns the first match or null. The pointer leads into
// seats, so don't keep it across a change to that list.
BlackjackOnline::Seat* BlackjackOnline::findSeat(std::string const& name) {
  std::string const folded = net::foldName(name);
  for (auto& seat : seats)
    if (net::foldName(seat.name) == folded) return &seat;
  return nullptr;
}

// The cast is sound because the other overload changes nothing.
BlackjackOnline::Seat const* BlackjackOnline::findSeat(std::string const& name) const {
  return const_cast<BlackjackOnline*>(this)->findSeat(name);
}

// Goes by the client's list of players at the table, not by seats, so the two can differ: being
// seated does not promise that findSeat(myName) finds an entry.
bool BlackjackOnline::isSeated() const {
  if (!client || !client->atTable) return false;
  return std::any_of(client->table.players.begin(), client->table.players.end(),
                     [this](std::string const& name) { return isMe(name); });
}

// The test for an empty currentPlayer matters: with no client myName is empty too, and isMe would
// match the two.
bool BlackjackOnline::isMyTurn() const { return phase == "turns" && !currentPlayer.empty() && isMe(currentPlayer); }

// The seat's bet counts as a stake only while the seat has hands; otherwise this is 0.
std::int64_t BlackjackOnline::myStake() const {
  Seat const* mine = findSeat(myName);
  return mine && !mine->hands.empty() ? mine->bet : 0;
}

std::filesystem::path BlackjackOnline::soundPath(std::string const& name) { return paths::sound("Blackjack/" + name); }

void BlackjackOnline::start(Context& ctx, Mode) { resume(ctx); }

// Also called by the screen when it is entered again while leaving, so an ambience already playing
// is left alone and not started over.
void BlackjackOnline::resume(Context&) {
  if (ambience && !ambience->isPlaying()) ambience->play();
}

// While a question is open the table runs on beneath it, so the ambience is kept.
void BlackjackOnline::pause(Context&) {
  if (!asking && ambience) ambience->stop();
}

// Waits for the table's own speech to run out after the end, so the last words are heard.
bool BlackjackOnline::finished() { return ended && speech->as(owner()).idle(); }

void BlackjackOnline::help(Context& ctx) {
  voice(ctx).interrupt();
  voice(ctx).say(ctx.lang->get(isMyTurn() ? "blackjack.instructions_play" : "blackjack.instructions_bet"));
  voice(ctx).say(ctx.lang->get("blackjack.online_help"));
}

void BlackjackOnline::where(Context& ctx) {
  voice(ctx).say(ctx.lang->get("blackjack.name"));
  if (isMyTurn()) {
    voice(ctx).say(ctx.lang->get("blackjack.your_turn"));
  } else if (isSeated() && phase == "betting" && !betPlaced) {
    // The player's move is the bet: the round's own line.
    voice(ctx).say(
        ctx.lang->format("blackjack.online_round", {Arg("n", handNumber), Arg("bet", static_cast<long long>(myBet))}));
  }
}

// Someone not seated gets only the turn line. During betting the hands are left out, as there is
// no hand in play to tell of.
std::vector<std::string> BlackjackOnline::stillTrue(Context& ctx) {
  // The last result first, said as past: it is not what happens now.
  std::vector<std::string> lines;
  if (isSeated() && !lastResult.empty())
    lines.push_back(ctx.lang->format("blackjack.last_hand", {Arg("result", lastResult)}));
  lines.push_back(turnText(ctx));
  if (!isSeated()) return lines;
  if (phase != "betting") lines.push_back(myHandsText(ctx));
  lines.push_back(balanceText(ctx));
  return lines;
}

// The keys that only ask for information come first and work in every phase, seated or not. What
// is left is a bet or a move, and depends on the phase and on whose turn it is.
void BlackjackOnline::input(Context& ctx, Input const& in) {
  if (!in.down) return;
  Action const a = in.action;
  // A held key repeats only for the bet steps; a repeat of another key must not send a second
  // move.
  if (in.repeat && a != blackjack::keys::BetUp && a != blackjack::keys::BetDown) return;
  Lang const& lang = *ctx.lang;
  Speech::Voice const say = voice(ctx);

  switch (a) {
    case actions::WhoseTurn:
      say.sayNow(turnText(ctx));
      return;
    case actions::Score: {
      if (seats.empty()) {
        say.sayNow(lang.get("blackjack.online_betting"));
        return;
      }
      std::string text;
      for (auto const& seat : seats) {
        // The player's own figure is read from myBalance, the same value that limits the bet in
        // betStep.
        bool const mine = isMe(seat.name);
        if (!text.empty()) text += ". ";
        text += lang.format("blackjack.online_balance_of",
                            {Arg("name", mine ? lang.get("blackjack.online_you") : seat.name),
                             Arg("n", static_cast<long long>(mine ? myBalance : seat.balance))});
      }
      say.sayNow(text + ".");
      return;
    }
    case actions::Save:
      say.sayNow(lang.get("blackjack.online_no_save"));
      return;
    case actions::Round:
      // Before the first hand the number may still be 0; the player then hears 1.
      say.sayNow(lang.format("blackjack.hand_number", {Arg("n", std::max(handNumber, 1))}));
      return;
    case blackjack::keys::MyHands:
      say.sayNow(myHandsText(ctx));
      return;
    case blackjack::keys::DealerCards:
      say.sayNow(dealerText(ctx));
      return;
    case blackjack::keys::BalanceStake:
      say.sayNow(balanceText(ctx));
      return;
    case blackjack::keys::WholeTable:
      wholeTable(ctx);
      return;
    default:
      // The card keys are tested as a range, so their action values must stay consecutive, with no
      // other action between them.
      if (a >= blackjack::keys::FirstCardKey && a <= blackjack::keys::LastCardKey) {
        sayCard(ctx, a);
        return;
      }
      break;
  }

  // Ends here for every key, so no move on a hand is sent while bets are being taken.
  if (phase == "betting" && isSeated()) {
    if (a == actions::Activate || a == actions::Select) {
      if (betPlaced) return;
      ctx.deadline.stop();
      // Both keys send the same bet; Select also sets rebet, and Activate clears it.
      rebet = a == actions::Select;
      say.interrupt();
      if (client) client->blackjack("bj_bet", myBet, false);
    } else if (a == blackjack::keys::BetUp || a == blackjack::keys::BetDown) {
      if (betPlaced) {
        if (!in.repeat) say.sayNow(lang.get("blackjack.bet_later"));
      } else {
        betStep(ctx, a, in.repeat);
      }
    }
    return;
  }
  bool const moving = a == actions::Activate || a == actions::Select || a == blackjack::keys::Double ||
                      a == blackjack::keys::Split || a == blackjack::keys::Surrender;
  // The condition given to sayAfterOwn is asked later, perhaps after the table is gone, so it
  // tests the token before it touches this.
  if (!isMyTurn()) {
    // What the others drew, being told, is decided: the word cuts none of
    // it, and goes unsaid if the turn came meanwhile.
    if (moving)
      say.sayAfterOwn(lang.get("blackjack.online_not_your_turn"),
                      [this, token = std::weak_ptr<int>(alive)] { return !token.expired() && !isMyTurn(); });
    return;
  }
  if (a == blackjack::keys::BetUp || a == blackjack::keys::BetDown) {
    if (!in.repeat) say.sayNow(lang.get("blackjack.bet_later"));
    return;
  }
  if (!moving) return;
  // Only the question is opened here. The deadline keeps running until the player says yes, in
  // askSurrender.
  if (a == blackjack::keys::Surrender) {
    say.interrupt();
    askSurrender(ctx);
    return;
  }
  ctx.deadline.stop();
  say.interrupt();
  if (!client) return;
  // Split is the one move left when no branch below matches. A new key added to moving needs its
  // own branch, or it would be sent as a split.
  char const* type = "bj_split";
  if (a == actions::Activate) {
    type = "bj_stand";
  } else if (a == actions::Select) {
    type = "bj_hit";
  } else if (a == blackjack::keys::Double) {
    type = "bj_double";
  }
  client->blackjack(type, 0, false);
}

// Moves the bet by one step and keeps it between kOnlineLeastBet and the smaller of kOnlineMostBet
// and the rounded balance. The least bet wins over a balance that is too low for it.
void BlackjackOnline::betStep(Context& ctx, Action action, bool repeat) {
  std::int64_t const candidate = myBet + (action == blackjack::keys::BetUp ? kBetStep : -kBetStep);
  // Integer division rounds down to a whole step: a balance of 137 gives a cap of 130.
  std::int64_t cap = myBalance / kBetStep * kBetStep;
  if (cap <= kOnlineLeastBet) cap = kOnlineLeastBet;
  // With a bet above the cap, even the up key lowers it: at a bet of 200 and a balance of 150, the
  // candidate 210 becomes 150, if the table's limits allow that.
  std::int64_t const next = candidate < kOnlineLeastBet ? kOnlineLeastBet : std::min({candidate, cap, kOnlineMostBet});
  Lang const& lang = *ctx.lang;
  // An unchanged bet means a limit was reached. It is named on a fresh press only, so a held key
  // does not repeat it.
  if (next == myBet) {
    if (!repeat)
      voice(ctx).sayNow(lang.format(action == blackjack::keys::BetUp ? "blackjack.bet_most" : "blackjack.bet_least",
                                     {Arg("n", static_cast<long long>(myBet))}));
    return;
  }
  myBet = next;
  voice(ctx).sayNow(lang.format("blackjack.bet_value", {Arg("n", static_cast<long long>(myBet))}));
}

// Joins everything into one text, because a separate sayNow for each hand would cut off the one
// before. Seats without hands add nothing, and the dealer comes last.
void BlackjackOnline::wholeTable(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::string text;
  for (auto const& seat : seats) {
    bool const split = seat.hands.size() >= 2;
    std::string const name = isMe(seat.name) ? lang.get("blackjack.online_you") : seat.name;
    for (std::size_t k = 0; k < seat.hands.size(); ++k) {
      text += name + ", " + handPrefix(lang, seat.hands, k) + cardsText(ctx, seat.hands[k]) + ". " +
              totalText(lang, seat.hands[k], split) + ". ";
    }
  }
  voice(ctx).sayNow(text + dealerText(ctx));
}

void BlackjackOnline::askSurrender(Context& ctx) {
  Seat const* mine = findSeat(myName);
  // Half the stake, rounded down: 25 gives 12. Without a seat entry the question names 0.
  long long const back = mine ? static_cast<long long>(mine->bet / 2) : 0;
  ask(ctx, ctx.lang->format("blackjack.ask_surrender", {Arg("n", back)}), [this](Context& ctx, bool yes) {
    if (!yes) return;
    ctx.deadline.stop();
    if (client) client->blackjack("bj_surrender", 0, false);
  });
}

// Runs once a frame: first the clocks and the spoken countdown, then the reminder to a slow
// player, and last the server's events, so these act on timers already moved on.
void BlackjackOnline::update(Context& ctx, double seconds) {
  timerAge += seconds;
  timerStart.update();
  if (countdownNext >= 1) {
    countdownLeft -= seconds;
    if (phase == "betting") {
      // At most one number starts per frame. With countdownNext at 10 it starts once countdownLeft
      // is 5 or less, then 9 follows at 4. countdownLeft may run below zero: the 1 starts at -4.
      if (countdownLeft <= countdownNext - 5) {
        countdownSound = dealer.count(ctx, countdownNext);
        --countdownNext;
      }
    } else {
      // Once betting is over, the numbers not yet spoken are dropped.
      countdownNext = 0;
    }
  }
  // slowWarned limits the reminder to one until it is cleared again; without it the dealer would
  // speak in each frame of the last 15 seconds.
  if (!slowWarned && isMyTurn() && ctx.deadline.running && ctx.deadline.remaining <= kHurryAt) {
    slowWarned = true;
    dealer.slow(ctx);
  }
  if (!client) return;
  net::GameEvent event;
  // Takes all waiting events in one frame, in the order the client gives them. The Answer object
  // lives for one event only, so its effect ends before the next is handled.
  while (client->nextGameEvent(event)) {
    Speech::Answer const own(*ctx.speech, voice(ctx).owner(), event.answersMove);
    handle(ctx, event);
  }
}

void BlackjackOnline::sayRefusal(Context& ctx, net::Reply const& reply, std::string const& text) {
  if (reply.code.rfind("double_") == 0) {
    // Cuts the speech once, up front; the refusal is then added with say, since sayNow would cut
    // off the dealer's remark.
    voice(ctx).interrupt();
    dealer.cannotDouble(ctx);
    voice(ctx).say(text);
  } else {
    voice(ctx).sayNow(text);
  }
}

}  // namespace orv
