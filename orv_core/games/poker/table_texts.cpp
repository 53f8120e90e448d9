// The answers to the player's questions about the table: whose turn it is,
// the amount to call, single cards, the best hand, the whole table, the
// round, the rules, the blind timer, who is still in, and the chips list.
// Each is said at once and kept out of the spoken history.

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/lang.h"
#include "base/text.h"
#include "frame/context.h"
#include "frame/menu_screen.h"
#include "games/poker/hand_names.h"
#include "games/poker/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

// std::int64_t is long on some platforms and long long on others; the cast hands Arg the same type
// everywhere.
Arg number(char const* name, std::int64_t value) { return Arg(name, static_cast<long long>(value)); }

}  // namespace

void PokerTable::sayWhoseTurn(Context& ctx) { voice(ctx).sayNow(whoseTurnText(ctx)); }

// Tests from the most specific state down: between hands, the player's own announced turn, a turn
// not yet announced, and last somebody else's turn by name.
std::string PokerTable::whoseTurnText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (game.street == 5) return lang.get("poker.t_between");
  // Being the seat to act is not enough: the player must have been prompted with no move sent yet,
  // or have been given the turn by the server.
  if (you >= 0 && game.to_act == you && ((prompted && !sent) || turnGiven())) return lang.get("poker.t_your_turn");
  // Seat 0 at a local table, or the player's own seat online, is the
  // player whose turn is not announced yet. Online, seat 0 is anybody.
  if (online ? game.to_act < 0 || game.to_act == you : game.to_act < 1) return lang.get("poker.t_wait");
  std::string name = turnName;
  // The kept name may still be the player's own although another seat is to act now. Then, or when
  // it is empty, the name comes from the seat to act, which cannot be negative after the check
  // above; an index beyond the seats gives an empty name.
  bool const stale = online ? seatOf(name) == you : isFirstSeat(name);
  if (name.empty() || stale)
    name = game.to_act < static_cast<int>(game.seats.size()) ? game.seats[static_cast<std::size_t>(game.to_act)].name : "";
  return lang.format("poker.t_turn", {Arg("name", name)});
}

void PokerTable::sayToCall(Context& ctx) { voice(ctx).sayNow(toCallText(ctx)); }

std::string PokerTable::toCallText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  poker::Seat const& me = self();
  if (game.street == 5 || !me.in_hand || me.folded) return lang.get("poker.not_in_hand");
  // A call never costs more than the stack: with the highest bet at 400, 100 already bet and 250
  // left, the answer is 250, not 300. The inner max keeps the upper bound from falling below 0,
  // since std::clamp requires ordered bounds.
  std::int64_t const owed = std::clamp<std::int64_t>(game.highest - me.bet, 0, std::max<std::int64_t>(me.stack, 0));
  return owed < 1 ? lang.get("poker.nothing_to_call") : lang.format("poker.to_call", {number("n", owed)});
}

std::string PokerTable::handText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  poker::Seat const& me = self();
  // The size check must come before the two hole cards are indexed. Street 5 means the hand is
  // over, so its cards are no longer reported.
  if (me.hole.size() < 2 || game.street == 5) return lang.get("poker.no_cards");
  return lang.format("poker.your_hand", {Arg("a", cardName(ctx, me.hole[0])), Arg("b", cardName(ctx, me.hole[1]))});
}

std::vector<std::string> PokerTable::stillTrue(Context& ctx) {
  // The last result first, said as past: it is not what happens now.
  std::vector<std::string> lines;
  if (you >= 0 && !lastResult.empty())
    lines.push_back(ctx.lang->format("poker.last_hand", {Arg("result", lastResult)}));
  lines.push_back(whoseTurnText(ctx));
  poker::Seat const& me = self();
  // Without a seat there are no cards, debt or stack to tell, so the lines end with whose turn it
  // is.
  if (you < 0) return lines;
  if (me.hole.size() >= 2 && game.street != 5) {
    lines.push_back(handText(ctx));
    // A player who folded still hears their cards, but no amount to call.
    if (me.in_hand && !me.folded) lines.push_back(toCallText(ctx));
  }
  lines.push_back(ctx.lang->format("poker.your_stack", {Arg("n", static_cast<long long>(me.stack))}));
  return lines;
}

