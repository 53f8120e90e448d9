/*
 * Decides whether the player may act now and turns the board into spoken text, for local and
 * online play alike. The test in playing() is the base of mayMove, which adds the turn rule of
 * online tables and tells the player why a move is held back. The texts are built from the board's
 * word, the flags of its shown positions and the letters tried, and change nothing.
 */
#include "games/hangman/table.h"

#include "base/lang.h"
#include "frame/context.h"
#include "games/hangman/letter_name.h"
#include "games/hangman/letters.h"
#include "net/fold_name.h"
#include "speech/speech.h"

namespace orv {

namespace {

std::uint32_t urandomSeed() {
  std::random_device device("/dev/urandom");
  return device();
}

}  // namespace

HangmanTable::HangmanTable(bool online) : TurnTable("hangman", online), rng(urandomSeed()) {}

HangmanTable::~HangmanTable() = default;

bool HangmanTable::finished() { return done; }

bool HangmanTable::unsaved() const { return !online && !over && !done && game.word_number >= 1; }

long long HangmanTable::savedSlot() const { return saveSlot; }

bool HangmanTable::playing() const {
  if (over) return false;
  auto const& board = game.board;
  // The board counts as open until the word is won or the errors reach the number allowed: with 6
  // allowed, the fifth error leaves it open and the sixth closes it.
  bool const open = !board.won && board.errors < board.allowed;
  if (!online) return game.word_number >= 1 && open;
  // The player who chose the word never guesses it.
  return you >= 0 && phase == "playing" && !board.word.empty() && open && !isMe(chooser);
}

// An empty chooser would match an empty myName, so a player without a name is ruled out first.
bool HangmanTable::choosing() const { return online && phase == "choosing" && !myName.empty() && isMe(chooser); }

bool HangmanTable::isMe(std::string const& name) const { return net::foldName(name) == net::foldName(myName); }

bool HangmanTable::mayMove(Context& ctx) {
  if (playing()) {
    // Only these two modes heed toAct; in the others every player for whom playing() holds may
    // guess at any time.
    bool const turns = game.settings.mode == hangman::TableTurns || game.settings.mode == hangman::Chosen;
    if (!online || !turns || isMe(toAct)) return true;
    // A word to wait never cuts what is being said (the lost word's reveal,
    // a word's result): it follows it, once.
    voice(ctx).sayAfterOwn(ctx.lang->get("hangman.not_your_turn"));
    return false;
  }
  voice(ctx).sayAfterOwn(ctx.lang->get(online && you < 0 ? "hangman.watching" : "hangman.between_words"));
  return false;
}

std::string HangmanTable::placeText(Context& ctx, unsigned long index) const {
  auto const& board = game.board;
  // An index past the end reads as a blank instead of reaching outside the board.
  bool const shown = index < board.shown.size() && board.shown[index];
  if (shown && index < board.word.size() && board.word[index] != 0)
    return hangmanLetterName(ctx, board.word[index]);
  return ctx.lang->get("hangman.blank");
}

std::string HangmanTable::wordText(Context& ctx) const {
  std::string text;
  for (std::size_t i = 0; i < game.board.word.size(); ++i) {
    if (i > 0) text += ", ";
    text += placeText(ctx, i);
  }
  return text;
}

std::string HangmanTable::triedText(Context& ctx) const {
  std::string good, bad;
  for (char32_t letter : game.board.tried) {
    if (letter == 0) continue;  // never a letter: nothing to say
    // The folded letter decides the list, but the letter is spoken as it was tried.
    std::string& list = game.board.good(hangman::foldLetter(letter)) ? good : bad;
    if (!list.empty()) list += ", ";
    list += hangmanLetterName(ctx, letter);
  }
  Lang const& lang = *ctx.lang;
  if (good.empty() && bad.empty()) return lang.get("hangman.tried_none");
  std::string const none = lang.get("hangman.none");
  return lang.format("hangman.tried", {Arg("good", good.empty() ? none : good), Arg("bad", bad.empty() ? none : bad)});
}

std::string HangmanTable::errorsLeftText(Context& ctx) const {
  return ctx.lang->format("hangman.errors_left", {Arg("n", game.board.errorsLeft())});
}

std::string hangmanWordsLanguage(Lang const& lang, hangman::Settings const& settings) {
  if (!settings.language.empty()) return settings.language;
  if (lang.code == "fr" || lang.code == "en") return lang.code;
  return "en";
}

}  // namespace orv
