// The President table's keys: browsing and playing on the player's turn,
// and the information keys, the scores list and the stop question at any
// time.

#include <algorithm>
#include <memory>

#include "base/lang.h"
#include "frame/context.h"
#include "frame/input.h"
#include "frame/menu_screen.h"
#include "games/action_names.h"
#include "games/president/table.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {

namespace {

namespace key {
using namespace actions;
using president::keys::Lay, president::keys::Pass, president::keys::Hand, president::keys::CardsLeft,
    president::keys::Table, president::keys::Rules, president::keys::Scores, president::keys::Seated,
    president::keys::Stop;
// The shared Score action under the name Points, so that the switch in input reads apart from
// Scores, which opens the list of all seats.
constexpr Action Points = actions::Score;
}  // namespace key

}  // namespace

void PresidentTable::input(Context& ctx, Input const& in) {
  // Acts on the first press alone: releases and auto-repeats are dropped, and so is everything
  // once the table is stopping. The range test relies on Up having the lowest and Stop the highest
  // value of the actions handled below; an action in between without a case falls to default.
  if (!in.down || in.repeat || stopping || in.action < key::Up || in.action > key::Stop) return;
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  // Wraps the keys that act in the game. The turn is tested after the possible announcement, and
  // the move runs at most once, before any refusal is queued. The refusal may be spoken later, so
  // its condition looks at the life token before it touches the table, which may be gone by then.
  auto onTurn = [&](auto&& move) {
    // Online the turn is the server's to give: a key comes before its
    // announcement is heard, and is taken all the same.
    if (!prompted && turnGiven()) sayMyTurn(ctx);
    if (myTurn()) {
      move();
      return;
    }
    // The bots' plays being told are decided: the word cuts none of them,
    // and goes unsaid if the turn came meanwhile.
    speech.sayAfterOwn(lang.get("president.not_your_turn"),
                       [this, token = lifeToken()] { return !token.expired() && !myTurn(); });
  };
  switch (in.action) {
    // Browsing stays outside onTurn, so the hand can be read while others play. The casts to int
    // matter: from cursor 0, Up asks for -1 and not for a huge unsigned number. The flag is true
    // for moves towards the start and false towards the end.
    case key::Up: moveCursor(ctx, static_cast<int>(cursor) - 1, true); break;
    case key::Down: moveCursor(ctx, static_cast<int>(cursor) + 1, false); break;
    case key::First: moveCursor(ctx, 0, true); break;
    // With an empty hand this asks for -1, so moveCursor has to cope with an index below the first
    // group.
    case key::Last: moveCursor(ctx, static_cast<int>(groups().size()) - 1, false); break;
    // From here to Pass the keys change the choice or the game, hence the turn check around each.
    case key::Left: onTurn([&] { changeCount(ctx, -1); }); break;
    case key::Right: onTurn([&] { changeCount(ctx, 1); }); break;
    case key::Lay: onTurn([&] { lay(ctx); }); break;
    case key::Pass: onTurn([&] { doPass(ctx); }); break;
    case key::AddBot:
    case key::RemoveBot: speech.sayNow(lang.get("president.bots_at_start")); break;
    case key::WhoseTurn: sayWhoseTurn(ctx); break;
    case key::Points: sayPoints(ctx); break;
    case key::Save: saveKey(ctx); break;
    // A round number below 1 is told as round 1.
    case key::Round: speech.sayNow(lang.format("president.round_info", {Arg("n", std::max(1, game.round))})); break;
    case key::Hand:
      if (groups().empty()) {
        speech.sayNow(lang.get("president.no_cards"));
      } else {
        speech.sayNow(lang.format("president.your_hand", {Arg("cards", handText(ctx))}));
      }
      break;
    case key::CardsLeft: sayCardsLeft(ctx); break;
    case key::Table: sayTable(ctx); break;
    case key::Rules: sayRules(ctx); break;
    case key::Scores: showScores(ctx); break;
    case key::Seated: saySeated(ctx); break;
    case key::Stop: askStop(ctx); break;
    default: break;
  }
}

void PresidentTable::sayWhoseTurn(Context& ctx) { voice(ctx).sayNow(whoseTurnText(ctx)); }

// Tells the turn from the game's state. When the player is to act but the turn was neither
// prompted nor given yet, neither of the first two cases fits and the answer is the "between"
// phrase, so the turn is not told early. The seat is checked before it is used as an index.
std::string PresidentTable::whoseTurnText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (game.going && game.to_act == you && (prompted || turnGiven())) return lang.get("president.t_your_turn");
  if (game.going && game.validSeat(game.to_act) && game.to_act != you)
    return lang.format("president.t_turn", {Arg("name", game.seats[static_cast<std::size_t>(game.to_act)].name)});
  return lang.get("president.t_between");
}

// Collects what still holds, in the order it is to be heard: last result, turn, cards on the
// table, own hand. With no game going, the turn line stands alone; an empty hand adds no line.
std::vector<std::string> PresidentTable::stillTrue(Context& ctx) {
  // The last result first, said as past: it is not what happens now.
  std::vector<std::string> lines;
  if (game.going && !lastResult.empty())
    lines.push_back(ctx.lang->format("president.last_result", {Arg("result", lastResult)}));
  lines.push_back(whoseTurnText(ctx));
  if (!game.going) return lines;
  lines.push_back(tableText(ctx));
  if (!groups().empty()) lines.push_back(ctx.lang->format("president.your_hand", {Arg("cards", handText(ctx))}));
  return lines;
}

