#pragma once
// How a computer player plays its blackjack hands: a fixed basic strategy
// against the dealer's up card, carried out at once on the bot's hands,
// balance and the shoe. Each move is reported as it is made, so a table can
// tell it while the state has already moved on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "games/blackjack/shoe.h"
#include "games/cards/card.h"

namespace orv::blackjack {

// One hand of a bot.
struct BotHand {
  std::vector<Card> cards;
  long long stake = 0;
  bool split = false;        // comes from a split (both hands of it)
  bool splitAces = false;    // the split pair was aces (both hands)
  bool surrendered = false;  // half the stake came back; not settled again
};

enum class Move : std::uint32_t { Hit, Stand, Double, Split, Surrender };

// The move for a hand against the dealer's up card. A pair is split only
// when canSplit; without canDouble a double becomes a hit (a stand on soft
// 18); without canSurrender a surrender becomes a hit.
Move botMove(std::vector<Card> const& cards, Card up, bool canDouble, bool canSplit, bool canSurrender);

// One move as made: the hand it was made on and, for a hit or a double, the
// card drawn onto it. A split leaves the new hand right behind it.
struct BotStep {
  Move move;
  std::size_t hand;
  Card card{0, 0};
};

// Plays every hand in order (a split's new hand in its turn) until each is
// finished: over 20, stood, doubled, surrendered, or split aces with their
// one card. `step` hears each move right after it was made.
void playBotHands(std::vector<BotHand>& hands, long long& balance, Shoe& shoe, Card up,
                  std::function<void(BotStep const&)> const& step);

}  // namespace orv::blackjack
