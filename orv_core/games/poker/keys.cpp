// The player's keys at the poker table, the yes-or-no questions that guard
// folding, going all in and stopping, the form in which a bet is typed, and
// the rest of the game's life as the game screen drives it.

#include <algorithm>
#include <limits>

#include "base/lang.h"
#include "base/storage.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/menu_screen.h"
#include "frame/saved_games.h"
#include "games/action_names.h"
#include "games/poker/table.h"
#include "speech/speech.h"

namespace orv {

namespace {

namespace keys = poker::keys;

// A yes-or-no question that keeps an online table's frames running beneath
// it: the server's clock and messages go on while the question is open. A
// local table stands still beneath it, its clock held, as under a pause.
class QuestionMenu : public MenuScreen {
 public:
  QuestionMenu(std::function<std::string()> title, std::vector<MenuItem> items,
               std::function<void(Context&, double)> beneath)
      : MenuScreen(std::move(title), std::move(items), 1), beneath(std::move(beneath)) {
    dialog = true;
  }

  void update(Context& ctx, double seconds) override {
    MenuScreen::update(ctx, seconds);
    if (beneath) beneath(ctx, seconds);
  }

 private:
  std::function<void(Context&, double)> beneath;
};

// "1 200" reads as 1200; anything but one to nine digits is no number.
// The amount typed, spaces ignored; nothing when it is no whole number. A
// number too long for the table is kept as the largest amount, so that it
// is answered with the range like any other amount out of it.
std::optional<std::int64_t> typedAmount(std::string const& typed) {
  std::string digits;
  for (char ch : typed)
    if (ch != ' ') digits += ch;
  bool const negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.erase(0, 1);
  if (digits.empty()) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) return std::nullopt;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  std::int64_t const value =
      digits.empty() ? 0 : digits.size() > 18 ? std::numeric_limits<std::int64_t>::max() : std::stoll(digits);
  return negative ? -value : value;
}

}  // namespace

void PokerTable::input(Context& ctx, Input const& in) {
  if (!in.down || in.repeat || stopping) return;
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  poker::Seat const& me = self();
  bool const acting = in.action == keys::AllIn || in.action == keys::Fold || in.action == keys::CheckCall ||
                      in.action == keys::Raise;
  // Online the turn is the server's to give: a key comes before its
  // announcement is heard, and is taken all the same.
  if (acting && !prompted && turnGiven()) sayMyTurn(ctx);
  if (acting && !mayAct()) {
    // What the others did, being told, is decided: the word cuts none of
    // it, and goes unsaid if the turn came meanwhile.
    speech.sayAfterOwn(lang.get("poker.not_your_turn"),
                       [this, token = lifeToken()] { return !token.expired() && !mayAct(); });
    return;
  }
  switch (in.action) {
    case actions::AddBot:
    case actions::RemoveBot:
      speech.sayNow(lang.get("poker.bots_at_start"));
      break;
    case actions::WhoseTurn:
      sayWhoseTurn(ctx);
      break;
    case actions::Score:
      speech.sayNow(lang.format("poker.your_stack", {Arg("n", static_cast<long long>(me.stack))}));
      break;
    case actions::Save:
      saveKey(ctx);
      break;
    case actions::Round:
      if (mayAct()) {
        raiseKey(ctx);
      } else {
        sayRound(ctx);
      }
      break;
    case keys::Hand:
      speech.sayNow(handText(ctx));
      break;
    case keys::Pot:
      speech.sayNow(lang.format("poker.pot_info", {Arg("n", static_cast<long long>(game.pot()))}));
      break;
    case keys::AllIn:
      allInKey(ctx);
      break;
    case keys::ToCall:
      sayToCall(ctx);
      break;
    case keys::Table:
      sayTable(ctx);
      break;
    case keys::Best:
      sayBest(ctx);
      break;
    case keys::Fold:
      ask(ctx, Fold);
      break;
    case keys::CheckCall:
      play(ctx, poker::Move{1, 0});
      break;
    case keys::Raise:
      if (game.options(you).canRaise) {
        askAmount(ctx, "", "");
      } else {
        speech.sayNow(lang.get("poker.cannot_raise"));
      }
      break;
    case keys::Board:
      if (!game.board.empty() && game.street != 5) {
        speech.sayNow(lang.format("poker.board_is", {Arg("cards", cards(ctx, game.board))}));
      } else {
        speech.sayNow(lang.get("poker.board_empty"));
      }
      break;
    case keys::Rules:
      sayRules(ctx);
      break;
    case keys::Chips:
      showChips(ctx);
      break;
    case keys::Seated:
      saySeated(ctx);
      break;
    case keys::Invested:
      speech.sayNow(lang.format("poker.invested", {Arg("n", static_cast<long long>(game.street == 5 ? 0 : me.put))}));
      break;
    case keys::BlindTimer:
      sayBlindTimer(ctx);
      break;
    case keys::Stop:
      ask(ctx, Stop);
      break;
    default:
      if (in.action >= actions::Digit1 && in.action <= actions::Digit9) sayCard(ctx, in.action);
      break;
  }
}

void PokerTable::raiseKey(Context& ctx) {
  poker::Choices const c = game.options(you);
  poker::Seat const& me = self();
  if (!c.canRaise) {
    voice(ctx).sayNow(ctx.lang->get("poker.cannot_raise"));
  } else if (c.minRaiseTo == c.maxRaiseTo && c.minRaiseTo < me.stack + me.bet) {
    // A fixed-limit street: one raise is possible.
    play(ctx, poker::Move{2, c.minRaiseTo});
  } else {
    askAmount(ctx, "", "");
  }
}

