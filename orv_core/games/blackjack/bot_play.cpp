/*
 * Chooses and carries out a bot's blackjack moves. botMove is a pure decision from the cards, the
 * up card and three permissions, while playBotHands works out those permissions from the hand and
 * the balance, applies the chosen move to hands, balance and shoe, and then reports it. The caller
 * must already have taken the first stakes from the balance and dealt the cards. Splits grow the
 * list of hands while it is being walked.
 */
#include "games/blackjack/bot_play.h"

#include <iterator>

namespace orv::blackjack {

namespace {

// The up card as the strategy reads it: an ace 11, a face card 10.
int upValue(Card up) { return up.rank == 1 ? 11 : cardValue(up); }

bool between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Whether the strategy splits a pair of this card value; false falls back to
// the pair's total.
bool splitsPair(int value, int up) {
  switch (value) {
    case 1:
    case 8: return true;
    case 2:
    case 3:
    case 7: return between(up, 2, 7);
    case 6: return between(up, 2, 6);
    case 9: return between(up, 2, 6) || up == 8 || up == 9;
    case 4: return up == 5 || up == 6;
    default: return false;
  }
}

Move softMove(int total, int up, bool canDouble) {
  if (total >= 19) return Move::Stand;
  if (total == 18) {
    // Soft 18 against a 5 doubles on two cards; with a third card canDouble is false and the next
    // line stands.
    if (canDouble && between(up, 3, 6)) return Move::Double;
    return between(up, 2, 8) ? Move::Stand : Move::Hit;
  }
  if (total == 17) return canDouble && between(up, 3, 6) ? Move::Double : Move::Hit;
  if (total >= 15) return canDouble && between(up, 4, 6) ? Move::Double : Move::Hit;
  // Soft 14 and below end here, down to a pair of aces that may not be split again.
  return canDouble && between(up, 5, 6) ? Move::Double : Move::Hit;
}

Move hardMove(int total, int up, bool canDouble) {
  if (total >= 17) return Move::Stand;
  if (total >= 13) return between(up, 2, 6) ? Move::Stand : Move::Hit;
  if (total == 12) return between(up, 4, 6) ? Move::Stand : Move::Hit;
  if (total == 11) return canDouble ? Move::Double : Move::Hit;
  if (total == 10) return canDouble && between(up, 2, 9) ? Move::Double : Move::Hit;
  if (total == 9) return canDouble && between(up, 3, 6) ? Move::Double : Move::Hit;
  return Move::Hit;
}

}  // namespace

Move botMove(std::vector<Card> const& cards, Card up, bool canDouble, bool canSplit, bool canSurrender) {
  int const dealer = upValue(up);
  // Splitting is asked first, so a pair of eights against a 10 is split and reaches the surrender
  // test below only when canSplit is false.
  if (canSplit && cards.size() == 2 && splitsPair(cardValue(cards[0]), dealer)) return Move::Split;
  int const total = handTotal(cards);
  if (isSoft(cards)) return softMove(total, dealer, canDouble);
  if (canSurrender && ((total == 16 && dealer >= 9) || (total == 15 && dealer == 10))) return Move::Surrender;
  return hardMove(total, dealer, canDouble);
}

void playBotHands(std::vector<BotHand>& hands, long long& balance, Shoe& shoe, Card up,
                  std::function<void(BotStep const&)> const& step) {
  for (std::size_t h = 0; h < hands.size(); ++h) {
    for (;;) {
      // Fetched anew on each pass because a split inserts into the vector and may move its
      // elements.
      BotHand& hand = hands[h];
      // A hand of 21 ends here without a move, so no step is reported for it.
      if (handTotal(hand.cards) > 20) break;
      if (hand.splitAces && hand.cards.size() >= 2) break;
      bool const two = hand.cards.size() == 2;
      bool const canDouble = two && !hand.splitAces && balance >= hand.stake;
      // A split costs a second stake just as a double does, so it builds on canDouble for the
      // balance and the ban on split aces.
      bool const canSplit =
          canDouble && hands.size() < 4 && cardValue(hand.cards[0]) == cardValue(hand.cards[1]);
      bool const canSurrender = two && !hand.splitAces && hands.size() == 1;
      Move const move = botMove(hand.cards, up, canDouble, canSplit, canSurrender);
      BotStep done{move, h, Card{0, 0}};
      switch (move) {
        case Move::Stand: break;
        case Move::Surrender:
          hand.surrendered = true;
          // Whole-number division: a stake of 25 gives back 12.
          balance += hand.stake / 2;
          break;
        case Move::Double:
          balance -= hand.stake;
          hand.stake *= 2;
          done.card = shoe.draw();
          hand.cards.push_back(done.card);
          break;
        case Move::Hit:
          done.card = shoe.draw();
          hand.cards.push_back(done.card);
          break;
        case Move::Split: {
          balance -= hand.stake;
          bool const aces = hand.cards[0].rank == 1;
          // The second card and the old stake are copied out before the first hand is cut down to
          // one card.
          BotHand second{{hand.cards[1]}, hand.stake, true, aces, false};
          hand.cards.pop_back();
          hand.split = true;
          hand.splitAces = aces;
          hand.cards.push_back(shoe.draw());
          second.cards.push_back(shoe.draw());
          // The reference `hand` may dangle after this insertion and is not used again in this
          // pass. The loop stays on the same index and plays the first half on; the new hand comes
          // next.
          hands.insert(hands.begin() + static_cast<std::ptrdiff_t>(h) + 1, std::move(second));
          break;
        }
      }
      if (step) step(done);
      if (move == Move::Stand || move == Move::Surrender || move == Move::Double) break;
    }
  }
}

}  // namespace orv::blackjack