void PokerTable::sayCard(Context& ctx, Action action) {
  Lang const& lang = *ctx.lang;
  // Relies on the digit actions being numbered consecutively. Places 1 and 2 are the hole cards, 3
  // to 7 the board; other places say nothing.
  int const place = action - actions::Digit1 + 1;
  poker::Seat const& me = self();
  if (place == 1 || place == 2) {
    if (me.hole.size() >= 2 && game.street != 5) {
      voice(ctx).sayNow(cardName(ctx, me.hole[static_cast<std::size_t>(place - 1)]));
    } else {
      voice(ctx).sayNow(lang.get("poker.no_cards"));
    }
  } else if (place >= 3 && place <= 7) {
    auto const index = static_cast<std::size_t>(place - 3);
    if (index < game.board.size()) {
      voice(ctx).sayNow(cardName(ctx, game.board[index]));
    } else {
      // Names the card by its position on the board: key 5 looks for index 2 and reports board
      // card 3 as missing.
      voice(ctx).sayNow(lang.format("poker.no_board_card", {Arg("n", place - 2)}));
    }
  }
}

void PokerTable::sayBest(Context& ctx) {
  Lang const& lang = *ctx.lang;
  poker::Seat const& me = self();
  if (me.hole.size() < 2 || game.street == 5) {
    voice(ctx).sayNow(lang.get("poker.no_cards"));
    return;
  }
  // Works on a copy, so that adding the board does not alter the seat's own cards.
  std::vector<blackjack::Card> all = me.hole;
  all.insert(all.end(), game.board.begin(), game.board.end());
  poker::Strength s;
  if (all.size() < 5) {
    // Before the flop only the two hole cards count: a pair or a high card.
    auto const a = static_cast<std::uint32_t>(poker::high(static_cast<int>(me.hole[0].rank)));
    auto const b = static_cast<std::uint32_t>(poker::high(static_cast<int>(me.hole[1].rank)));
    // Builds by hand the strength that evaluate gives for five or more cards. Values 9 and 6 give
    // category 0 with ranks 9 and 6; two 9s give category 1 with ranks 9 and 0.
    s.category = a == b ? 1 : 0;
    s.ranks[0] = std::max(a, b);
    s.ranks[1] = a == b ? 0 : std::min(a, b);
  } else {
    s = poker::evaluate(all);
  }
  voice(ctx).sayNow(sentenceStart(poker::describe(lang, s, nullptr)));
}

// Builds one text from the board, the pot and the seats in seat order. A seat that is out gets its
// place alone; the others get their stack and then their flags.
void PokerTable::sayTable(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::string text = game.board.empty() ? lang.get("poker.board_none")
                                        : lang.format("poker.board", {Arg("cards", cards(ctx, game.board))});
  text += " " + lang.format("poker.pot_info", {number("n", game.pot())});
  for (std::size_t i = 0; i < game.seats.size(); ++i) {
    poker::Seat const& s = game.seats[i];
    int const seat = static_cast<int>(i);
    text += " ";
    if (s.out) {
      text += sentenceStart(lang.format("poker.seat_out", {Arg("name", who(ctx, seat)), Arg("place", s.place)}));
    } else {
      text += sentenceStart(lang.format("poker.seat_chips", {Arg("name", who(ctx, seat)), number("n", s.stack)}));
      if (seat == game.button) text += ", " + lang.get("poker.flag_button");
      // Folded, all-in and bet exclude one another in that order, so an all-in seat is not also
      // read with its bet. Between hands none of them is said, though the button still is.
      if (game.street != 5) {
        if (s.folded) {
          text += ", " + lang.get("poker.flag_folded");
        } else if (s.allin) {
          text += ", " + lang.get("poker.flag_allin");
        } else if (s.bet >= 1) {
          text += ", " + lang.format("poker.flag_bet", {number("n", s.bet)});
        }
      }
    }
    text += ".";
  }
  voice(ctx).sayNow(text);
}

void PokerTable::sayRound(Context& ctx) {
  Lang const& lang = *ctx.lang;
  // A hand number below 2 is spoken as 1, so a table whose first hand has not begun also reports
  // round 1.
  std::string text = lang.format(
      "poker.round", {Arg("n", game.hand < 2 ? 1 : game.hand), number("small", game.small), number("big", game.big)});
  int const minutes = game.settings.blind_minutes;
  text += " ";
  if (minutes == 0) {
    text += lang.get("poker.fixed");
  } else {
    // Seconds until the current level ends, counted from the start of play, with levels numbered
    // from 0. With 10 minutes per level, level 2 and 1500 seconds played, 10 * 3 * 60 - 1500
    // leaves 300 seconds.
    double const left = static_cast<double>(minutes) * (game.level + 1) * 60 - game.played;
    if (left <= 0) {
      text += lang.get("poker.next_hand_up");
    } else {
      // Rounds up, so 61 seconds left are told as 2 minutes.
      auto const m = std::max<long long>(1, static_cast<long long>(std::ceil(left / 60)));
      text +=
          m < 2 ? lang.format("poker.next_minute", {Arg("n", m)}) : lang.format("poker.next_minutes", {Arg("n", m)});
    }
  }
  voice(ctx).sayNow(text);
}

