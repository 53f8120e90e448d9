/*
 * Builds a character's spoken name from language strings: it splits the character into base letter
 * and accent, looks each up by key and joins them with a format string.
 */
#include "games/hangman/letter_name.h"

#include "base/lang.h"
#include "frame/context.h"
#include "games/hangman/letters.h"

namespace orv {

namespace {

char const* accentKey(char32_t accent) {
  switch (accent) {
    case 0x300: return "hangman.accent_grave";
    case 0x301: return "hangman.accent_acute";
    case 0x302: return "hangman.accent_circumflex";
    case 0x303: return "hangman.accent_tilde";
    case 0x308: return "hangman.accent_diaeresis";
    case 0x30A: return "hangman.accent_ring";
    case 0x327: return "hangman.accent_cedilla";
    default: return nullptr;
  }
}

}  // namespace

std::string hangmanLetterName(Context& ctx, char32_t c) {
  char32_t const base = hangman::foldLetter(c);
  // A digit or hyphen folds to 0 and returns here, before any language lookup.
  if (base == 0) return hangman::encode(c);
  Lang const& lang = *ctx.lang;
  // For é, base e gives "hangman.letter_e" and 0x301 gives "hangman.accent_acute".
  std::string name = lang.get("hangman.letter_" + hangman::encode(base));
  char const* key = accentKey(hangman::accentOf(c));
  if (!key) return name;
  return lang.format("hangman.accented", {Arg("letter", std::move(name)), Arg("accent", lang.get(key))});
}

}  // namespace orv
