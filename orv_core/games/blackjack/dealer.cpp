/*
 * Chooses the dealer's remarks for the events of a blackjack round and passes the names of the
 * takes to the voice calls inherited from DealerVoice. The choice rests on what the caller hands
 * in: cards, totals, seat numbers, net result and streak. No round state is kept here, so the
 * table must call the methods in the order the events are to be heard. Remarks about a drawn card
 * and about the hand after it are separate calls, made in that order.
 */
#include "games/blackjack/dealer.h"

#include <algorithm>
#include <string>

namespace orv::blackjack {

namespace {

std::string rankKey(Card c) { return "rank_" + std::to_string(c.rank); }
std::string suitKey(Card c) { return "suit_" + std::to_string(c.suit); }

}  // namespace

// The generator is seeded after construction, so a dealer built directly through the constructor
// doesn't get this seed.
Dealer Dealer::seeded(Speech::Owner owner) {
  Dealer d(owner);
  d.gen.seed(freshSeed());
  return d;
}

void Dealer::callBets(Context& ctx, bool alone) {
  say(ctx, {"place_your_bets", "please_place_your_bets", "action"});
  if (alone) {
    sometimes(ctx, 3, {"heads_up", "heads_on"});
    line(ctx, "alone", 3);
  }
  line(ctx, "bets", 4);
}

void Dealer::shuffling(Context& ctx) { say(ctx, {"shuffle_up", "shuffle"}); }

void Dealer::shuffled(Context& ctx) {
  sometimes(ctx, 2, {"cut", "burn_cards"});
  line(ctx, "shuffle", 2);
}

void Dealer::betPlaced(Context& ctx, long long amount, bool repeated, bool others) {
  if (repeated) sometimes(ctx, 2, {"re_bet"});
  if (amount >= 500) sometimes(ctx, 2, {"high_roller", "big_player"});
  sometimes(ctx, 2, {others ? "bets_placed" : "bet_placed", "deal", "chip_down", "wager"});
}

void Dealer::dealt(Context& ctx, std::vector<Card> const& cards) {
  if (cards.size() != 2) return;
  // Aces come first because two of them also have equal values. The pair below goes by value, so a
  // king and a ten count as one.
  if (cards[0].rank == 1 && cards[1].rank == 1) {
    sometimes(ctx, 2, {"aces"});
  } else if (cardValue(cards[0]) == cardValue(cards[1])) {
    sometimes(ctx, 2, {"pair"});
  }
}

void Dealer::upCard(Context& ctx, Card c) {
  sometimes(ctx, 4, {"up_card"});
  card(ctx, c);
}

void Dealer::holeCard(Context& ctx, Card c) {
  sometimes(ctx, 3, {"hole_card"});
  card(ctx, c);
}

void Dealer::card(Context& ctx, Card c) {
  say(ctx, {rankKey(c)});
  // Raised for the suit alone and lowered at once, so that takes queued after the card are not
  // joined to it.
  joined = true;
  say(ctx, {suitKey(c)});
  joined = false;
}

void Dealer::natural(Context& ctx, std::vector<Card> const& cards) {
  // A jack of suit 2 or 3 gets the take of its own; other naturals share the general ones.
  bool const blackJack =
      std::any_of(cards.begin(), cards.end(), [](Card c) { return c.rank == 11 && (c.suit == 2 || c.suit == 3); });
  if (blackJack) {
    say(ctx, {"jack_black"});
  } else {
    say(ctx, {"blackjack", "blackjack_2", "you_got_blackjack", "natural"});
  }
  // The third line speaks of a face card.
  bool const face = std::any_of(cards.begin(), cards.end(), [](Card c) { return c.rank >= 11 && c.rank <= 13; });
  if (face) {
    line(ctx, "blackjack", 2);
  } else {
    line(ctx, "blackjack", 2, {3});
  }
}

void Dealer::insurance(Context& ctx, bool evenMoney) { say(ctx, {evenMoney ? "even_money" : "insurance"}); }

void Dealer::turn(Context& ctx, int seatIndex, int seats, std::vector<Card> const& cards, bool prompt) {
  // A player alone at the table is not called by seat.
  if (seats >= 2) seat(ctx, seatIndex, seats);
  if (prompt) sometimes(ctx, 3, {isSoft(cards) ? "soft_total" : "make_your_play"});
}

void Dealer::seat(Context& ctx, int index, int count) {
  // The index counts from 0 and is spoken from 1; anything outside 0 to 6 stays silent.
  if (index < 0 || index >= 7) return;
  std::string const player = "player_" + std::to_string(index + 1);
  // Tested before the last seat, so index 0 is first base whatever the count.
  if (index == 0) {
    say(ctx, {player, "first_base"});
  } else if (index + 1 == count) {
    say(ctx, {player, "third_base", "anchor_man", "anchor"});
  } else {
    say(ctx, {player});
  }
}

void Dealer::hits(Context& ctx) { sometimes(ctx, 2, {"hit", "hit_me", "draw", "twist", "card"}); }

void Dealer::drawn(Context& ctx, Card c) {
  // Kings are taken out first because they have one take more than jacks and queens.
  if (c.rank == 13) {
    sometimes(ctx, 4, {"paint", "monkey", "face_card", "king_kong"});
  } else if (c.rank == 11 || c.rank == 12) {
    sometimes(ctx, 4, {"paint", "monkey", "face_card"});
  }
}

void Dealer::afterDraw(Context& ctx, std::vector<Card> const& cards, bool own) {
  int const total = handTotal(cards);
  if (total >= 22) {
    say(ctx, {"bust", "bust_card"});
    // A bust is called for everyone, but the longer line is kept for the player's own hand.
    if (own) {
      // The sixth line speaks of busting by one.
      if (total == 22) {
        line(ctx, "bust", 2);
      } else {
        line(ctx, "bust", 2, {6});
      }
    }
  } else if (total == 21) {
    say(ctx, {"twenty_one"});
  }
}

void Dealer::stands(Context& ctx, std::vector<Card> const& cards, bool own) {
  if (!own) {
    sometimes(ctx, 2, {"stand", "stay", "stick"});
  } else if (handTotal(cards) > 16) {
    // From 17 up the hand counts as made, and an ace with a six then gets the soft take. A stand
    // on 16 or less goes to the stiff remarks below.
    sometimes(ctx, 2, {"pat_hand", "standing_hand", "standing_total"});
    if (isSoft(cards)) {
      say(ctx, {"soft_total"});
    } else {
      say(ctx, {"hard_hand", "stand", "stay", "stick"});
    }
  } else {
    sometimes(ctx, 2, {"stiff", "stiff_total", "breaking_hand", "stand", "stay", "stick"});
  }
}

void Dealer::doubles(Context& ctx, bool afterSplit) {
  if (afterSplit) {
    say(ctx, {"double_after_split", "double_down"});
  } else {
    say(ctx, {"double_down", "double"});
  }
}

// `hands` is the count before this split, so 1 means a first split and 2 or more a further one.
void Dealer::splits(Context& ctx, Card c, std::size_t hands) {
  // Goes by rank before the count, so splitting tens again is still told as splitting paint.
  if (c.rank >= 10) {
    say(ctx, {"splitting_paint"});
  } else if (hands >= 2) {
    say(ctx, {c.rank == 1 ? "re_split_aces" : "re_split"});
  } else {
    say(ctx, {"split"});
  }
}

void Dealer::surrenders(Context& ctx) { say(ctx, {"late_surrender", "surrender"}); }

void Dealer::cannotDouble(Context& ctx) { say(ctx, {"cannot_double"}); }

void Dealer::dealerStands(Context& ctx, std::vector<Card> const& cards) {
  if (handTotal(cards) == 17) say(ctx, {"stand_17"});
}

void Dealer::dealerBusts(Context& ctx) {
  say(ctx, {"dealer_bust"});
  line(ctx, "dealer_bust", 2);
}

void Dealer::result(Context& ctx, long long net, bool blackjack, bool allBust) {
  // A blackjack takes this branch whatever the net, but the big-win line needs a net of 100 or
  // more without one.
  if (net > 99 || blackjack) {
    say(ctx, {"wonderful_big", "fantastic", "awesome", "wonderful"});
    if (!blackjack) line(ctx, "big_win", 2);
  } else if (net > 0) {
    say(ctx, {"winner", "way_to_go", "win"});
  } else if (net == 0) {
    say(ctx, {"push", "tie", "stand_off"});
    line(ctx, "push", 2);
  } else if (!allBust) {
    say(ctx, {"house_wins", "house", "loser", "line_lose_1", "line_lose_2", "line_lose_3", "line_house_1",
              "line_house_2", "line_house_3"});
  }
}

void Dealer::afterHand(Context& ctx, int streak, long long balance, bool& whaleCalled) {
  // The streak is compared for equality, so a run speaks as it reaches a mark: wins 4 and 5 are
  // silent between 3 and 6.
  if (streak == -3) {
    say(ctx, {"steaming"});
    line(ctx, "steaming", 1);
  } else if (streak == 6) {
    say(ctx, {"you_are_barred"});
  } else if (streak == 3) {
    say(ctx, {"heater"});
    line(ctx, "heater", 1);
  }
  // The caller keeps the flag between hands. Reaching 10000 is remarked on once; falling to 9000
  // clears the flag, so climbing back is remarked on again.
  bool const whale = balance >= 10000;
  if (whale && !whaleCalled) say(ctx, {"youre_a_whale", "vegas_whale", "whale"});
  whaleCalled = whale;
}

void Dealer::gift(Context& ctx) { line(ctx, "gift", 1); }

void Dealer::slow(Context& ctx) { line(ctx, "slow", 2); }

}  // namespace orv::blackjack