void PokerTable::sayRules(Context& ctx) {
  Lang const& lang = *ctx.lang;
  poker::Settings const& s = game.settings;
  // The text key is made from the limit's number, so each value from 0 to 9 that Settings::load
  // lets through needs its own "poker.limit_" text.
  std::string text = lang.format("poker.rules", {Arg("limit", lang.get("poker.limit_" + std::to_string(s.limit))),
                                                 number("small", game.small), number("big", game.big)});
  // For these three settings 0 means that the rule does not apply, so its sentence is left out.
  if (s.blind_minutes >= 1) text += " " + lang.format("poker.rules_rise", {Arg("n", s.blind_minutes)});
  if (s.max_raises >= 1) text += " " + lang.format("poker.rules_raises", {Arg("n", s.max_raises)});
  if (s.think_seconds >= 1) text += " " + lang.format("poker.rules_think", {Arg("n", s.think_seconds)});
  voice(ctx).sayNow(text);
}

void PokerTable::sayBlindTimer(Context& ctx) {
  Lang const& lang = *ctx.lang;
  int const minutes = game.settings.blind_minutes;
  if (minutes < 1) {
    voice(ctx).sayNow(lang.get("poker.fixed"));
    return;
  }
  // The same reckoning as in sayRound, but rounded up to whole seconds, so a last fraction of a
  // second still counts as 1.
  double const left = std::ceil(static_cast<double>(minutes) * (game.level + 1) * 60 - game.played);
  if (!(left >= 1)) {  // also a clock that is no number
    voice(ctx).sayNow(lang.get("poker.next_hand_up"));
    return;
  }
  // A clock run back by years still names a count of seconds.
  auto const s = static_cast<long long>(std::min(left, 1e12));
  long long const m = s / 60, r = s % 60;
  // 45 seconds use the seconds text, 90 the text with 1 minute and 30 seconds, and 120 the minutes
  // text alone.
  char const* key = s < 60 ? "poker.blinds_in_seconds" : r != 0 ? "poker.blinds_in_both" : "poker.blinds_in_minutes";
  voice(ctx).sayNow(lang.format(key, {Arg("m", m), Arg("s", r)}));
}

void PokerTable::saySeated(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::vector<std::string> names;
  for (auto const& s : game.seats)
    if (!s.out) names.push_back(s.name);
  std::string joined;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The last name is joined by the word for "and", the earlier ones by commas: three names read
    // as A, B and C, two as A and B.
    if (i > 0) joined += i + 1 == names.size() ? " " + lang.get("poker.and") + " " : ", ";
    joined += names[i];
  }
  voice(ctx).sayNow(
      lang.format("poker.seated", {Arg("n", static_cast<long long>(names.size())), Arg("names", joined)}));
}

void PokerTable::showChips(Context& ctx) {
  Lang const& lang = *ctx.lang;
  // Sorts indices rather than the seats themselves, because a seat's position is its number for
  // the button, the turn and the player.
  std::vector<std::size_t> order(game.seats.size());
  std::iota(order.begin(), order.end(), 0);
  // Players still in by chips in front and in the pot, then those out by place.
  std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
    poker::Seat const& x = game.seats[a];
    poker::Seat const& y = game.seats[b];
    if (x.out != y.out) return !x.out;
    if (x.out) return x.place < y.place;
    return x.stack + x.put > y.stack + y.put;
  });
  std::vector<MenuItem> items;
  for (std::size_t i : order) {
    poker::Seat const& s = game.seats[i];
    std::string const label = s.out ? lang.format("poker.seat_out", {Arg("name", s.name), Arg("place", s.place)})
                                    : lang.format("poker.seat_chips", {Arg("name", s.name), number("n", s.stack)});
    // The label is captured by value, since the loop's string is gone when the menu asks for it.
    // The list therefore keeps the amounts from the moment it was opened; choosing an entry closes
    // it.
    items.push_back({[label] { return label; }, [](Context& ctx) { ctx.pop(); }});
  }
  // The title is looked up through this pointer after the method has returned, so the context must
  // outlive the menu screen.
  Context* const host = &ctx;
  ctx.push(std::make_unique<MenuScreen>([host] { return host->lang->get("poker.chips_title"); }, std::move(items), 0));
}

}  // namespace orv
