// The computer players at the local table: seating, their bets, and the
// telling of their play, which happens at once while the narration follows
// at a human pace.

#include <algorithm>
#include <array>
#include <string>

#include "base/lang.h"
#include "frame/context.h"
#include "games/blackjack/bet_sound.h"
#include "games/blackjack/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr std::size_t kMaxBots = 6;
// One pan for each possible bot, by its place in `bots`.
constexpr std::array<float, kMaxBots> kSeatPans = {0.35f, -0.35f, 0.65f, -0.65f, 0.95f, -0.95f};
constexpr float kBotDistance = 1.3f;
constexpr double kBotPace = 0.5;

}  // namespace

void BlackjackGame::addBot(Context& ctx, bool quiet) {
  if (bots.size() >= kMaxBots) {
    voice(ctx).sayNow(ctx.lang->get("blackjack.bots_full"));
    return;
  }
  // The smallest number no seated bot carries.
  int n = 1;
  while (std::any_of(bots.begin(), bots.end(), [n](Bot const& b) { return b.name == "Bot " + std::to_string(n); }))
    ++n;
  Bot bot;
  bot.name = "Bot " + std::to_string(n);
  // Read before the bot is added, so the index is its future place, and the check above keeps it
  // below kMaxBots. Bots leave from the back, so a newcomer takes over the pan just freed.
  bot.pan = kSeatPans[bots.size()];
  bots.push_back(std::move(bot));
  // A quiet addition is neither announced nor stored here.
  if (quiet) return;
  voice(ctx).sayNow(ctx.lang->format("blackjack.bot_joins", {Arg("name", bots.back().name)}));
  store(ctx);
}

void BlackjackGame::removeBot(Context& ctx) {
  if (bots.empty()) {
    voice(ctx).sayNow(ctx.lang->get("blackjack.no_bot"));
    return;
  }
  // Copied because pop_back destroys the bot that holds the name.
  std::string const name = bots.back().name;
  bots.pop_back();
  voice(ctx).sayNow(ctx.lang->format("blackjack.bot_leaves", {Arg("name", name)}));
  store(ctx);
}

void BlackjackGame::botsBet(Context& ctx) {
  Context* const c = &ctx;
  for (auto& bot : bots) {
    // A bot that can't cover the smallest stake of 10 starts again with 1000.
    if (bot.balance <= 9) bot.balance = 1000;
    long long const k = std::uniform_int_distribution<int>(1, 5)(botGen);
    // The stake is 10 to 50, capped by what the bot has: with k = 5 and a balance of 37 it bets 37
    // and is left with 0.
    long long const stake = std::min(10 * k, bot.balance);
    bot.balance -= stake;
    // Replaces all hands of the last round, splits included, by one empty hand.
    bot.hands.assign(1, BotHand{});
    bot.hands[0].stake = stake;
    float const pan = bot.pan;
    // The stake and pan are captured by value, so the queued call doesn't depend on the loop's
    // `bot`.
    later(ctx, [c, stake, pan] { blackjack::betSound(*c, stake, pan, kBotDistance); });
    voice(ctx).say(ctx.lang->format("blackjack.online_bet", {Arg("name", bot.name), Arg("n", stake)}));
  }
  noteBalances(ctx);
}