void PresidentTable::sayPoints(Context& ctx) {
  Lang const& lang = *ctx.lang;
  // Without a valid seat there is no entry to read points from, so this must come before the
  // indexing.
  if (!game.validSeat(you)) {
    voice(ctx).sayNow(lang.get("president.no_cards"));
    return;
  }
  auto const& seat = game.seats[static_cast<std::size_t>(you)];
  std::string text = lang.format("president.your_points", {Arg("n", static_cast<long long>(seat.points))});
  // Title 0 means that none is held, and the sentence about it is left out.
  if (seat.title != 0)
    text += " " + lang.format("president.your_title", {Arg("title", president::titlePhrase(lang, seat.title))});
  voice(ctx).sayNow(text);
}

void PresidentTable::sayCardsLeft(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::string text;
  for (int s = 0; s < game.seatCount(); ++s) {
    auto const& seat = game.seats[static_cast<std::size_t>(s)];
    if (!text.empty()) text += " ";
    // Being out counts only while the game is going; otherwise the seat is told by the number of
    // cards in its hand.
    if (seat.out && game.going) {
      text += lang.format("president.left_out", {Arg("name", who(ctx, s))});
    } else {
      text += lang.format("president.left_cards",
                          {Arg("name", who(ctx, s)), Arg("n", static_cast<long long>(seat.hand.size()))});
    }
  }
  voice(ctx).sayNow(text);
}

void PresidentTable::sayTable(Context& ctx) { voice(ctx).sayNow(tableText(ctx)); }

std::string PresidentTable::tableText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  // Both parts are needed: cards without a valid seat could not be attributed, and the seat
  // indexes the list further down.
  if (game.top.empty() || !game.validSeat(game.top_seat)) return lang.get("president.table_empty");
  if (game.top_seat == you) return lang.format("president.table_yours", {Arg("cards", cardsText(ctx, game.top))});
  return lang.format("president.table_by", {Arg("name", game.seats[static_cast<std::size_t>(game.top_seat)].name),
                                            Arg("cards", cardsText(ctx, game.top))});
}

void PresidentTable::sayRules(Context& ctx) {
  Lang const& lang = *ctx.lang;
  auto const& s = game.settings;
  // The trick phrase is chosen by number, so a setting of 2 reads "president.trick_2"; a new trick
  // value needs its phrase in the language files. The first-lead and revolution settings are each
  // a choice of two.
  std::string text = lang.get("president.trick_" + std::to_string(s.trick)) + ". " +
                     lang.get(s.first != 0 ? "president.first_three" : "president.first_draw") + ". " +
                     lang.get(s.revolution ? "president.revolution_on" : "president.revolution_none") + ".";
  // Below one second no thinking time is mentioned.
  if (s.think_seconds >= 1) text += " " + lang.format("president.think_n", {Arg("n", s.think_seconds)});
  voice(ctx).sayNow(text);
}

void PresidentTable::saySeated(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::vector<std::string> names;
  // Plain names in seat order: the player's own seat is named too, not called "you" as in
  // sayCardsLeft.
  for (auto const& seat : game.seats) names.push_back(seat.name);
  voice(ctx).sayNow(lang.format(
      "president.seated", {Arg("n", static_cast<long long>(names.size())), Arg("names", president::andList(lang, names))}));
}

void PresidentTable::showScores(Context& ctx) {
  Lang const& lang = *ctx.lang;
  std::vector<int> order;
  for (int s = 0; s < game.seatCount(); ++s) order.push_back(s);
  // Sorts seat numbers and leaves the seats themselves in place, since other code indexes them.
  // Being stable, it keeps equal scores in seat order: points 3, 5, 3 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
    return game.seats[static_cast<std::size_t>(a)].points > game.seats[static_cast<std::size_t>(b)].points;
  });
  std::vector<MenuItem> lines;
  for (int s : order) {
    auto const& seat = game.seats[static_cast<std::size_t>(s)];
    std::string line =
        lang.format("president.points_line", {Arg("name", seat.name), Arg("n", static_cast<long long>(seat.points))});
    if (seat.title != 0) line += ", " + president::titlePhrase(lang, seat.title);
    // The finished text is copied into the line, so the open list keeps the scores of the moment
    // it was opened. The null action makes it a line to read only.
    lines.push_back({[line] { return line; }, nullptr});
  }
  Context* const c = &ctx;
  ctx.push(std::make_unique<MenuScreen>([c] { return c->lang->get("president.points_title"); }, std::move(lines), 0));
}

void PresidentTable::askStop(Context& ctx) {
  // Marks the question as open. No and back share one handler, which closes the dialog and clears
  // the mark; Yes closes the dialog and leaves the rest to answer.
  asking = true;
  auto no = [this](Context& ctx) {
    ctx.pop();
    asking = false;
  };
  Context* const c = &ctx;
  std::vector<MenuItem> items{
      {[c] { return c->lang->get("platform.yes"); },
       [this](Context& ctx) {
         ctx.pop();
         answer(ctx, true);
       }},
      {[c] { return c->lang->get("platform.no"); }, no},
  };
  auto dialog = std::make_unique<MenuScreen>([c] { return c->lang->get("president.ask_stop"); }, std::move(items), 1);
  dialog->dialog = true;
  dialog->onBack = no;
  ctx.push(std::move(dialog));
}

}  // namespace orv
