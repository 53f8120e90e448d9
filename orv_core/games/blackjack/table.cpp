#include "games/blackjack/table.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "base/lang.h"
#include "base/storage.h"
#include "frame/context.h"
#include "games/blackjack/bet_sound.h"
#include "games/cards/card_names.h"
#include "speech/speech.h"

namespace orv {

namespace {

constexpr long long kMinBet = 10;
constexpr long long kMaxBet = 500;
constexpr long long kGift = 1000;

long long unixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

BlackjackGame::BlackjackGame() : TurnTable("blackjack"), dealer(owner()) {
  shoe.gen.seed(blackjack::freshSeed());
  dealer.gen.seed(blackjack::freshSeed());
  botGen.seed(blackjack::freshSeed());
  shoe.refill();
}

BlackjackGame::~BlackjackGame() = default;


BlackjackGame::Card BlackjackGame::draw() { return shoe.draw(); }

std::string BlackjackGame::cardName(Context& ctx, Card const& c) const { return blackjack::cardName(*ctx.lang, c); }

std::string BlackjackGame::cards(Context& ctx, std::vector<Card> const& list) const {
  return blackjack::cardList(*ctx.lang, list);
}

std::string BlackjackGame::total(Context& ctx, std::vector<Card> const& list, bool isDealer, bool split) const {
  return blackjack::totalText(*ctx.lang, list, isDealer, split);
}

void BlackjackGame::askBets(Context& ctx) {
  Lang const& lang = *ctx.lang;
  phase = Phase::Betting;
  if (balance <= 9) {
    balance += kGift;
    ctx.storage->game("blackjack")["giftDay"] = unixSeconds() / 86400;
    store(ctx);
    dealer.gift(ctx);
    voice(ctx).say(lang.format("blackjack.gift", {Arg("n", kGift)}));
  }
  long long const limit = std::min(balance / 10 * 10, kMaxBet);
  bet = bet < kMinBet ? kMinBet : std::min(bet, limit);
  ctx.speech->history.part(lang.format("blackjack.history_hand", {Arg("n", handsPlayed + 1)}));
  dealer.callBets(ctx, bots.empty());
  later(ctx, [this] { betsOpen = true; });
  // A prompt, not a result: a save or leave that closes the table first
  // drops it.
  voice(ctx).sayWhile(lang.format("blackjack.online_round", {Arg("n", handsPlayed + 1), Arg("bet", bet)}),
                      [this, live = lifeToken()] { return !live.expired() && phase == Phase::Betting; });
}

void BlackjackGame::changeBet(Context& ctx, long long step) {
  long long next = bet + step;
  next = next < kMinBet ? kMinBet : std::min({balance / 10 * 10, next, kMaxBet});
  if (next != bet) {
    bet = next;
    voice(ctx).sayNow(ctx.lang->format("blackjack.bet_value", {Arg("n", next)}));
  } else if (!keyRepeat) {
    voice(ctx).sayNow(ctx.lang->format(step < 1 ? "blackjack.bet_least" : "blackjack.bet_most", {Arg("n", bet)}));
  }
}

void BlackjackGame::deal(Context& ctx) {
  Speech::Voice const speech = voice(ctx);
  speech.interrupt();
  betsOpen = false;
  holeShown = false;
  turnName.clear();

  // Three quarters dealt: a fresh shoe before the stake is taken.
  if (shoe.next >= static_cast<std::size_t>(static_cast<double>(shoe.cards.size()) * 0.75)) {
    shoe.refill();
    dealer.shuffling(ctx);
    speech.sound(soundPath("shuffle"), std::nullopt, 1.0f, 1.0f, Bus::Effects);
    speech.say(ctx.lang->get("blackjack.shuffled"));
    dealer.shuffled(ctx);
  }

  balance -= bet;
  insurance = 0;
  ++handsPlayed;
  store(ctx);
  long long const stake = bet;
  Context* const c = &ctx;
  later(ctx, [c, stake] { blackjack::betSound(*c, stake, 0.0f, 1.0f); });
  dealer.betPlaced(ctx, bet, rebet && handsPlayed > 1, !bots.empty());
  rebet = false;
  botsBet(ctx);

  hands.assign(1, Hand{});
  hands[0].stake = bet;
  current = 0;
  dealerCards.clear();
  for (int pass = 0; pass < 2; ++pass) {
    hands[0].cards.push_back(draw());
    dealSound(ctx, false);
    for (auto& bot : bots) {
      bot.hands.front().cards.push_back(draw());
      dealSoundAt(ctx, bot.pan, 1.3f);
    }
    dealerCards.push_back(draw());
    dealSound(ctx, true);
  }
  phase = Phase::Playing;

  sayHands(ctx);
  dealer.dealt(ctx, hands[0].cards);
  sayBots(ctx);
  dealer.upCard(ctx, dealerCards[0]);
  speech.say(dealerText(ctx));

  if (dealerCards[0].rank != 1) {
    afterInsurance(ctx);
  } else if (blackjack::isNatural(hands[0].cards, false)) {
    ask(ctx, Question::EvenMoney);
  } else if (bet < 2 || balance < bet / 2) {
    afterInsurance(ctx);
  } else {
    ask(ctx, Question::Insurance);
  }
}

}  // namespace orv
