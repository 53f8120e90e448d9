// The player's side of the table: the key map, the letter and word forms,
// the hint, reviewing the word position by position, the spoken questions,
// the save command and the stop question.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "audio/audio_engine.h"
#include "base/json.h"
#include "base/lang.h"
#include "base/paths.h"
#include "base/settings.h"
#include "frame/confirm.h"
#include "frame/context.h"
#include "frame/form_field.h"
#include "frame/input.h"
#include "frame/saved_games.h"
#include "games/action_names.h"
#include "games/hangman/letters.h"
#include "games/hangman/table.h"
#include "net/online_client.h"
#include "speech/speech.h"

namespace orv {

namespace {

namespace keys {
using namespace hangman::keys;
// Joins the frame's shared actions with hangman's own under one name space, so the switch in input
// reads them alike.
constexpr Action Left = actions::Left, Right = actions::Right, Home = actions::First, End = actions::Last,
                 Turn = actions::WhoseTurn, Points = actions::Score, Save = actions::Save, Info = actions::Round,
                 AddBot = actions::AddBot, RemoveBot = actions::RemoveBot;
}  // namespace keys

void playOnce(Context& ctx, std::string const& name) {
  if (ctx.audio) ctx.audio->playOnce(paths::sound(name), Bus::Effects, 0.0f, 1.0f, 1.0f, 1.0f, 0.0);
}

// The lengths of a word a chooser may set.
constexpr std::size_t kShortestChosen = 4;
constexpr std::size_t kLongestChosen = 14;

// An empty string passes, so callers test for emptiness themselves.
bool allLetters(std::u32string const& s) {
  for (char32_t c : s)
    if (hangman::foldLetter(c) == 0) return false;
  return true;
}

// Shows a one-field form; `then` gets the typed text when the player answers OK.
void showTextForm(Context& ctx, std::string const& message, char const* fieldKey, char const* titleKey,
                  std::function<void(std::string const&)> then) {
  // Without a form handler nothing opens and then is never called; a cancelled form does not call
  // it either. A message from a rejected entry is put in front of the title, so the reason is
  // given when the form opens again.
  if (!ctx.showForm) return;
  Lang const& lang = *ctx.lang;
  std::string const title = message.empty() ? lang.get(titleKey) : message + " " + lang.get(titleKey);
  ctx.showForm(title, {formField(lang, fieldKey, FormField::Text)},
               [then = std::move(then)](bool ok, std::vector<FormField> fields) {
                 if (ok && !fields.empty()) then(fields.front().value);
               });
}

}  // namespace

void HangmanTable::input(Context& ctx, Input const& in) {
  // Only the first press of a key counts, not its release or its repeats, and nothing is answered
  // once the table is over.
  if (!in.down || in.repeat || over) return;
  Lang const& lang = *ctx.lang;
  Speech::Voice const speech = voice(ctx);
  auto const length = static_cast<int>(game.board.word.size());
  switch (in.action) {
    // The last argument tells moveTo which end to announce: -1 first, 1 last, 0 neither. Indexes
    // may lie outside the word, as moveTo brings them back.
    case keys::Left: moveTo(ctx, cursor - 1, 0); break;
    case keys::Right: moveTo(ctx, cursor + 1, 0); break;
    case keys::Home: moveTo(ctx, 0, -1); break;
    case keys::End: moveTo(ctx, length - 1, 1); break;
    case keys::Letter:
      // Choosing is tested first, because the same key serves the player who sets the word and the
      // one who guesses it.
      if (choosing()) {
        askChoose(ctx, "");
      } else if (mayMove(ctx)) {
        askLetter(ctx, "");
      }
      break;
    case keys::Guess:
      if (choosing()) {
        askChoose(ctx, "");
      } else if (mayMove(ctx)) {
        askWord(ctx, "");
      }
      break;
    case keys::Hint:
      if (!mayMove(ctx)) break;
      speech.interrupt();
      // Online the move is only sent and the local board stays as it is. Offline the engine
      // changes it at once and only records events, so flush has to follow.
      if (online) {
        send(ctx, {{"move", "hint"}});
        break;
      }
      game.hint(rng);
      flush(ctx);
      break;
    case keys::Word: speech.sayNow(length > 0 ? wordText(ctx) : lang.get("hangman.no_word")); break;
    case keys::ErrorsLeft: speech.sayNow(errorsLeftText(ctx)); break;
    case keys::Tried: speech.sayNow(triedText(ctx)); break;
    case keys::Info:
      // Before the first word is drawn the number is 0; it is spoken as 1.
      speech.sayNow(lang.format("hangman.word_info",
                                {Arg("n", std::max(game.word_number, 1)), Arg("of", game.settings.words)}));
      break;
    case keys::Rules:
      speech.sayNow(lang.format("hangman.rules", {Arg("errors", game.settings.errors), Arg("level", game.settings.level),
                                                  Arg("words", game.settings.words),
                                                  Arg("language", lang.get("hangman.language_" + words.language))}));
      break;
    case keys::AllPoints:
      // The list is read only when an online table has players in it. Otherwise the key falls
      // through to the player's own points.
      if (online && players.is_array() && !players.empty()) {
        std::string lines;
        for (auto const& p : players) {
          if (!lines.empty()) lines += "; ";
          lines += lang.format("hangman.points_line",
                               {Arg("name", jsonText(p, "name")), Arg("n", jsonNumber<long long>(p, "points", 0))});
        }
        speech.sayNow(lines);
        break;
      }
      [[fallthrough]];
    case keys::Points:
      speech.sayNow(lang.format("hangman.your_points",
                                {Arg("n", static_cast<long long>(game.points)), Arg("won", game.words_won)}));
      break;
    case keys::Seated:
      if (!online) {
        speech.sayNow(localPlayerName(ctx));
      } else {
        std::string names;
        long long n = 0;
        if (players.is_array()) {
          for (auto const& p : players) {
            // One counter serves twice: it puts a comma before every name but the first, and ends
            // as the number of players spoken below.
            if (n++ > 0) names += ", ";
            names += jsonText(p, "name");
          }
        }
        speech.sayNow(lang.format("hangman.seated", {Arg("n", n), Arg("names", names)}));
      }
      break;
    case keys::Turn: speech.sayNow(turnText(ctx)); break;
    case keys::AddBot:
    case keys::RemoveBot: speech.sayNow(lang.get("platform.local_no_bots_here")); break;
    case keys::Save: saveKey(ctx); break;
    case keys::Stop: askStop(ctx); break;
    default: break;
  }
}

std::string HangmanTable::turnText(Context& ctx) const {
  Lang const& lang = *ctx.lang;
  if (online && phase == "choosing" && !chooser.empty()) {
    return isMe(chooser) ? lang.format("hangman.choose_your_word", {Arg("n", 60)})
                             : lang.format("hangman.choosing", {Arg("name", chooser)});
  }
  // Only in these two modes does a single player guess at a time, so only there can another player
  // be named as the one to act.
  bool const turns = game.settings.mode == hangman::TableTurns || game.settings.mode == hangman::Chosen;
  // The chooser and a spectator, who do not guess this word, hear who does.
  bool const wordInPlay = phase == "playing" && !game.board.word.empty();
  if (online && turns && wordInPlay && !toAct.empty() && !isMe(toAct))
    return lang.format("hangman.turn_of", {Arg("name", toAct)});
  return lang.get(playing() ? "hangman.t_your_turn" : "hangman.between_words");
}

void HangmanTable::askStop(Context& ctx) {
  // Set while the question is open; answering no or going back clears it below.
  asking = true;
  // The dialog can outlive the table. The callbacks hold this weak token and test it before they
  // touch any member through this.
  std::weak_ptr<int> const alive = lifeToken();
  auto dialog = makeConfirm(ctx, "hangman.ask_stop", [this, alive](Context& c) {
    if (!alive.expired()) answer(c, true);
  });
  auto no = [this, alive](Context& c) {
    c.pop();
    if (!alive.expired()) asking = false;
  };
  // The second item is the no answer. Going back shares its handler, so both ways out close the
  // dialog and clear the flag.
  dialog->items[1].action = no;
  dialog->onBack = no;
  ctx.push(std::move(dialog));
}

void HangmanTable::askLetter(Context& ctx, std::string const& message) {
  std::weak_ptr<int> const alive = lifeToken();
  // The form's callback is given no context, so the address is kept for it. The token covers the
  // table only: the context itself must outlive the form.
  Context* const c = &ctx;
  showTextForm(ctx, message, "hangman.letter_field", "hangman.letter_title", [this, alive, c](std::string const& text) {
    if (!alive.expired()) letter(*c, text);
  });
}

void HangmanTable::askWord(Context& ctx, std::string const& message) {
  std::weak_ptr<int> const alive = lifeToken();
  Context* const c = &ctx;
  showTextForm(ctx, message, "hangman.word_field", "hangman.word_title", [this, alive, c](std::string const& text) {
    if (!alive.expired()) word(*c, text);
  });
}

void HangmanTable::letter(Context& ctx, std::string const& text) {
  if (!playing()) return;  // the word may have ended while the form was open
  std::u32string const n = hangman::normalise(text);
  // Nothing typed gets its own message; "ab" and "7" both get the one-letter message. Asking again
  // comes before any move, so a slip costs no error. Game::letter makes the same test, so its
  // not_a_letter event does not arise from here.
  if (n.size() != 1 || hangman::foldLetter(n[0]) == 0) {
    askLetter(ctx, ctx.lang->get(n.empty() ? "hangman.type_a_letter" : "hangman.one_letter"));
    return;
  }
  voice(ctx).interrupt();
  if (online) {
    // The text goes out as typed, not in the normalised form tested above.
    send(ctx, {{"move", "letter"}, {"text", text}});
    return;
  }
  game.letter(text);
  flush(ctx);
}

void HangmanTable::word(Context& ctx, std::string const& text) {
  // The word may have closed while the form was open, as with a letter.
  if (!playing()) return;
  std::u32string const n = hangman::normalise(text);
  // Must come before game.word, which charges an error for any text that does not match. Digits,
  // signs or an empty field only reopen the form.
  if (n.empty() || !allLetters(n)) {
    askWord(ctx, ctx.lang->get("hangman.letters_only"));
    return;
  }
  voice(ctx).interrupt();
  if (online) {
    send(ctx, {{"move", "word"}, {"text", text}});
    return;
  }
  game.word(text);
  flush(ctx);
}

void HangmanTable::askChoose(Context& ctx, std::string const& message) {
  // Also reached from choose when an entry is rejected, so the state is tested here and not left
  // to the key handler.
  if (!choosing()) return;
  std::weak_ptr<int> const alive = lifeToken();
  Context* const c = &ctx;
  showTextForm(ctx, message, "hangman.choose_field", "hangman.choose_title", [this, alive, c](std::string const& text) {
    if (!alive.expired()) choose(*c, text);
  });
}

void HangmanTable::choose(Context& ctx, std::string const& text) {
  if (!choosing()) return;  // the choosing may have ended while the form was open
  std::u32string const n = hangman::normalise(text);
  if (n.empty() || !allLetters(n)) {
    askChoose(ctx, ctx.lang->get("hangman.letters_only"));
    return;
  }
  // Counted in characters after normalise, with both bounds allowed: 4 and 14 pass, 3 and 15
  // reopen the form.
  if (n.size() < kShortestChosen || n.size() > kLongestChosen) {
    askChoose(ctx, ctx.lang->get("hangman.word_refused_length"));
    return;
  }
  voice(ctx).interrupt();
  // There is no local branch, unlike the other moves: a chosen word is always sent.
  send(ctx, {{"move", "choose"}, {"text", text}});
}

void HangmanTable::moveTo(Context& ctx, int index, int edge) {
  Lang const& lang = *ctx.lang;
  auto const length = static_cast<int>(game.board.word.size());
  if (length == 0) {
    voice(ctx).sayNow(lang.get("hangman.no_word"));
    return;
  }
  // Running past an end stays on the last valid place and announces that end. In a word of 5,
  // index 5 becomes 4 with edge 1, and -1 becomes 0 with edge -1. In a word of one character both
  // directions end at 0 and say first.
  if (index < 0 || index >= length) {
    index = std::clamp(index, 0, length - 1);
    edge = index != 0 ? 1 : -1;
    if (ctx.settings && ctx.settings->borderSound) playOnce(ctx, "Menus/edge");
  }
  // Stored only after the bounds are applied, so the next step starts from a real position.
  cursor = index;
  // Arriving at an end by a single step keeps edge 0 and says neither word: Left from 1 reaches 0
  // silently, and only another Left says first.
  std::string const prefix = edge < 0 ? lang.get("platform.first") + ", " : edge > 0 ? lang.get("platform.last") + ", " : "";
  auto const at = static_cast<std::size_t>(index);
  // The size test guards the flag lookup, as shown may be shorter than the word. A character of 0
  // counts as hidden even when its flag is set.
  bool const shown = at < game.board.shown.size() && game.board.shown[at] && game.board.word[at] != 0;
  if (shown) {
    voice(ctx).sayNow(prefix + placeText(ctx, at));
    return;
  }
  playOnce(ctx, "Hangman/tick");
  // Empty only for a step that stayed inside the word. Such a step onto a hidden place cuts off
  // earlier speech itself, since it does not go through sayNow.
  if (prefix.empty()) {
    voice(ctx).interrupt();
    ctx.speech->lineQuietly(placeText(ctx, at));
  } else {
    voice(ctx).sayNow(prefix + placeText(ctx, at));
  }
}

}  // namespace orv