// Plays one bot to the end. playBotHands changes the cards and the balance during this call, while
// the speech, pauses and sounds are only queued to be heard in order. `bot` must be an element of
// `bots`, since its seat comes from its address.
void BlackjackGame::playBot(Context& ctx, Bot& bot) {
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  speech.pause(kBotPace);
  // Seat 0 is the player's, so the first bot is 1. With two bots the second has seat 2 of 3, which
  // the dealer greets as the last seat.
  int const seat = static_cast<int>(&bot - bots.data()) + 1;
  dealer.turn(ctx, seat, static_cast<int>(bots.size()) + 1, bot.hands.front().cards, false);
  std::string const name = bot.name;
  // The name changes when the narration gets here, not while the moves are being worked out.
  later(ctx, [this, name] { turnName = name; });
  speech.say(lang.format("blackjack.online_turn", {Arg("name", name)}));

  auto place = [&](char const* sound) {
    speech.sound(soundPath(sound), bot.pan, 1.0f, kBotDistance, Bus::Effects);
  };
  auto drawn = [&](std::size_t h, Card card) {
    // The card is already in the hand, so the total spoken below includes it.
    BotHand const& hand = bot.hands[h];
    dealSoundAt(ctx, bot.pan, kBotDistance);
    dealer.drawn(ctx, card);
    speech.say(lang.format("blackjack.online_draws", {Arg("name", botName(ctx, bot, h)), Arg("card", cardName(ctx, card)),
                                                       Arg("total", botTotal(ctx, hand.cards, hand.split))}));
    dealer.afterDraw(ctx, hand.cards, false);
  };

  // The callback runs right after each move and before the next one, so the hands it reads are
  // exactly as that move left them.
  blackjack::playBotHands(bot.hands, bot.balance, shoe, dealerCards[0], [&](blackjack::BotStep const& step) {
    speech.pause(kBotPace);
    BotHand const& hand = bot.hands[step.hand];
    switch (step.move) {
      case blackjack::Move::Stand:
        dealer.stands(ctx, hand.cards, false);
        speech.say(lang.format("blackjack.online_stands", {Arg("name", botName(ctx, bot, step.hand)),
                                                            Arg("total", botTotal(ctx, hand.cards, hand.split))}));
        break;
      case blackjack::Move::Surrender:
        dealer.surrenders(ctx);
        place("rake");
        // Surrender is allowed only with a single hand, so the plain name is enough.
        speech.say(lang.format("blackjack.online_surrenders", {Arg("name", bot.name)}));
        break;
      case blackjack::Move::Double:
        dealer.doubles(ctx, hand.split);
        place("chips_many");
        speech.say(lang.format("blackjack.online_doubles", {Arg("name", botName(ctx, bot, step.hand))}));
        drawn(step.hand, step.card);
        break;
      case blackjack::Move::Hit:
        dealer.hits(ctx);
        drawn(step.hand, step.card);
        break;
      case blackjack::Move::Split:
        // The new hand is already in the list, and the dealer wants the count before the split: a
        // first split passes 2 - 1 = 1, a second one 3 - 1 = 2.
        dealer.splits(ctx, hand.cards[0], bot.hands.size() - 1);
        place("chips_many");
        speech.say(lang.format("blackjack.online_splits", {Arg("name", bot.name)}));
        dealSoundAt(ctx, bot.pan, kBotDistance);
        dealSoundAt(ctx, bot.pan, kBotDistance);
        // The two halves stand side by side, each already with its second card.
        for (std::size_t j : {step.hand, step.hand + 1}) {
          BotHand const& each = bot.hands[j];
          speech.say(lang.format("blackjack.seat_hand", {Arg("name", botName(ctx, bot, j)),
                                                          Arg("cards", cards(ctx, each.cards)),
                                                          Arg("total", botTotal(ctx, each.cards, true))}));
        }
        break;
    }
  });
  noteBalances(ctx);
}

std::string BlackjackGame::botName(Context& ctx, Bot const& bot, std::size_t hand) const {
  // The hand's number is added only after a split; index 1 is spoken as hand 2.
  if (bot.hands.size() < 2) return bot.name;
  return bot.name + ", " + ctx.lang->format("blackjack.online_hand", {Arg("n", static_cast<long long>(hand) + 1)});
}

std::string BlackjackGame::botTotal(Context& ctx, std::vector<Card> const& list, bool split) const {
  int const t = blackjack::handTotal(list);
  // A total over 21 has its own wording; the rest share the wording of the player's hands.
  if (t > 21) return ctx.lang->format("blackjack.online_total_bust", {Arg("n", t)});
  return total(ctx, list, false, split);
}

void BlackjackGame::sayBots(Context& ctx) {
  for (auto const& bot : bots) {
    // Split hands are told one by one under their own names, and a bot without hands adds nothing.
    for (std::size_t j = 0; j < bot.hands.size(); ++j) {
      BotHand const& h = bot.hands[j];
      voice(ctx).say(ctx.lang->format("blackjack.seat_hand", {Arg("name", botName(ctx, bot, j)),
                                                                Arg("cards", cards(ctx, h.cards)),
                                                                Arg("total", botTotal(ctx, h.cards, h.split))}));
    }
  }
}

}  // namespace orv