void PokerTable::allInKey(Context& ctx) {
  poker::Choices const c = game.options(you);
  // All in that only calls is asked about as well.
  if (c.canRaise || c.maxRaiseTo <= game.highest) {
    ask(ctx, AllIn);
  } else {
    voice(ctx).sayNow(ctx.lang->get("poker.cannot_raise"));
  }
}

void PokerTable::ask(Context& ctx, Question q) {
  Lang const& lang = *ctx.lang;
  question = q;
  poker::Choices const c = game.options(you);
  poker::Seat const& me = self();
  std::string title;
  if (q == Fold) {
    title = lang.get(c.canCheck ? "poker.ask_fold_check" : "poker.ask_fold");
  } else if (q == Stop) {
    title = lang.get("poker.ask_stop");
  } else {
    title = lang.format(c.maxRaiseTo < me.stack + me.bet ? "poker.ask_max" : "poker.ask_allin",
                        {Arg("n", static_cast<long long>(c.maxRaiseTo))});
  }
  Context* const host = &ctx;
  std::weak_ptr<int> const table = lifeToken();
  auto reply = [this, table](bool yes) {
    return [this, table, yes](Context& ctx) {
      ctx.pop();
      if (!table.expired()) answer(ctx, yes);
    };
  };
  std::vector<MenuItem> items{{[host] { return host->lang->get("platform.yes"); }, reply(true)},
                              {[host] { return host->lang->get("platform.no"); }, reply(false)}};
  std::function<void(Context&, double)> beneath;
  if (online) {
    beneath = [this, table](Context& ctx, double seconds) {
      if (!table.expired()) update(ctx, seconds);
    };
  }
  auto menu = std::make_unique<QuestionMenu>([title] { return title; }, std::move(items), std::move(beneath));
  menu->onBack = reply(false);
  questionScreen = menu.get();
  // The question covers the table: what it was saying is said again after
  // a no, and the thinking time it cut short starts now (held at once at a
  // local table, until the answer).
  clockStart.runNow();
  ctx.push(std::move(menu));
}

void PokerTable::closeQuestion(Context& ctx) {
  question = None;
  Screen const* const dialog = questionScreen;
  questionScreen = nullptr;
  ctx.remove(dialog);
}

void PokerTable::answer(Context& ctx, bool yes) {
  Question const q = question;
  question = None;
  questionScreen = nullptr;
  if (q == None) return;
  if (q == Stop) {
    confirmStop(ctx, yes, [this, &ctx] { stopGame(ctx); });
    return;
  }
  if (!mayAct()) return;
  if (yes) {
    play(ctx, poker::Move{q == Fold ? 0 : 3, 0});
  } else {
    voice(ctx).say(ctx.lang->get("poker.t_your_turn"));
  }
}

void PokerTable::askAmount(Context& ctx, std::string const& text, std::string const& notice) {
  if (!ctx.showForm) return;
  Lang const& lang = *ctx.lang;
  poker::Choices const c = game.options(you);
  FormField field;
  field.label = lang.get("poker.bet_field");
  field.kind = FormField::Text;
  field.value = text;
  std::string const title =
      (notice.empty() ? "" : notice + " ") +
      lang.format(game.highest != 0 ? "poker.raise_title" : "poker.bet_title",
                  {Arg("min", static_cast<long long>(c.minRaiseTo)), Arg("max", static_cast<long long>(c.maxRaiseTo))});
  std::weak_ptr<int> const table = lifeToken();
  ctx.showForm(title, {field}, [this, table, host = &ctx](bool ok, std::vector<FormField> fields) {
    if (table.expired() || !mayAct()) return;
    Context& ctx = *host;
    Lang const& lang = *ctx.lang;
    if (!ok || fields.empty()) {
      // Nothing was raised: the player hears so, and the turn goes on.
      voice(ctx).sayNow(lang.get("poker.raise_cancelled"));
      return;
    }
    poker::Choices const c = game.options(you);
    poker::Seat const& me = self();
    auto const amount = typedAmount(fields[0].value);
    // A refused entry is not offered again: the form comes back empty.
    if (!amount) {
      askAmount(ctx, "", lang.get("poker.bet_not_number"));
    } else if (*amount < c.minRaiseTo) {
      askAmount(ctx, "", lang.format("poker.bet_too_small", {Arg("n", static_cast<long long>(c.minRaiseTo))}));
    } else if (*amount > c.maxRaiseTo) {
      askAmount(ctx, "", lang.format("poker.bet_too_big", {Arg("n", static_cast<long long>(c.maxRaiseTo))}));
    } else if (*amount == c.maxRaiseTo && *amount >= me.stack + me.bet) {
      ask(ctx, AllIn);
    } else {
      play(ctx, poker::Move{2, *amount});
    }
  });
}

bool PokerTable::endCovered(Context& ctx) {
  if (savedToLeave) {
    over = true;
  } else if (!over) {
    finish(ctx);
  }
  return true;
}

bool PokerTable::saveProgress(Context& ctx) {
  if (online || over) return true;
  // A tournament that ended (or was stopped) forgets its saved record
  // whichever way the player leaves.
  if (stopping) {
    if (!savedToLeave) finish(ctx);
    return true;
  }
  return checkpoint(ctx);
}

std::vector<std::string> PokerTable::unheardResults(Context& ctx) { return decided.unheard(*ctx.speech); }

bool PokerTable::goodbye(Context& ctx) { return dealer.goodbye(ctx); }

}  // namespace orv
