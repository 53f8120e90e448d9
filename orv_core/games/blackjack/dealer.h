#pragma once
// Verlo at the blackjack table: the dealer's voice (games/cards/dealer_voice.h)
// with the remarks of blackjack. Each table owns one dealer by value; main
// thread only.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "audio/sound.h"
#include "games/cards/card.h"
#include "games/cards/dealer_voice.h"

namespace orv {
struct Context;
}

namespace orv::blackjack {

using cards::Arrival;
using cards::freshSeed;
using cards::partOfDay;

// The dealer at the blackjack table: the voice and the game's remarks.
struct Dealer : cards::DealerVoice {
  // Takes are queued on `owner`'s account: the table the dealer serves.
  explicit Dealer(Speech::Owner owner) : DealerVoice(owner) {}
  // Seeded from the system: a dealer of its own for each table.
  static Dealer seeded(Speech::Owner owner);

  // The blackjack remarks.
  void callBets(Context& ctx, bool alone);
  void shuffling(Context& ctx);
  void shuffled(Context& ctx);
  void betPlaced(Context& ctx, long long amount, bool repeated, bool others);
  void dealt(Context& ctx, std::vector<Card> const& cards);
  void upCard(Context& ctx, Card c);
  void holeCard(Context& ctx, Card c);
  void card(Context& ctx, Card c);
  void natural(Context& ctx, std::vector<Card> const& cards);
  void insurance(Context& ctx, bool evenMoney);
  void turn(Context& ctx, int seat, int seats, std::vector<Card> const& cards, bool prompt);
  void seat(Context& ctx, int index, int count);
  void hits(Context& ctx);
  void drawn(Context& ctx, Card c);
  void afterDraw(Context& ctx, std::vector<Card> const& cards, bool own);
  void stands(Context& ctx, std::vector<Card> const& cards, bool own);
  void doubles(Context& ctx, bool afterSplit);
  void splits(Context& ctx, Card c, std::size_t hands);
  void surrenders(Context& ctx);
  void cannotDouble(Context& ctx);
  void dealerStands(Context& ctx, std::vector<Card> const& cards);
  void dealerBusts(Context& ctx);
  void result(Context& ctx, long long net, bool blackjack, bool allBust);
  void afterHand(Context& ctx, int streak, long long balance, bool& whaleCalled);
  void gift(Context& ctx);
  void slow(Context& ctx);

};

}  // namespace orv::blackjack
