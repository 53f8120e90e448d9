// The server's blackjack messages as the online table hears them: each one
// checked whole, then mirrored into the table and narrated in order on the
// speech queue, with the dealer's remarks, the deal and chip sounds placed at
// the players' seats, the turn timer and the insurance question.

#include <algorithm>

#include "base/json.h"
#include "base/lang.h"
#include "base/log.h"
#include "frame/context.h"
#include "games/blackjack/bet_sound.h"
#include "games/blackjack/online_reading.h"
#include "games/blackjack/online_table.h"
#include "net/fold_name.h"
#include "net/online_client.h"
#include "speech/history.h"
#include "speech/speech.h"

namespace orv {

namespace {

using blackjack::cardAt;
using blackjack::cardsAt;

// The dealer sits in the middle, at twice the distance used for the listener's own seat in
// distanceOf.
constexpr float kDealerPan = 0.0f;
constexpr float kDealerDistance = 2.0f;
constexpr double kDealGap = 0.12;

std::int64_t integer(nlohmann::json const& m, char const* key, std::int64_t fallback) {
  return jsonNumber<std::int64_t>(m, key, fallback);
}

std::int32_t integer32(nlohmann::json const& m, char const* key, std::int32_t fallback) {
  return jsonNumber<std::int32_t>(m, key, fallback);
}

// A member that must name a card, absent although the table needs it now.
bool lacks(nlohmann::json const& m, char const* key) {
  // An explicit null counts as absent too, so a hole card sent as null is refused in the same way
  // as one left out.
  auto const* v = jsonMember(m, key);
  return !v || v->is_null();
}

}  // namespace

float BlackjackOnline::panOf(std::string const& name) const {
  // The listener's own sounds are centred, and so is everyone's when there is no client to ask for
  // a seat position.
  if (isMe(name) || !client) return 0.0f;
  return client->seatPan(name);
}

float BlackjackOnline::distanceOf(std::string const& name) const {
  if (isMe(name)) return 1.0f;
  // A middling distance stands in when no client can place the seat.
  if (!client) return 1.5f;
  return client->seatDistance(name);
}

void BlackjackOnline::startTimer(Context& ctx, int seconds, std::function<bool()> still) {
  // The old deadline stops at once, but the new one starts only when the speech queue reaches it,
  // so the lines queued before it are heard first. Callers therefore queue their announcement
  // before calling this.
  ctx.deadline.stop();
  timerAge = 0;
  Context* const host = &ctx;
  timerStart.queue(voice(ctx), [this, host, seconds, still = std::move(still)] {
    // The game may have moved on while the start waited in the queue; the caller's condition
    // decides whether the timer still has a purpose.
    if (!still()) return;
    // The wait in the queue is taken off the time given: 20 seconds with a timerAge of 3 start the
    // countdown at 17.
    host->deadline.start(seconds - timerAge, count());
    host->deadline.warnIfPassed(*host);
  });
}

void BlackjackOnline::dealSound(Context& ctx, std::string const& name) {
  std::int32_t const n = dealCounter++;
  auto const file = soundPath(n % 2 == 0 ? "deal_01" : "deal_02");
  // An empty name stands for the dealer; onDeal and onDealerCard pass it that way.
  if (name.empty()) {
    voice(ctx).sound(file, kDealerPan, 1.0f, kDealerDistance, Bus::Effects);
  } else {
    voice(ctx).sound(file, panOf(name), 1.0f, distanceOf(name), Bus::Effects);
  }
  voice(ctx).pause(kDealGap);
}

void BlackjackOnline::checkNatural(Context& ctx) {
  // Looks only at the listener's first hand, and a spectator has no seat to find. onDeal calls
  // this when the up card rules out a peek, otherwise onPeek does.
  Seat const* mine = findSeat(myName);
  if (mine && !mine->hands.empty() && blackjack::isNatural(mine->hands.front(), false))
    dealer.natural(ctx, mine->hands.front());
}

void BlackjackOnline::handle(Context& ctx, net::GameEvent const& event) {
  std::string const& type = event.type;
  nlohmann::json const& m = event.message;
  // The checks run from the message's own form to what the mirrored table can take, and the first
  // problem found is the one logged. They all come before any change of state, so a dropped
  // message leaves the table as it was. Handlers build on this: onSplit, for one, dereferences the
  // cards it reads.
  std::string problem = !m.is_object() ? "the message is no object" : blackjack::messageProblem(type, m);
  // The hole card is needed only while the peek has not shown it.
  if (problem.empty() && type == "bj_dealer" && dealerCards.size() <= 1 && lacks(m, "hole"))
    problem = "hole is missing";
  if (problem.empty()) problem = beyondTheTable(type, m);
  if (!problem.empty()) {
    log::write("blackjack: " + type + " dropped: " + problem);
    return;
  }
  std::string const player = jsonText(m, "player");
  if (auto const* b = jsonMember(m, "balance"); b && !player.empty()) {
    // Only a whole number counts as a balance.
    if (auto const balance = jsonInt64(*b)) {
      // Balances are taken over before the handler runs, so handlers such as onInsurance already
      // compare against the new amount. A player without a seat in the mirror is skipped here.
      if (Seat* seat = findSeat(player)) seat->balance = *balance;
      if (isMe(player)) myBalance = *balance;
    }
  }

  Lang const& lang = *ctx.lang;
  if (type == "bj_balance") {
    // This message always concerns the listener, whatever player it names. The amount is mirrored
    // into the seat as well, because myBalance and the seat's balance are kept side by side.
    myBalance = jsonInteger<std::int64_t>(m, "balance", myBalance);
    if (Seat* mine = findSeat(myName)) mine->balance = myBalance;
  } else if (type == "bj_gift") {
    dealer.gift(ctx);
    voice(ctx).say(lang.format("blackjack.gift", {Arg("n", static_cast<long long>(integer(m, "n", 0)))}));
  } else if (type == "bj_round") {
    onRound(ctx, m);
  } else if (type == "bj_bet") {
    onBet(ctx, player, m);
  } else if (type == "bj_countdown") {
    onCountdown(ctx, m);
  } else if (type == "bj_shuffle") {
    // The order of calls is the order heard: the dealer's remark, the sound, the notice, then the
    // closing remark.
    dealer.shuffling(ctx);
    voice(ctx).sound(soundPath("shuffle"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    voice(ctx).say(lang.get("blackjack.shuffled"));
    dealer.shuffled(ctx);
  } else if (type == "bj_deal") {
    onDeal(ctx, m);
  } else if (type == "bj_insurance") {
    onInsurance(ctx, m);
  } else if (type == "bj_insured") {
    onInsured(ctx, player, m);
  } else if (type == "bj_peek") {
    onPeek(ctx, m);
  } else if (type == "bj_turn") {
    onTurn(ctx, player, m);
  } else if (type == "bj_card") {
    onCard(ctx, player, m);
  } else if (type == "bj_act") {
    onAct(ctx, player, m);
  } else if (type == "bj_split") {
    onSplit(ctx, player, m);
  } else if (type == "bj_dealer") {
    onDealer(ctx, m);
  } else if (type == "bj_dealer_card") {
    onDealerCard(ctx, m);
  } else if (type == "bj_result") {
    // An insurance question still open has lost its meaning once the result is in, so it goes
    // before the result is told.
    closeQuestion(ctx);
    result(ctx, m);
  } else if (type == "bj_state") {
    onState(ctx, m);
  } else if (type == "bj_place") {
    auto n = [&m](char const* key) { return Arg(key, static_cast<long long>(integer(m, key, 0))); };
    voice(ctx).say(lang.format("blackjack.place", {n("score"), n("best"), n("week"), n("all")}));
  } else if (type == "bj_end") {
    closeQuestion(ctx);
    voice(ctx).say(lang.get("blackjack.online_end"));
    ended = true;
  }
}

void BlackjackOnline::onRound(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  std::int32_t const hand = integer32(m, "hand", 1);
  // The flag is shared with onState, so the dealer greets once, whichever message comes first. A
  // hand number above 1 means that the table was already playing when the listener came.
  if (!welcomed) {
    welcomed = true;
    dealer.welcome(ctx, hand > 1 ? blackjack::Arrival::Join : blackjack::Arrival::NewGame);
  }
  // The new list is built aside because findSeat still has to look up the old seats: a returning
  // player keeps the known balance, while hands and bet start empty.
  std::vector<Seat> next;
  if (auto const* names = jsonMember(m, "players"))
    for (auto const& entry : *names) {
      std::string const name = entry.get<std::string>();
      Seat const* old = findSeat(name);
      next.push_back(Seat{name, {}, 0, old ? old->balance : 0});
    }
  seats = std::move(next);
  // Read after the seats are replaced, so that these amounts land in the new seats and override
  // the balances carried over.
  if (auto const* balances = jsonMember(m, "balances"); balances && balances->is_array())
    for (auto const& entry : *balances)
      if (Seat* seat = findSeat(jsonText(entry, "player")))
        seat->balance = jsonInteger<std::int64_t>(entry, "balance", seat->balance);
  dealerCards.clear();
  phase = "betting";
  currentPlayer.clear();
  betPlaced = false;
  handNumber = hand;
  ctx.speech->history.part(lang.format("blackjack.history_hand", {Arg("n", handNumber)}));
  // The highest bet on offer is the balance rounded down to a multiple of the least bet, then held
  // between the least and the most. If the least were 10, a balance of 237 would allow 230. A
  // balance below the least bet still yields the least bet.
  std::int64_t const cap = std::max(std::min(myBalance / kOnlineLeastBet * kOnlineLeastBet, kOnlineMostBet), kOnlineLeastBet);
  // A bet below the minimum is raised to it; any other bet is kept and only lowered to the cap, so
  // the last choice carries over between hands.
  myBet = myBet < kOnlineLeastBet ? kOnlineLeastBet : std::min(myBet, cap);
  dealer.callBets(ctx, seats.size() == 1);
  // Insurance belongs to one hand; a stake left over here would make the next onPeek announce a
  // loss.
  insuranceLost = false;
  insuranceStake = 0;
  if (isSeated()) {
    // Untrue once the bet is placed or the bets have closed (under a
    // cover): not said then.
    voice(ctx).sayWhile(
        lang.format("blackjack.online_round", {Arg("n", handNumber), Arg("bet", static_cast<long long>(myBet))}),
        [this, hand = handNumber, live = std::weak_ptr<int>(alive)] {
          // The expired test must come first: once the screen is gone, the members read after it
          // no longer exist. Comparing the hand number keeps a line of an earlier hand from
          // passing in a later betting phase.
          return !live.expired() && phase == "betting" && handNumber == hand && !betPlaced;
        });
  } else {
    voice(ctx).say(lang.format("blackjack.online_round_watch", {Arg("n", handNumber)}));
  }
}

void BlackjackOnline::onBet(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  std::int64_t const amount = integer(m, "amount", 0);
  // A bet can come from a player the mirror does not list yet; the seat is added at the end with
  // no hands.
  if (!findSeat(player) && !player.empty()) seats.push_back(Seat{player, {}, 0, 0});
  if (Seat* seat = findSeat(player)) {
    seat->bet = amount;
    // handle has already stored the balance for known seats, but a seat added just above was not
    // there to receive it.
    seat->balance = jsonInteger<std::int64_t>(m, "balance", seat->balance);
  }
  // The chips are heard when the narration reaches the bet.
  float const pan = panOf(player);
  // Position and amount are captured by value, so the queued sound needs neither the seat nor this
  // screen when it plays.
  float const distance = distanceOf(player);
  Context* const host = &ctx;
  voice(ctx).then([host, amount, pan, distance] {
    if (host->audio) blackjack::betSound(*host, amount, pan, distance);
  });
  if (isMe(player)) {
    // Besides recording the bet, this silences the queued round and countdown lines and keeps a
    // timer still waiting in the queue from starting, since their conditions all test it.
    betPlaced = true;
    ctx.deadline.stop();
    // A repeated bet is remarked on only from the second hand on. The flag is cleared right after,
    // so it counts for a single bet.
    dealer.betPlaced(ctx, amount, rebet && handNumber > 1, seats.size() > 1);
    rebet = false;
    voice(ctx).say(lang.format("blackjack.online_you_bet", {Arg("n", static_cast<long long>(amount))}));
  } else {
    voice(ctx).say(
        lang.format("blackjack.online_bet", {Arg("name", player), Arg("n", static_cast<long long>(amount))}));
  }
}

void BlackjackOnline::onCountdown(Context& ctx, nlohmann::json const& m) {
  std::int32_t const seconds = integer32(m, "seconds", 20);
  // Only a seated player who has not bet yet is warned and timed; for everyone else the countdown
  // is merely tracked.
  bool const waiting = isSeated() && !betPlaced;
  if (waiting) {
    // Said only while it is still the news and still true: a newer
    // countdown, or the warning of the time running out, overtakes it, and
    // one that waited behind the dealer's opening names a time long gone.
    std::int32_t const said = ++countdownsSaid;
    voice(ctx).sayWhile(ctx.lang->format("blackjack.online_countdown", {Arg("n", seconds)}),
                        [this, said, seconds, live = std::weak_ptr<int>(alive)] {
                          // With 20 seconds announced and a timerAge of 3, the remaining 17 are
                          // what is compared with the warning mark.
                          return !live.expired() && said == countdownsSaid && timerAge <= kCountdownLate &&
                                 seconds - timerAge > Deadline::kWarnAt;
                        });
  }
  if (waiting && seconds >= 1) {
    // The listener's own deadline does the counting now, so the other countdown is switched off.
    // startTimer also sets timerAge to zero, from which the line queued above is then judged.
    countdownNext = 0;
    // Queued behind the lines that open the bets.
    startTimer(ctx, seconds, [this] { return phase == "betting" && isSeated() && !betPlaced; });
  } else {
    // Holds the wait until the last five seconds: 20 gives 15, and anything under five gives a
    // negative value. countdownNext is set to the matching number.
    countdownLeft = static_cast<double>(seconds) - 5.0;
    countdownNext = 5;
  }
}

std::string BlackjackOnline::beyondTheTable(std::string const& type, nlohmann::json const& m) {
  // A card more than a hand can hold, or a hand more than a seat can play.
  auto const full = [](Hand const& cards) { return cards.size() >= blackjack::kMostCardsInHand; };
  // The limits are tested before the card is added, so a hand one short of the limit still takes
  // it.
  if (type == "bj_dealer_card" && full(dealerCards)) return "the dealer holds the most cards a hand can";
  if (type != "bj_card" && type != "bj_split") return {};
  Seat const* seat = findSeat(jsonText(m, "player"));
  std::int32_t const hand = integer32(m, "hand", 0);
  // An unknown seat or hand is not a problem here: the message goes through, and onCard and
  // onSplit do their own bounds check and leave the mirror alone.
  if (!seat || hand < 0 || static_cast<std::size_t>(hand) >= seat->hands.size()) return {};
  if (type == "bj_card" && full(seat->hands[static_cast<std::size_t>(hand)]))
    return "the hand holds the most cards a hand can";
  // A split adds one hand to the seat, so it is refused as soon as the limit is reached.
  if (type == "bj_split" && seat->hands.size() >= blackjack::kMostHands) return "the seat plays the most hands it can";
  return {};
}

void BlackjackOnline::onDeal(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  phase = "dealt";
  countdownNext = 0;
  handNumber = integer32(m, "hand", handNumber);
  handJustDealt = false;
  // All hands are cleared first, so a seat the message leaves out stays empty and gets neither
  // sound nor text below.
  for (auto& seat : seats) seat.hands.clear();
  if (auto const* players = jsonMember(m, "players"))
    for (auto const& entry : *players)
      if (Seat* seat = findSeat(jsonText(entry, "player"))) {
        // Each dealt seat starts with exactly one hand; a seat gains further hands through onSplit
        // or a whole new onState.
        seat->hands = {cardsAt(entry, "cards")};
        seat->bet = integer(entry, "bet", seat->bet);
      }
  Card const up = cardAt(m, "dealer");
  // Only the up card goes in. A single card here is the sign that the hole card is unknown, which
  // handle and onDealer both rely on.
  dealerCards = {up};
  // The cards go round twice, the dealer last each time. Two players A and B give A, B, dealer, A,
  // B, dealer, so the hole card is heard although it is not known.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto const& seat : seats)
      if (!seat.hands.empty()) dealSound(ctx, seat.name);
    dealSound(ctx, {});
  }
  for (auto const& seat : seats) {
    if (seat.hands.empty()) continue;
    Hand const& hand = seat.hands.front();
    std::string const cards = cardsText(ctx, hand);
    std::string const total = totalText(lang, hand, false);
    if (isMe(seat.name)) {
      voice(ctx).say(lang.format("blackjack.your_hand", {Arg("cards", cards), Arg("total", total)}));
      // Lets sayTurn leave out the cards if the listener's turn comes while this reading is still
      // fresh.
      handJustDealt = true;
      dealer.dealt(ctx, hand);
    } else {
      voice(ctx).say(
          lang.format("blackjack.seat_hand", {Arg("name", seat.name), Arg("cards", cards), Arg("total", total)}));
    }
  }
  dealer.upCard(ctx, up);
  voice(ctx).say(dealerText(ctx));
  // With an ace or a ten showing, the natural waits for the peek.
  if (up.rank >= 2 && up.rank <= 9) checkNatural(ctx);
}

void BlackjackOnline::onInsurance(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  phase = "insurance";
  Seat const* mine = findSeat(myName);
  bool const evenMoney = mine && !mine->hands.empty() && blackjack::isNatural(mine->hands.front(), false);
  // Insurance costs half the bet, so a bet of 50 needs a balance of 25. Even money costs nothing
  // and is offered whatever the balance.
  bool const asked = mine && !mine->hands.empty() && (evenMoney || myBalance >= mine->bet / 2);
  if (!asked) {
    voice(ctx).say(lang.get("blackjack.online_insurance_others"));
    return;
  }
  std::int32_t const seconds = integer32(m, "seconds", 15);
  // The offer, the timer's start and the question are queued in this order, so the clock does not
  // run while the dealer is still making the offer.
  dealer.insurance(ctx, evenMoney);
  // The clock starts as the question comes, after the offer.
  if (seconds >= 1) startTimer(ctx, seconds, [this] { return phase == "insurance"; });
  // Put into words now, while mine points into seats. A later message can replace that list before
  // the question is asked, so the queued step carries the finished text and no pointer.
  std::string const text =
      evenMoney ? lang.format("blackjack.ask_even_money", {Arg("n", static_cast<long long>(mine->bet))})
                : lang.format("blackjack.ask_insurance", {Arg("n", static_cast<long long>(mine->bet / 2))});
  Context* const host = &ctx;
  later(ctx, [this, host, text] {
    // The server may have moved on while the offer was being spoken.
    if (phase != "insurance") return;
    // Set only once the question really is put, and cleared by the answer.
    insuranceAsking = true;
    ask(*host, text, [this](Context& ctx, bool yes) {
      insuranceAsking = false;
      ctx.deadline.stop();
      if (client) client->blackjack("bj_insure", 0, yes);
    });
  });
}

void BlackjackOnline::onInsured(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  bool const yes = jsonFlag(m, "yes", false);
  bool const evenMoney = jsonFlag(m, "even_money", false);
  if (isMe(player)) {
    // The server has settled the matter, so the clock stops for a refusal too. Refusals are not
    // spoken, neither the listener's nor those of others.
    ctx.deadline.stop();
    if (!yes) return;
    Seat const* mine = findSeat(myName);
    // Even money places no side stake and leaves 0; otherwise a bet of 50 gives 25. onPeek reads
    // this value to decide whether a stake was lost.
    insuranceStake = mine && !evenMoney ? mine->bet / 2 : 0;
    voice(ctx).say(evenMoney
                        ? lang.get("blackjack.online_you_even_money")
                        : lang.format("blackjack.insurance_taken", {Arg("n", static_cast<long long>(insuranceStake))}));
  } else if (yes) {
    voice(ctx).say(
        lang.format(evenMoney ? "blackjack.online_even_money" : "blackjack.online_insured", {Arg("name", player)}));
  }
}

void BlackjackOnline::onPeek(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  // The peek ends the time for answers, so the question and its clock go before anything is told.
  closeQuestion(ctx);
  ctx.deadline.stop();
  if (jsonFlag(m, "blackjack", false)) {
    Card const hole = cardAt(m, "hole");
    // This makes two dealer cards, so onDealer will not add the hole card again and handle accepts
    // a bj_dealer message without one.
    dealerCards.push_back(hole);
    voice(ctx).sound(soundPath("flip"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    dealer.card(ctx, hole);
    voice(ctx).say(lang.get("blackjack.dealer_peeks"));
    return;
  }
  // A lost stake already tells the listener that the dealer has no blackjack, so the plain notice
  // is the alternative. With no stake and a ten showing, nothing is said.
  if (insuranceStake >= 1) {
    voice(ctx).say(lang.format("blackjack.insurance_lost", {Arg("n", static_cast<long long>(insuranceStake))}));
    insuranceLost = true;
  } else if (!dealerCards.empty() && dealerCards.front().rank == 1) {
    voice(ctx).say(lang.get("blackjack.online_no_blackjack"));
  }
  // Makes up for the remark that onDeal held back while the peek was pending.
  checkNatural(ctx);
}

void BlackjackOnline::onTurn(Context& ctx, std::string const& player, nlohmann::json const& m) {
  closeQuestion(ctx);
  phase = "turns";
  currentPlayer = player;
  bool const mine = isMe(player);
  // Negative numbers become 0, since the value is turned into an unsigned index below.
  std::int32_t const hand = std::max(integer32(m, "hand", 0), 0);
  // Stopping the deadline is not enough: a start still waiting in the queue from an earlier phase
  // would bring its timer back.
  timerStart.cancel();
  ctx.deadline.stop();
  if (mine) {
    slowWarned = false;
    // The queued line in sayTurn compares its own hand with this index, so after a split the line
    // for a finished hand is dropped.
    myHandIndex = static_cast<std::size_t>(hand);
  }
  // A repeated turn message skips the announcement but still renews the listener's timer.
  if (!jsonFlag(m, "again", false)) sayTurn(ctx, player, m);
  // Queued behind the turn's opening line.
  std::int32_t const seconds = integer32(m, "seconds", 30);
  if (mine && seconds >= 1) startTimer(ctx, seconds, [this] { return isMyTurn(); });
}

void BlackjackOnline::sayTurn(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  bool const mine = isMe(player);
  std::int32_t const hand = std::max(integer32(m, "hand", 0), 0);
  Hand const cards = cardsAt(m, "cards");
  // Names are compared in folded form, as the server's spelling in a message may differ from the
  // seat's. The position in the list goes to the dealer's remark; with no match there is no
  // remark.
  std::string const folded = net::foldName(player);
  for (std::size_t i = 0; i < seats.size(); ++i)
    if (net::foldName(seats[i].name) == folded)
      dealer.turn(ctx, static_cast<int>(i), static_cast<int>(seats.size()), cards, mine);
  if (mine) {
    std::int32_t const hands = integer32(m, "hands", 1);
    std::string text;
    // The short form is enough right after the deal, as onDeal has just read these cards. After a
    // split, or when something came between, the hand is read in full first.
    if (handJustDealt && hands < 2 && hand == 0) {
      text = lang.get("blackjack.your_turn");
    } else {
      if (hands >= 2) text = lang.format("blackjack.hand_label", {Arg("n", static_cast<long long>(hand) + 1)}) + " ";
      text += cardsText(ctx, cards) + ". " + totalText(lang, cards, hands > 1) + ". " + lang.get("blackjack.your_turn");
    }
    // Untrue once this hand's turn is over (the time ran out under a
    // cover): not said then.
    auto const index = static_cast<std::size_t>(hand);
    voice(ctx).sayTurn(text, [this, index, live = std::weak_ptr<int>(alive)] {
      // Dropped as well when the turn has passed to another of the listener's own hands.
      return !live.expired() && isMyTurn() && myHandIndex == index;
    });
  } else {
    voice(ctx).say(lang.format("blackjack.online_turn", {Arg("name", player)}));
  }
  // Cleared after another player's turn too: if someone acts first, the listener's cards are read
  // again when their turn comes.
  handJustDealt = false;
}

void BlackjackOnline::onCard(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  std::int32_t const hand = integer32(m, "hand", 0);
  Card const card = cardAt(m, "card");
  bool const mine = isMe(player);
  if (mine) handJustDealt = false;
  dealSound(ctx, player);
  // The first card after a double goes without the remark.
  if (!mine && net::foldName(player) != net::foldName(lastDoubler)) dealer.hits(ctx);
  // Cleared by whichever card comes next, so the remark is left out once per double at most.
  lastDoubler.clear();
  dealer.drawn(ctx, card);
  Seat* seat = findSeat(player);
  // The sound and the dealer's remark are already queued; without a known hand there is no total
  // to tell, so the rest is left out.
  if (!seat || hand < 0 || static_cast<std::size_t>(hand) >= seat->hands.size()) return;
  Hand& cards = seat->hands[static_cast<std::size_t>(hand)];
  // Added before the total is worked out, so both the spoken line and the dealer's closing remark
  // count the new card.
  cards.push_back(card);
  bool const split = seat->hands.size() > 1;
  std::string const total = totalText(lang, cards, split);
  if (mine) {
    voice(ctx).say(handPrefix(lang, seat->hands, static_cast<std::size_t>(hand)) +
                    lang.format("blackjack.you_draw", {Arg("card", cardName(ctx, card)), Arg("total", total)}));
  } else {
    voice(ctx).say(lang.format("blackjack.online_draws",
                                {Arg("name", player), Arg("card", cardName(ctx, card)), Arg("total", total)}));
  }
  dealer.afterDraw(ctx, cards, mine);
}

void BlackjackOnline::onAct(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  std::string const act = jsonText(m, "act");
  bool const mine = isMe(player);
  if (mine) ctx.deadline.stop();
  std::int32_t const hand = integer32(m, "hand", 0);
  Seat const* seat = findSeat(player);
  Hand const* cards = seat && hand >= 0 && static_cast<std::size_t>(hand) < seat->hands.size()
                          ? &seat->hands[static_cast<std::size_t>(hand)]
                          : nullptr;
  // Stays empty when the seat or hand is unknown; the pointer doubles as that test, so seat is
  // read only when it exists.
  std::string const total = cards ? totalText(lang, *cards, seat->hands.size() > 1) : std::string();
  if (act == "double") {
    // Remembered for the next onCard, which compares it with the player drawing.
    lastDoubler = player;
    dealer.doubles(ctx, seat && seat->hands.size() > 1);
    voice(ctx).sound(soundPath("chips_many"), panOf(player), 1.0f, distanceOf(player), Bus::Effects);
    if (mine) {
      voice(ctx).say(lang.format("blackjack.you_double", {Arg("bet", static_cast<long long>(integer(m, "bet", 0)))}));
    } else {
      voice(ctx).say(lang.format("blackjack.online_doubles", {Arg("name", player)}));
    }
  } else if (act == "stand") {
    // The dealer remarks only on cards the mirror knows, while the spoken line below comes either
    // way.
    if (cards) dealer.stands(ctx, *cards, mine);
    if (mine) {
      voice(ctx).say(lang.format("blackjack.you_stand", {Arg("total", total)}));
    } else {
      voice(ctx).say(lang.format("blackjack.online_stands", {Arg("name", player), Arg("total", total)}));
    }
  } else if (act == "timeout") {
    if (mine) {
      voice(ctx).say(lang.format("blackjack.online_you_timeout", {Arg("total", total)}));
    } else {
      voice(ctx).say(lang.format("blackjack.online_timeout", {Arg("name", player)}));
    }
  } else if (act == "surrender") {
    dealer.surrenders(ctx);
    voice(ctx).sound(soundPath("rake"), panOf(player), 1.0f, distanceOf(player), Bus::Effects);
    if (mine) {
      Seat const* own = findSeat(myName);
      // Half the bet comes back: a bet of 30 gives 15. Only the text is made here; balances change
      // through the balance member of messages.
      long long const back = own ? static_cast<long long>(own->bet / 2) : 0;
      voice(ctx).say(lang.format("blackjack.surrendered", {Arg("n", back)}));
    } else {
      voice(ctx).say(lang.format("blackjack.online_surrenders", {Arg("name", player)}));
    }
  }
}

void BlackjackOnline::onSplit(Context& ctx, std::string const& player, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  std::int32_t const hand = integer32(m, "hand", 0);
  if (isMe(player)) handJustDealt = false;
  Seat* seat = findSeat(player);
  bool const known = seat && hand >= 0 && static_cast<std::size_t>(hand) < seat->hands.size();
  if (known) {
    auto const at = static_cast<std::size_t>(hand);
    // Must run before the hands change: the dealer is told the card being split and the number of
    // hands before the split.
    if (!seat->hands[at].empty()) dealer.splits(ctx, seat->hands[at].front(), seat->hands.size());
    auto const* hands = jsonMember(m, "hands");
    if (hands && hands->is_array() && hands->size() == 2) {
      // The first new hand takes the old one's place and the second goes in right behind it, so
      // later hands move up by one. Splitting hand 0 of A, B gives A1, A2, B.
      seat->hands[at] = *blackjack::readCards((*hands)[0]);
      seat->hands.insert(seat->hands.begin() + static_cast<std::ptrdiff_t>(at) + 1, *blackjack::readCards((*hands)[1]));
    }
  }
  voice(ctx).sound(soundPath("chips_many"), panOf(player), 1.0f, distanceOf(player), Bus::Effects);
  // One deal sound for each of the two hands, after the chips.
  dealSound(ctx, player);
  dealSound(ctx, player);
  if (isMe(player)) {
    voice(ctx).say(lang.get(jsonFlag(m, "aces", false) ? "blackjack.you_split_aces" : "blackjack.you_split"));
    // Every hand is read again, since a split can change the numbers of the hands behind it.
    voice(ctx).say(myHandsText(ctx));
  } else {
    voice(ctx).say(lang.format("blackjack.online_splits", {Arg("name", player)}));
  }
}

void BlackjackOnline::onDealer(Context& ctx, nlohmann::json const& m) {
  phase = "dealer";
  currentPlayer.clear();
  ctx.deadline.stop();
  // A hole card the peek already showed is not added twice.
  if (dealerCards.size() <= 1) dealerCards.push_back(cardAt(m, "hole"));
  voice(ctx).sound(soundPath("flip"), kDealerPan, 1.0f, kDealerDistance, Bus::Effects);
  // This is the hole card in both cases, whether it was added just now or by onPeek, because
  // further dealer cards come only after it.
  Card const last = dealerCards.back();
  dealer.holeCard(ctx, last);
  decided.say(
      voice(ctx),
      ctx.lang->format("blackjack.dealer_reveals",
                       {Arg("card", cardName(ctx, last)), Arg("total", totalText(*ctx.lang, dealerCards, false))}));
}

void BlackjackOnline::onDealerCard(Context& ctx, nlohmann::json const& m) {
  Lang const& lang = *ctx.lang;
  Card const card = cardAt(m, "card");
  dealerCards.push_back(card);
  dealSound(ctx, {});
  dealer.card(ctx, card);
  // Ten, six and nine make 25 and take the plain number; a sum of 21 still goes through totalText.
  int const sum = blackjack::handTotal(dealerCards);
  // A bust is only a number here; the result announces it.
  std::string const total =
      sum > 21 ? lang.format("blackjack.total", {Arg("n", sum)}) : totalText(lang, dealerCards, false);
  decided.say(voice(ctx), lang.format("blackjack.dealer_draws", {Arg("card", cardName(ctx, card)), Arg("total", total)}));
}

void BlackjackOnline::onState(Context& ctx, nlohmann::json const& m) {
  // A snapshot replaces the whole mirror instead of adding to it, so nothing from before survives
  // in the seats.
  std::vector<Seat> next;
  if (auto const* players = jsonMember(m, "players"))
    for (auto const& entry : *players) {
      Seat seat{
          jsonText(entry, "player"), {}, integer(entry, "bet", 0), jsonInteger<std::int64_t>(entry, "balance", 0)};
      if (auto const* hands = jsonMember(entry, "hands"); hands && hands->is_array())
        for (auto const& hand : *hands) seat.hands.push_back(cardsAt(hand, "cards"));
      next.push_back(std::move(seat));
    }
  seats = std::move(next);
  // The cards in a snapshot are not read out, so the next turn line has to name them in full.
  handJustDealt = false;
  dealerCards = cardsAt(m, "dealer");
  phase = jsonText(m, "phase", "betting");
  currentPlayer = jsonText(m, "current");
  handNumber = integer32(m, "hand", 0);
  Seat const* mine = findSeat(myName);
  // Derived from the seat, as the bet message itself may have come before this snapshot; any
  // amount above zero counts as placed.
  betPlaced = mine && mine->bet > 0;
  if (!welcomed) {
    welcomed = true;
    // Between hands the listener simply joins; in any other phase the greeting is the one for
    // arriving in the middle of a hand.
    dealer.welcome(ctx, phase == "betting" || phase == "done" ? blackjack::Arrival::Join : blackjack::Arrival::MidHand);
  }
  // A hand number of 0, the fallback above, is spoken as 1.
  voice(ctx).say(ctx.lang->format("blackjack.online_state", {Arg("n", std::max(handNumber, 1))}));
}

}  // namespace orv
